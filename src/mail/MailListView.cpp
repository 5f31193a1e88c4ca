#include "mail/MailListView.h"

#include "mail/MailOwner.h"
#include "reports/listview/RecordList.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

namespace horvik {

namespace {

constexpr int kFrom = 4;
constexpr int kTo = 5;

}  // namespace

std::unique_ptr<TRView> MailListView(FormulaEnvironment& env, Tdb& table,
                                     std::shared_ptr<const EmployeeTexts> employees, const QString& owner,
                                     RecipientText recipient, Settings* layoutStore) {
    auto view = std::make_unique<TRView>(env, ListFormName(table), QString::fromLatin1(kRecordListName), layoutStore);
    view->SetTable(RVTable::Of(table, Query().OrderBy(Mail::AddDate).OrderBy(Mail::Link)));
    const QString priority = table.TableName().compare(QStringLiteral("Sent"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("[SentPriority]")
                                 : QStringLiteral("[Priority]");
    view->onCreateFields = [priority](TRView& v) {
        v.AddColumn(0, QStringLiteral("Received"), QStringLiteral("[Read]"), true, 8);
        v.AddColumn(0, QStringLiteral("Priority"), priority, true, 8);
        v.AddColumn(0, QStringLiteral("Date"), QStringLiteral("[Add Date]"), true, 18);
        v.AddColumn(0, QStringLiteral("From"), QStringLiteral("S"), true, 20);
        v.AddColumn(0, QStringLiteral("To"), QStringLiteral("S"), true, 20);
        v.AddColumn(0, QStringLiteral("Subject"), QStringLiteral("[Subject]"), true, 30);
        v.AddColumn(0, QStringLiteral("Private"), QStringLiteral("[Private]"), true, 6);
        v.AddColumn(0, QStringLiteral("ToLink"), QStringLiteral("[To]"), false, 12);
        v.AddColumn(0, QStringLiteral("Anonymous"), QStringLiteral("[Anonymous]"), false, 6);
        v.AddColumn(0, QStringLiteral("Message"), QStringLiteral("[Link]"), false, 12);
        v.AddColumn(0, QStringLiteral("FromLink"), QStringLiteral("[From]"), false, 12);
        v.AddColumn(0, QStringLiteral("Text"), QStringLiteral("[Msg]"), false, 40);
    };
    view->onRecFilter = [owner](const Record& r) { return VisibleTo(r, owner); };
    view->onBuildLine = [employees, recipient](const Record& r, RVRow& row) {
        row.cells[kFrom] = FValue::String(r.Bool(Mail::Anonymous) ? QString::fromLatin1(kAnonymousSender)
                                                                   : employees->Display(r.Text(Mail::From)));
        const QString to = r.Text(Mail::To);
        row.cells[kTo] = FValue::String(recipient == RecipientText::Name ? employees->Name(to) : employees->Display(to));
    };
    return view;
}

}  // namespace horvik
