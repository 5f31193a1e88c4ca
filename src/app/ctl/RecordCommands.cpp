/*
 * Adds, changes and deletes single records from the command line and prints the system log as CSV.
 * The three record commands parse their arguments, check the user's right for the table, and then
 * either drive the table's own browse screen or, for Times and In, write through the table
 * directly. On the screen path the order is ScreenOf, StartEdit, then typed values and Post, or
 * Delete. The log command fills a TChgLogForm with the asked filters and prints its entries in its
 * own sort order. Commands return 1 when a right, a question or the screen refuses, and throw on
 * bad input.
 */
#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/screens/RecordScreens.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "app/ctl/CtlScreens.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "store/ChangeText.h"
#include "store/FieldText.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/screens/ChgLogForm.h"
#include "store/screens/SaveChg.h"

namespace horvik::ctl {

// Opens the table's screen in browsing state, ready for StartEdit. The rights object is passed by
// reference, and the callers declare it before the screen so that it is destroyed after it.
std::unique_ptr<TBrowScr> ScreenOf(CtlContext& ctx, Tdb& table, ScreenRights& rights) {
    Session& session = ctx.Open();
    ScreenContext context{*ctx.interaction, rights, LogDisplay(session.Data().Per(), session.Data().Loc())};
    auto screen = MakeTableScreen(table.TableName(), {session.Data(), session.Location(), {}}, std::move(context));
    screen->OpenBrowsing();
    return screen;
}

namespace {

// One run's screen of a table, as the run's user.
struct ScreenRun {
    explicit ScreenRun(CtlContext& ctx) : rights(RunUser(ctx), ctx.err) {}
    CtlScreenRights rights;
    std::unique_ptr<TBrowScr> screen;
};

// The time records and the clocked-in rows keep the framework's own write path here.
bool KeepsFrameworkPath(const Tdb& table) {
    // Add, Set and Delete ask this after the right check. True leads to InsertImage, UpdateImage
    // or DeleteLogged, and the screen's controls and their rules are not used.
    return table.TableName().compare(QStringLiteral("Times"), Qt::CaseInsensitive) == 0 ||
           table.TableName().compare(QStringLiteral("In"), Qt::CaseInsensitive) == 0;
}

// One FIELD=VALUE argument: the field's index in the table definition and the text as typed. The
// text is parsed when it is assigned, not when it is read.
struct Assignment {
    int field;
    QString text;
};

// Reads FIELD=VALUE arguments and the answer switches; the record's key, the audit stamps and the
// password are no values to type.
std::vector<Assignment> ReadAssignments(CtlContext& ctx, const Tdb& table, const QStringList& args, bool existing,
                                        bool allowNo) {
    std::vector<Assignment> list;
    for (const QString& a : args) {
        // The switches may stand anywhere among the assignments. They set the answer for later
        // questions at once and add nothing to the list.
        if (a == QStringLiteral("--yes") || (allowNo && a == QStringLiteral("--no"))) {
            ctx.interaction->SetAnswer(a == QStringLiteral("--yes"));
            continue;
        }
        // The first equals sign splits the argument, so "Note=a=b" gives the name Note and the
        // value a=b. Position -1 (no sign) and 0 (no name, as in "=x") are both refused. The name
        // is trimmed, the value is kept with its spaces, and it may be empty.
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0) throw UsageError{QStringLiteral("expected FIELD=VALUE: ") + a};
        const QString name = a.left(eq).trimmed();
        const int field = table.Def().FieldIndex(name);
        if (field < 0)
            throw UsageError{QStringLiteral("unknown field ") + name + QStringLiteral(" of ") + table.TableName()};
        // The audit stamps are eight fields in a row, and a negative start means the table has
        // none. With a start of 10, fields 10 to 17 are refused and 18 is accepted.
        const bool audit = table.AuditStart() >= 0 && field >= table.AuditStart() && field < table.AuditStart() + 8;
        // The link can never be typed. The key field is refused for an existing record but may be
        // given for a new one, unless it is the link itself.
        if (field == table.LinkPosition() || (existing && field == table.KeyPosition())) {
            throw UsageError{table.Def().Field(field).name + QStringLiteral(" is the record's key and cannot be set")};
        }
        if (audit) throw UsageError{table.Def().Field(field).name + QStringLiteral(" is stamped by the system")};
        if (table.Def().Field(field).secret) throw UsageError{QStringLiteral("a password is set with passwd")};
        list.push_back({field, a.mid(eq + 1)});
    }
    return list;
}

// Types each value into the screen's control of its field, in the order given.
void TypeAssignments(TBrowScr& screen, const std::vector<Assignment>& assignments) {
    const Tdb& table = screen.Table();
    for (const Assignment& a : assignments) {
        const Value value = ParseFieldText(table, a.field, a.text);
        // A field without a control and a control that refuses the value end in the same error.
        // The throw leaves before Post is reached, so values typed earlier are not posted.
        const BoundControl* control = screen.ControlOfField(a.field);
        if (control == nullptr || !screen.SetControlValue(control->name, value)) {
            throw HorvikError(QStringLiteral("Field \"") + table.Def().Field(a.field).name +
                              QStringLiteral("\" is read-only on this screen."));
        }
    }
}

// The framework's path: values into the image as they stand.
void AssignDirect(const Tdb& table, const std::vector<Assignment>& assignments, Record& image, MemoPairs& memos) {
    for (const Assignment& a : assignments) {
        const Value value = ParseFieldText(table, a.field, a.text);
        // A memo's text also goes into the separate list under its field name, because the table's
        // write calls take memos beside the image.
        if (table.Def().Field(a.field).kind == FieldKind::Memo)
            memos.emplace_back(table.Def().Field(a.field).name, value.ToString());
        image.Set(a.field, value);
    }
}


Value KeyOfText(const Tdb& table, const QString& text) {
    // A negative position means the table has no key field, so no single record can be named.
    // Otherwise the key text goes through the same parser as a field value.
    if (table.KeyPosition() < 0) throw UsageError{table.TableName() + QStringLiteral(" has no key field")};
    return ParseFieldText(table, table.KeyPosition(), text);
}

// Both paths of Set end here with a change text, which SaveChg takes apart into rows. The header
// goes out first, so an unchanged record still prints valid columns.
void PrintChanges(CtlContext& ctx, const QString& changeText) {
    ctx.out << CsvLine(SaveChg::Columns());
    const SaveChg changes(changeText, false);
    for (const SaveChg::Row& row : changes.Rows()) {
        ctx.out << CsvLine({row.field, row.oldValue, row.newValue});
    }
}

int Add(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("add needs a table")};
    Tdb& table = TableNamed(ctx, ctx.args.front());
    const std::vector<Assignment> assignments = ReadAssignments(ctx, table, ctx.args.mid(1), false, true);
    CtlScreenRights rights(RunUser(ctx), ctx.err);
    // The right's name is a prefix joined to the table's name: adding to Dept asks for FADept. Set
    // uses FE and Delete uses FD in the same way.
    if (!rights.CheckRight(QStringLiteral("FA") + table.TableName())) return 1;
    if (KeepsFrameworkPath(table)) {
        Record image = table.NewImage();
        MemoPairs memos;
        AssignDirect(table, assignments, image, memos);
        table.InsertImage(image, memos);
        ctx.out << table.KeyOf(image).ToString() << Qt::endl;
        return 0;
    }
    std::unique_ptr<TBrowScr> screen = ScreenOf(ctx, table, rights);
    // An empty key starts a new record, where Set and Delete pass the key of an existing one.
    screen->StartEdit(QString());
    TypeAssignments(*screen, assignments);
    if (!screen->Post()) return 1;
    ctx.out << screen->Key() << Qt::endl;
    return 0;
}

int Set(CtlContext& ctx) {
    if (ctx.args.size() < 2) throw UsageError{QStringLiteral("set needs a table and a key")};
    Tdb& table = TableNamed(ctx, ctx.args.at(0));
    const std::vector<Assignment> assignments = ReadAssignments(ctx, table, ctx.args.mid(2), true, true);
    CtlScreenRights rights(RunUser(ctx), ctx.err);
    if (!rights.CheckRight(QStringLiteral("FE") + table.TableName())) return 1;
    const Value key = KeyOfText(table, ctx.args.at(1));
    if (KeepsFrameworkPath(table)) {
        table.LocateForEdit(key);
        // Both the stored record and the image are copies. The stored one must stay untouched,
        // since the change text below is the difference between the two.
        const Record stored = *table.Current();
        Record image = stored;
        MemoPairs memos;
        AssignDirect(table, assignments, image, memos);
        // The text is built before the update but printed after it, so changes appear on the
        // output once UpdateImage has returned.
        const QString change = ChangeText(table, stored, image, memos);
        (void)table.UpdateImage(image, memos);
        PrintChanges(ctx, change);
        return 0;
    }
    std::unique_ptr<TBrowScr> screen = ScreenOf(ctx, table, rights);
    table.LocateForEdit(key);
    screen->StartEdit(key.ToString());
    TypeAssignments(*screen, assignments);
    // A refused Post prints no changes; LastChangeText is read after a successful one.
    if (!screen->Post()) return 1;
    PrintChanges(ctx, screen->LastChangeText());
    return 0;
}

int Delete(CtlContext& ctx) {
    if (ctx.args.size() < 2) throw UsageError{QStringLiteral("delete needs a table and a key")};
    Tdb& table = TableNamed(ctx, ctx.args.at(0));
    for (const QString& a : ctx.args.mid(2)) {
        // Unlike add and set, this command accepts no --no and no other trailing word.
        if (a != QStringLiteral("--yes")) throw UsageError{QStringLiteral("unexpected argument ") + a};
        ctx.interaction->SetAnswer(true);
    }
    CtlScreenRights rights(RunUser(ctx), ctx.err);
    if (!rights.CheckRight(QStringLiteral("FD") + table.TableName())) return 1;
    const Value key = KeyOfText(table, ctx.args.at(1));
    // The row is located before the paths part, because DeleteLogged takes no key and needs the
    // current row.
    table.LocateForEdit(key);
    if (KeepsFrameworkPath(table)) {
        // The direct path has no screen to ask, so it puts the question itself, with No as the
        // default.
        if (!ctx.interaction->Question(QString::fromLatin1(kDeleteQuestion), false)) return 1;
        table.DeleteLogged();
        return 0;
    }
    std::unique_ptr<TBrowScr> screen = ScreenOf(ctx, table, rights);
    screen->StartEdit(key.ToString());
    return screen->Delete() ? 0 : 1;
}

int Syslog(CtlContext& ctx) {
    Session& session = ctx.Open();
    DataModule& data = session.Data();
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString tableName;
    QString key;
    int type = 0;
    QString userId;
    ReadOptions(ctx.args, 0,
                {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("table"), QStringLiteral("key"),
                 QStringLiteral("type"), QStringLiteral("user")},
                {}, QStringLiteral("unexpected argument "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("from")) from = DateOption(value, option);
                    if (name == QStringLiteral("to")) to = DateOption(value, option);
                    if (name == QStringLiteral("table")) tableName = value;
                    if (name == QStringLiteral("key")) key = value;
                    if (name == QStringLiteral("user")) userId = value;
                    if (name == QStringLiteral("type")) {
                        bool ok = false;
                        type = value.toInt(&ok);
                        // Text that is no number and numbers outside 1 to 29 are refused alike.
                        // That leaves 0 free to mean that no --type was given, and it is passed to
                        // SelectType as it stands.
                        if (!ok || type < 1 || type > 29)
                            throw UsageError{QStringLiteral("--type expects a code from 1 to 29")};
                    }
                });
    // The key can only be parsed with the key field of a known table.
    if (!key.isEmpty() && tableName.isEmpty()) throw UsageError{QStringLiteral("--key needs --table")};
    Tdb* table = nullptr;
    if (!tableName.isEmpty()) table = &TableNamed(ctx, tableName);
    CtlScreenRights rights(RunUser(ctx), ctx.err);
    if (!rights.CheckRight(QStringLiteral("FVLog"))) return 1;
    // Log entries are matched by employee link, so the typed ID is turned into one first.
    const QString userLink = EmployeeLink(data, userId);

    TChgLogForm viewer(data.Log(), data.Tables(), LogDisplay(data.Per(), data.Loc()));
    // The upper bound is the last millisecond of the day, so --to 2026-12-13 includes an entry
    // stamped 23:59 on that day. A missing option leaves its side open.
    viewer.SetAddDateRange(
        from ? std::optional<DateTime>(DateTime::FromDate(*from)) : std::nullopt,
        to ? std::optional<DateTime>(DateTime::FromParts(to->year(), to->month(), to->day(), 23, 59, 59, 999))
           : std::nullopt);
    if (table != nullptr && !key.isEmpty()) {
        const QString stored = KeyOfText(*table, key).ToString();
        if (std::optional<QString> notice = viewer.ShowRecordLog(table->TableName(), stored)) {
            // The notice goes to the error stream so that it does not mix with the CSV.
            ctx.err << *notice << Qt::endl;
        }
    } else if (table != nullptr) {
        const QStringList items = viewer.FileItems();
        // Item 0 is passed over. The table's name is compared together with the " - " separator,
        // so that Per does not also match a longer name beginning with Per.
        for (qsizetype i = 1; i < items.size(); ++i) {
            if (items.at(i).startsWith(table->TableName() + QStringLiteral(" - ")))
                viewer.SelectFile(static_cast<int>(i));
        }
    }
    viewer.SelectType(type);

    // Holds positions in viewer.Entries(), not records, because RowTexts and DetailLines want the
    // position. The selections above must therefore be finished before this list is built.
    std::vector<int> rows;
    // Start of the log table's own audit stamps: a + 5 is the entry's date and a + 6 the
    // employee's link.
    const int a = data.Log().AuditStart();
    for (int i = 0; i < static_cast<int>(viewer.Entries().size()); ++i) {
        const Record& e = viewer.Entries()[static_cast<std::size_t>(i)];
        if (!userLink.isEmpty() && e.Text(a + 6).compare(userLink, Qt::CaseInsensitive) != 0) continue;
        rows.push_back(i);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
        const Record& l = viewer.Entries()[static_cast<std::size_t>(x)];
        const Record& r = viewer.Entries()[static_cast<std::size_t>(y)];
        // Entries of equal date are ordered by link, compared as text; the stable sort keeps the
        // viewer's order for what is still equal.
        if (l.Date(a + 5) != r.Date(a + 5)) return l.Date(a + 5) < r.Date(a + 5);
        return l.Text(LogTable::Link) < r.Text(LogTable::Link);
    });
    ctx.out << CsvLine({QStringLiteral("Link"), QStringLiteral("Code"), QStringLiteral("Log Event"),
                        QStringLiteral("File"), QStringLiteral("Key"), QStringLiteral("Location"),
                        QStringLiteral("Date"), QStringLiteral("User"), QStringLiteral("Workstation"),
                        QStringLiteral("Details")});
    for (int i : rows) {
        const Record& e = viewer.Entries()[static_cast<std::size_t>(i)];
        const QStringList texts = viewer.RowTexts(i);
        // The values must follow the header's order. texts[3] is left out because the date is
        // formatted from the record itself, and the detail lines are joined into one field, so one
        // entry can hold line breaks.
        ctx.out << CsvLine({e.Text(LogTable::Link), QString::number(e.Int(LogTable::Code)), texts[0], texts[1],
                            e.Text(LogTable::Key), texts[2], FieldPlainText(data.Log(), a + 5, e.Get(a + 5)), texts[4],
                            texts[5], viewer.DetailLines(i).join(QLatin1Char('\n'))});
    }
    return 0;
}

}  // namespace

// The three writing commands leave the database mode at its default, while syslog asks for
// CtlDatabase::Reads.
void AddRecordCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"add", "add TABLE FIELD=VALUE ... [--yes|--no]",
                        "adds a record through the table's screen as --user (needs FA + table): the screen's defaults, "
                        "then each value typed in order with the screen's rules; prints the new key (time records and "
                        "clocked-in rows are written as given)",
                        Add, "horvikctl --data DIR --user ADMIN add Dept ID=SHOP PaychexDept=W1"});
    commands.push_back({"set", "set TABLE KEY FIELD=VALUE ... [--yes|--no]",
                        "changes a record through the table's screen as --user (needs FE + table); prints the changes "
                        "as CSV Field Changed,Old Value,New Value (the header alone when nothing changed)",
                        Set, "horvikctl --data DIR --user ADMIN set Dept 1-2 PaychexDept=G2"});
    commands.push_back({"delete", "delete TABLE KEY [--yes]",
                        "deletes a record through the table's screen as --user (needs FD + table) after the screen's "
                        "checks and \"Delete this record ?\", which only --yes answers Yes",
                        Delete, "horvikctl --data DIR --user ADMIN delete Dept 1-2 --yes"});
    commands.push_back({"syslog", "syslog [--from D] [--to D] [--table NAME [--key KEY]] [--type CODE] [--user ID]",
                        "prints the system log as CSV, oldest first (needs FVLog): --from/--to bound the entry's date, "
                        "--table one table's entries, --key one record's (all entries, with a notice, when it has "
                        "none), --type one code, --user the entries of one employee",
                        Syslog, "horvikctl --data DIR --user ADMIN syslog --table Per --key 0-1", CtlDatabase::Reads});
}

}  // namespace horvik::ctl
