/*
 * Prints the records of one table as CSV for the "dump" command. Dump resolves the table and
 * checks the view right before it looks at the options, then builds the column list and the query
 * from them and scans the table once. FieldNamed turns typed names into field numbers for both
 * options, and DumpText produces each cell, masking passwords on the way out.
 */
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "store/FieldText.h"
#include "store/schema/PerTable.h"

namespace horvik::ctl {

namespace {

// A password field is shown only as set or not: its hash stays in the database.
bool IsPasswordField(const Tdb& table, int field) {
    // The table name is part of the test because Per::Password is just a field number, and the
    // same number in another table means a different field.
    return table.TableName().compare(QStringLiteral("Per"), Qt::CaseInsensitive) == 0 && field == Per::Password;
}

QString DumpText(const Tdb& table, int field, const Value& value) {
    if (IsPasswordField(table, field)) return value.ToString().isEmpty() ? QString() : QStringLiteral("********");
    return FieldPlainText(table, field, value);
}

int FieldNamed(const Tdb& table, const QString& name) {
    int field = table.Def().FieldIndex(name.trimmed());
    // The name is trimmed for the lookup, so "ID, Name" in a field list works; the message shows
    // it as typed.
    if (field < 0) throw UsageError{QStringLiteral("unknown field ") + name + QStringLiteral(" of ") + table.TableName()};
    return field;
}

int Dump(CtlContext& ctx) {
    if (ctx.args.isEmpty()) throw UsageError{QStringLiteral("dump needs a table")};
    Tdb& table = TableNamed(ctx, ctx.args.front());
    RequireTableRight(ctx, table, TableRight::View);
    std::vector<int> fields;
    Query query;
    for (qsizetype i = 1; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args.at(i);
        // An option given as the last argument has no value to take, fails the bounds test and
        // ends as an unexpected argument.
        if (a == QStringLiteral("--fields") && i + 1 < ctx.args.size()) {
            // Columns come out in the order typed. A repeated --fields adds to the list, and a
            // field named twice is printed twice.
            for (const QString& f : ctx.args.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                fields.push_back(FieldNamed(table, f));
            }
        } else if (a == QStringLiteral("--where") && i + 1 < ctx.args.size()) {
            const QString cond = ctx.args.at(++i);
            const qsizetype eq = cond.indexOf(QLatin1Char('='));
            // Refuses both a missing "=" (-1) and an empty field name (0). Only the first "="
            // splits, so "Notes=a=b" compares Notes with "a=b", and "Notes=" compares with an
            // empty text.
            if (eq <= 0) throw UsageError{QStringLiteral("--where expects FIELD=VALUE")};
            const int field = FieldNamed(table, cond.left(eq));
            // An older password stored as typed would answer guesses.
            if (IsPasswordField(table, field)) throw UsageError{QStringLiteral("a password cannot be searched for")};
            query.Equals(field, ParseFieldText(table, field, cond.mid(eq + 1)));
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    // Also reached when --fields held nothing but commas, since empty parts are skipped: the dump
    // then shows all fields.
    if (fields.empty()) {
        for (int i = 0; i < table.Def().FieldCount(); ++i) fields.push_back(i);
    }
    // A negative position means there is no key to sort by, and the scan's own order is kept.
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

}  // namespace

void AddTableCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"dump", "dump TABLE [--fields A,B,...] [--where FIELD=VALUE]",
                        "prints a table as CSV in definition order (needs the table's view right, FV + table); a "
                        "password shows as ******** when set and cannot be searched for",
                        Dump, "horvikctl --data DIR --user ADMIN dump Dept --fields ID,PaychexDept",
                        CtlDatabase::Reads});
}

}  // namespace horvik::ctl
