/*
 * Prints a table's record list as CSV by driving the same kind of list view that the screens use.
 * The options are checked first; then a view is built, for mail tables by the mail module and for
 * other tables over the rows of the table's screen. Once filled, the view takes the named layout,
 * the column order and the sort in that sequence, because captions are looked up in the layout
 * active at that moment. Printing follows, and the layout is stored only on request.
 */
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/CtlScreens.h"
#include "core/Csv.h"
#include "mail/MailListView.h"
#include "mail/MailOwner.h"
#include "reports/listview/RecordList.h"
#include "reports/listview/TRView.h"

#include <set>

namespace horvik::ctl {

namespace {

// Splits a column list at the commas that stand outside parentheses, brackets and quotes.
QStringList SplitFormulas(const QString& text) {
    // The list starts with one empty item, so there is a last item to append to from the first
    // character on. The text [ID],IIF(a,b),"x,y" gives three items: the second comma stands at
    // depth 1 and the third inside quotes.
    QStringList items(QString{});
    int depth = 0;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            // Only the character that opened the quote closes it, so an apostrophe inside double
            // quotes is plain text. Brackets inside quotes are not counted.
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) {
            // Parentheses and brackets share one counter. The test for a positive depth keeps a
            // stray closing sign from pushing it below zero, where no later comma would split any
            // more.
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << QString();
            continue;
        }
        // Quotes and brackets stay in the item, since they belong to the formula; only a splitting
        // comma is dropped.
        items.back() += c;
    }
    return items;
}

bool IsMailTable(const Tdb& table) {
    // Case is ignored, so the mail rules hold however the table name is spelled.
    return table.TableName().compare(QStringLiteral("Mail"), Qt::CaseInsensitive) == 0 ||
           table.TableName().compare(QStringLiteral("Sent"), Qt::CaseInsensitive) == 0;
}

QStringList ColumnFormulas(const QString& text) {
    QStringList formulas;
    for (const QString& item : SplitFormulas(text)) {
        // Trimmed before the length check, so the blank item between two commas is refused as too
        // short.
        const QString f = item.trimmed();
        // A single character is a column for a screen's own code to fill; ";" would split the stored order.
        if (f.size() <= 1) throw UsageError{QStringLiteral("a column formula needs more than one character: ") + f};
        if (f.contains(QLatin1Char(';'))) throw UsageError{QStringLiteral("a column formula cannot hold \";\": ") + f};
        formulas << f;
    }
    return formulas;
}

int ColumnOf(const TRView& view, const QString& caption) {
    const int column = view.ColumnNamed(caption.trimmed());
    // Zero and negative indexes are ruled out first; otherwise the cast would turn a negative one
    // into a huge subscript. Hidden columns count as unknown, so sorting and ordering are limited
    // to what is printed.
    if (column <= 0 || !view.Active().columns[static_cast<std::size_t>(column)].shown) {
        throw UsageError{QStringLiteral("unknown column ") + caption};
    }
    return column;
}

// Turns captions into column indexes and guarantees that the result names every shown column
// exactly once.
std::vector<int> ShownOrder(const TRView& view, const QString& text) {
    std::vector<int> order;
    std::set<int> seen;
    for (const QString& caption : text.split(QLatin1Char(','))) {
        const int column = ColumnOf(view, caption);
        if (!seen.insert(column).second)
            throw UsageError{QStringLiteral("--order names ") + caption + QStringLiteral(" twice")};
        order.push_back(column);
    }
    // Each entry is a shown column and none repeats, so equal counts prove that nothing is
    // missing. With three columns shown, naming two distinct ones gets past the loop and is
    // refused here.
    if (order.size() != view.ShownColumns().size()) {
        throw UsageError{QStringLiteral("--order must name each shown column once")};
    }
    return order;
}

void Print(CtlContext& ctx, const TRView& view) {
    const std::vector<int> shown = view.ShownColumns();
    // The key column is put in front separately, in the header here and in each row below; the two
    // have to stay in step.
    QStringList header{QString::fromLatin1(kKeyColumnCaption)};
    for (int c : shown) header << view.Active().columns[static_cast<std::size_t>(c)].caption;
    ctx.out << CsvLine(header);
    for (int r = 0; r < view.RowCount(); ++r) {
        QStringList line{view.Row(r).key};
        for (int c : shown) line << view.CellText(r, c, CellStyle::Plain);
        ctx.out << CsvLine(line);
    }
}

int List(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("list needs a table")};
    Tdb& table = TableNamed(ctx, ctx.args.front());
    QString viewName, columns, sort, order;
    bool save = false;
    ReadOptions(ctx.args, 1,
                {QStringLiteral("view"), QStringLiteral("columns"), QStringLiteral("sort"), QStringLiteral("order")},
                {QStringLiteral("save")}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString&, const QString& value) {
                    if (name == QStringLiteral("view")) viewName = value;
                    if (name == QStringLiteral("columns")) columns = value;
                    if (name == QStringLiteral("sort")) sort = value;
                    if (name == QStringLiteral("order")) order = value;
                    if (name == QStringLiteral("save")) save = true;
                });
    // A formula column of the mail lists would show what they hide: anonymous senders, others' private mail.
    if (IsMailTable(table) && !columns.isEmpty()) {
        throw UsageError{QStringLiteral("--columns is not offered for ") + table.TableName()};
    }
    // An empty --columns counts as not given and leaves the normal columns in place.
    const QStringList formulas = columns.isEmpty() ? QStringList() : ColumnFormulas(columns);
    RequireTableRight(ctx, table, TableRight::View);

    Session& session = ctx.Open();
    // Declared before the list because the list reads its rows from the screen through a raw
    // pointer. Locals are destroyed in reverse order, so the list goes first.
    std::unique_ptr<TBrowScr> screen;
    std::unique_ptr<TRView> list;
    if (IsMailTable(table)) {
        const bool archive = table.TableName().compare(QStringLiteral("Sent"), Qt::CaseInsensitive) == 0;
        list =
            MailListView(session.Formulas(), table, std::make_shared<const EmployeeTexts>(session.Data()),
                         RunUser(ctx).Link(), archive ? RecipientText::Display : RecipientText::Name, &session.Store());
    } else {
        CtlScreenRights rights(RunUser(ctx), ctx.err);
        screen = ScreenOf(ctx, table, rights);
        list = std::make_unique<TRView>(session.Formulas(), ListFormName(table), QString::fromLatin1(kRecordListName),
                                        &session.Store());
        TBrowScr* rows = screen.get();
        // The rows are fetched through the function when the list asks for them, not copied here.
        list->SetTable(RVTable::Of(table, [rows]() -> const std::vector<Record>& { return rows->Rows(); }));
        // Has to be set before Fill below. The formulas are captured by value and the table by
        // reference.
        list->onCreateFields = [&table, formulas](TRView& v) {
            if (formulas.isEmpty()) {
                DesignRecordList(v, table);
                return;
            }
            // The formula serves as caption too, which is why --sort "[ID]" finds a column made
            // this way.
            for (const QString& f : formulas) v.AddColumn(0, f, f, true, 12);
        };
    }
    TRView& view = *list;
    view.Fill();

    if (!viewName.isEmpty()) {
        const int index = view.ViewNamed(viewName);
        if (index < 0) throw UsageError{QStringLiteral("unknown view ") + viewName};
        // Switched before the order and the sort, since ColumnOf searches the active view.
        view.SetActiveView(index);
    }
    if (!order.isEmpty()) view.SetShownOrder(ShownOrder(view, order));
    if (!sort.isEmpty()) {
        const bool descending = sort.endsWith(QStringLiteral(":desc"), Qt::CaseInsensitive);
        // The suffix ":desc" has five characters: "[ID]:desc" becomes the caption "[ID]" with a
        // descending sort.
        const QString caption = descending ? sort.chopped(5) : sort;
        view.SetSort(ColumnOf(view, caption), descending);
    }
    Print(ctx, view);
    // An unknown view or column has thrown before this point, so a failed command does not get as
    // far as storing a layout.
    if (save) view.SaveLayout(session.Store());
    return 0;
}

}  // namespace

// The example sorts by "[ID]", the text of its first formula, because formula columns have no
// other caption.
void AddListCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"list",
         "list TABLE [--view NAME] [--columns FORMULA,...] [--sort CAPTION[:desc]] [--order CAPTION,...] [--save]",
         "prints a record screen's list as the user's screen first fills it (the screen's rows and the stored "
         "layout), then takes the options as the clicks they stand for: CSV of Key and the shown captions; integers "
         "in decimal, reals in the column's format with the region's separators, date-times as YYYY-MM-DD hh:mm:ss "
         "(0 empty), Yes/No. --columns makes one MainView whose captions are the formulas (split at commas outside "
         "(), [] and quotes; no one-character items, no \";\", not on Mail or Sent, whose lists are the mail and "
         "archive screens' with their privacy rule); --order names each shown column "
         "once; --save stores the layout as the screen does when it closes",
         List, "horvikctl --data DIR --user ADMIN list Per --columns \"[ID],UPPER([Name])\" --sort \"[ID]:desc\"",
         CtlDatabase::Reads});
}

}  // namespace horvik::ctl
