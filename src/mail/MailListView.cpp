/*
 * Sets up a TRView whose lines come straight from the records of a Mail or Sent table. The query
 * gives the order, and three callbacks do the rest: one creates the columns, one drops the records
 * the owner may not see, and one fills the cells of a line. The callbacks run after this function
 * has returned, so they capture the owner, the employee texts and the chosen options by value or
 * shared pointer.
 */
#include "mail/MailListView.h"

#include "mail/MailOwner.h"
#include "reports/listview/RecordList.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

namespace horvik {

std::unique_ptr<TRView> MailListView(FormulaEnvironment& env, Tdb& table,
                                     std::shared_ptr<const EmployeeTexts> employees, const QString& owner,
                                     RecipientText recipient, Settings* layoutStore) {
    auto view = std::make_unique<TRView>(env, ListFormName(table), QString::fromLatin1(kRecordListName), layoutStore);
    view->SetTable(RVTable::Of(table, Query().OrderBy(Mail::AddDate).OrderBy(Mail::Link)));
    // The position is settled once here and captured for every line. For a table named Sent, in
    // any letter case, it is looked up by field name; any other table uses the Mail position.
    const int priorityField = table.TableName().compare(QStringLiteral("Sent"), Qt::CaseInsensitive) == 0
                                  ? table.Def().FieldIndex(QStringLiteral("SentPriority"))
                                  : Mail::Priority;
    view->onCreateFields = [](TRView& v) {
        // The order of these calls fixes the cell numbers used when a line is built: Received is
        // cell 1 and Text, the twelfth, is cell 12. A column inserted or moved here needs the same
        // shift there.
        v.AddColumn(0, QStringLiteral("Received"), QStringLiteral("B"), true, 8);
        v.AddColumn(0, QStringLiteral("Priority"), QStringLiteral("S"), true, 8);
        v.AddColumn(0, QStringLiteral("Date"), QStringLiteral("D"), true, 18);
        v.AddColumn(0, QStringLiteral("From"), QStringLiteral("S"), true, 20);
        v.AddColumn(0, QStringLiteral("To"), QStringLiteral("S"), true, 20);
        v.AddColumn(0, QStringLiteral("Subject"), QStringLiteral("S"), true, 30);
        v.AddColumn(0, QStringLiteral("Private"), QStringLiteral("B"), true, 6);
        v.AddColumn(0, QStringLiteral("ToLink"), QStringLiteral("S"), false, 12);
        v.AddColumn(0, QStringLiteral("Anonymous"), QStringLiteral("B"), false, 6);
        v.AddColumn(0, QStringLiteral("Message"), QStringLiteral("S"), false, 12);
        v.AddColumn(0, QStringLiteral("FromLink"), QStringLiteral("S"), false, 12);
        v.AddColumn(0, QStringLiteral("Text"), QStringLiteral("S"), false, 40);
    };
    view->onRecFilter = [owner](const Record& r) { return VisibleTo(r, owner); };
    // The columns are the message's fields, filled straight from the record; formula columns may join them.
    view->onBuildLine = [employees, recipient, priorityField](const Record& r, RVRow& row) {
        const bool anonymous = r.Bool(Mail::Anonymous);
        const QString from = r.Text(Mail::From);
        const QString to = r.Text(Mail::To);
        // Cells are written through a plain pointer without a bounds check, so the row must
        // already hold at least 13 cells. Cell 0 is not written here.
        FValue* c = row.cells.data();
        c[1] = FValue::Boolean(r.Bool(Mail::Read));
        c[2] = FValue::String(PriorityName(static_cast<int>(r.Int(priorityField))));
        c[3] = FValue::Date(r.Date(Mail::AddDate).Days());
        c[4] = FValue::String(anonymous ? QString::fromLatin1(kAnonymousSender) : employees->Display(from));
        c[5] = FValue::String(recipient == RecipientText::Name ? employees->Name(to) : employees->Display(to));
        c[6] = FValue::String(r.Text(Mail::Subject));
        c[7] = FValue::Boolean(r.Bool(Mail::Private));
        c[8] = FValue::String(to);
        c[9] = FValue::Boolean(anonymous);
        // The column titled Message carries the message's link; its body goes into cell 12.
        c[10] = FValue::String(r.Text(Mail::Link));
        c[11] = FValue::String(from);
        c[12] = FValue::String(r.Text(Mail::Msg));
    };
    return view;
}

}  // namespace horvik
