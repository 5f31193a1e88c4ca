#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "store/FieldText.h"
#include "store/schema/PerTable.h"

namespace horvik::ctl {

namespace {

Tdb& TableNamed(CtlContext& ctx, const QString& name) {
    Session& session = ctx.Open();
    Tdb* table = session.Db().FindTable(name);
    if (table == nullptr) {
        throw UsageError{QStringLiteral("unknown table ") + name + QStringLiteral("; the tables are ") +
                         session.Data().TableNames().join(QStringLiteral(", "))};
    }
    return *table;
}

// A password field is shown only as set or not: its hash stays in the database.
bool IsPasswordField(const Tdb& table, int field) {
    return table.TableName().compare(QStringLiteral("Per"), Qt::CaseInsensitive) == 0 && field == Per::Password;
}

QString DumpText(const Tdb& table, int field, const Value& value) {
    if (IsPasswordField(table, field)) return value.ToString().isEmpty() ? QString() : QStringLiteral("********");
    return FieldPlainText(table, field, value);
}

int FieldNamed(const Tdb& table, const QString& name) {
    int field = table.Def().FieldIndex(name.trimmed());
    if (field < 0) throw UsageError{QStringLiteral("unknown field ") + name + QStringLiteral(" of ") + table.TableName()};
    return field;
}

// "FIELD=VALUE" pairs read into an image; the first refusal names the field and the value.
void ApplyAssignments(const Tdb& table, const QStringList& assignments, Record& image, MemoPairs& memos) {
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0) throw UsageError{QStringLiteral("expected FIELD=VALUE: ") + a};
        const int field = FieldNamed(table, a.left(eq));
        // Typed here it would be stored as it stands, in the clear.
        if (IsPasswordField(table, field)) throw UsageError{QStringLiteral("a password is set with passwd")};
        const Value value = ParseFieldText(table, field, a.mid(eq + 1));
        if (table.Def().Field(field).kind == FieldKind::Memo) {
            memos.emplace_back(table.Def().Field(field).name, value.ToString());
        }
        image.Set(field, value);
    }
}

Value KeyValue(const Tdb& table, const QString& text) {
    if (table.KeyPosition() < 0) throw UsageError{table.TableName() + QStringLiteral(" has no key field")};
    return ParseFieldText(table, table.KeyPosition(), text);
}

int Dump(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("dump needs a table")};
    Tdb& table = TableNamed(ctx, ctx.args.front());
    RequireTableRight(ctx, table, TableRight::View);
    std::vector<int> fields;
    Query query;
    for (qsizetype i = 1; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args.at(i);
        if (a == QStringLiteral("--fields") && i + 1 < ctx.args.size()) {
            for (const QString& f : ctx.args.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                fields.push_back(FieldNamed(table, f));
            }
        } else if (a == QStringLiteral("--where") && i + 1 < ctx.args.size()) {
            const QString cond = ctx.args.at(++i);
            const qsizetype eq = cond.indexOf(QLatin1Char('='));
            if (eq <= 0) throw UsageError{QStringLiteral("--where expects FIELD=VALUE")};
            const int field = FieldNamed(table, cond.left(eq));
            // An older password stored as typed would answer guesses.
            if (IsPasswordField(table, field)) throw UsageError{QStringLiteral("a password cannot be searched for")};
            query.Equals(field, ParseFieldText(table, field, cond.mid(eq + 1)));
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    if (fields.empty()) {
        for (int i = 0; i < table.Def().FieldCount(); ++i) fields.push_back(i);
    }
    if (table.KeyPosition() >= 0) query.OrderBy(table.KeyPosition());
    QStringList header;
    for (int f : fields) header << table.Def().Field(f).name;
    ctx.out << CsvLine(header);
    table.Scan(query, [&](const Record& r) {
        QStringList row;
        for (int f : fields) row << DumpText(table, f, r.Get(f));
        ctx.out << CsvLine(row);
        return true;
    });
    return 0;
}

int Add(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("add needs a table")};
    Tdb& table = TableNamed(ctx, ctx.args.front());
    RequireTableRight(ctx, table, TableRight::Add);
    Record image = table.NewImage();
    MemoPairs memos;
    ApplyAssignments(table, ctx.args.mid(1), image, memos);
    table.InsertImage(image, memos);
    ctx.out << table.KeyOf(image).ToString() << Qt::endl;
    return 0;
}

int Set(CtlContext& ctx) {
    if (ctx.args.size() < 2) throw UsageError{QStringLiteral("set needs a table and a key")};
    Tdb& table = TableNamed(ctx, ctx.args.at(0));
    RequireTableRight(ctx, table, TableRight::Edit);
    table.LocateForEdit(KeyValue(table, ctx.args.at(1)));
    Record image = *table.Current();
    MemoPairs memos;
    ApplyAssignments(table, ctx.args.mid(2), image, memos);
    const bool changed = table.UpdateImage(image, memos);
    ctx.out << (changed ? QStringLiteral("changed") : QStringLiteral("unchanged")) << Qt::endl;
    return 0;
}

int Delete(CtlContext& ctx) {
    if (ctx.args.size() != 2) throw UsageError{QStringLiteral("delete needs a table and a key")};
    Tdb& table = TableNamed(ctx, ctx.args.at(0));
    RequireTableRight(ctx, table, TableRight::Delete);
    table.LocateForEdit(KeyValue(table, ctx.args.at(1)));
    table.DeleteLogged();
    return 0;
}

}  // namespace

void AddTableCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"dump", "dump TABLE [--fields A,B,...] [--where FIELD=VALUE]",
                        "prints a table as CSV in definition order (needs the table's view right, FV + table); a "
                        "password shows as ******** when set and cannot be searched for",
                        Dump, "horvikctl --data DIR --user ADMIN dump Dept --fields ID,PaychexDept",
                        CtlDatabase::Reads});
    commands.push_back({"add", "add TABLE FIELD=VALUE ...",
                        "adds a record and prints its key (needs the table's add right, FA + table)", Add,
                        "horvikctl --data DIR --user ADMIN add Dept ID=SHOP PaychexDept=W1"});
    commands.push_back({"set", "set TABLE KEY FIELD=VALUE ...",
                        "changes a record (needs the table's edit right, FE + table)", Set,
                        "horvikctl --data DIR --user ADMIN set Dept 1-2 PaychexDept=G2"});
    commands.push_back({"delete", "delete TABLE KEY", "deletes a record (needs the table's delete right, FD + table)",
                        Delete, "horvikctl --data DIR --user ADMIN delete Dept 1-2"});
}

}  // namespace horvik::ctl
