/*
 * Evaluates a single formula from the command line, or prints the registered formula functions as
 * CSV. For an evaluation the arguments are parsed first; if a table is named, its view right is
 * checked and one record is fetched to serve as the source of the formula's fields. Wrong
 * arguments throw UsageError and a missing record throws HorvikError, while an error inside the
 * formula is printed with its position and gives exit code 1.
 */
#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "reports/formula/FormulaEnvironment.h"
#include "store/FieldText.h"

#include <optional>

namespace horvik::ctl {

namespace {

constexpr const char* kEvalUsage = "eval EXPR [--table NAME (--link LINK | --id ID)] [--kind]";

struct EvalOptions {
    QString expression;
    QString table;
    // Optional rather than plain strings, so that an empty value still counts as given when
    // ParseEval checks the combination.
    std::optional<QString> link;
    std::optional<QString> id;
    bool kind = false;
};

// After a normal return there is either a table with exactly one of link and id, or none of the
// three. FindRecord builds on that when it dereferences the ID without a test.
EvalOptions ParseEval(const QStringList& args) {
    if (args.isEmpty()) throw UsageError{QStringLiteral("eval needs a formula")};
    EvalOptions o;
    // The formula is the first argument whatever it begins with: "-5+2" is a formula, not an option.
    o.expression = args.front();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QStringLiteral("--kind")) {
            o.kind = true;
            continue;
        }
        if (a != QStringLiteral("--table") && a != QStringLiteral("--link") && a != QStringLiteral("--id")) {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
        if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" needs a value")};
        // Stepping the index here takes the value out of the loop, so a value that begins with
        // "--" is not read as an option.
        const QString value = args.at(++i);
        if (a == QStringLiteral("--table")) o.table = value;
        if (a == QStringLiteral("--link")) o.link = value;
        if (a == QStringLiteral("--id")) o.id = value;
    }
    const bool hasRecord = o.link.has_value() || o.id.has_value();
    // The two sides are equal when both options are given and also when neither is, so one
    // comparison refuses both cases.
    if (!o.table.isEmpty() && (o.link.has_value() == o.id.has_value())) {
        throw UsageError{QStringLiteral("--table needs exactly one of --link and --id")};
    }
    if (o.table.isEmpty() && hasRecord) throw UsageError{QStringLiteral("--link and --id need --table")};
    return o;
}

// The record of the table named by its link or its ID; none when there is no such record.
std::optional<Record> FindRecord(Tdb& table, const EvalOptions& o) {
    if (o.link) {
        if (table.LinkPosition() < 0) throw UsageError{table.TableName() + QStringLiteral(" has no Link field")};
        return table.First(Query().Equals(table.LinkPosition(), Value(Link::FromEntry(*o.link))));
    }
    const int id = table.Def().FieldIndex(QStringLiteral("ID"));
    if (id < 0) throw UsageError{table.TableName() + QStringLiteral(" has no ID field")};
    // The exact lookup comes first so that an ID typed precisely wins over another record that
    // differs from it only in case. The typed text is converted to the field's kind before it is
    // compared.
    if (std::optional<Record> exact = table.First(Query().Equals(id, ParseFieldText(table, id, *o.id)))) return exact;
    // IDs are typed in any case here, as for every other command that takes one.
    if (table.Def().Field(id).kind != FieldKind::Text) return std::nullopt;
    std::optional<Record> found;
    // An empty query visits the whole table. Returning true goes on to the next record, and false
    // ends the scan at the first match.
    table.Scan(Query(), [&](const Record& r) {
        if (r.Text(id).compare(*o.id, Qt::CaseInsensitive) != 0) return true;
        found = r;
        return false;
    });
    return found;
}

int Eval(CtlContext& ctx) {
    const EvalOptions o = ParseEval(ctx.args);
    Session& session = ctx.Open();
    std::optional<Record> record;
    // Stays in its default state when no table is named; the formula is then evaluated without a
    // record.
    FormulaSource source;
    if (!o.table.isEmpty()) {
        Tdb* table = session.Db().FindTable(o.table);
        if (table == nullptr) throw UsageError{QStringLiteral("unknown table ") + o.table};
        // Checked before the lookup, so a user without the right is not told whether a record
        // exists.
        RequireTableRight(ctx, *table, TableRight::View);
        record = FindRecord(*table, o);
        if (!record) throw HorvikError(QStringLiteral("No such record in ") + table->TableName() + QLatin1Char('.'));
        source = FormulaSource::Of(*table, *record);
    }
    const FormulaResult r = session.Formulas().Evaluate(o.expression, source);
    if (!r.Ok()) {
        // Positions count from 0 inside and from 1 in the message: an error at the first character
        // is reported as position 1.
        ctx.err << "Error " << r.code << " at position " << r.position + 1 << ": " << r.message << Qt::endl;
        return 1;
    }
    // The kind goes in front of the value on the same line, with a tab between them.
    if (o.kind) ctx.out << FKindName(r.value.kind) << '\t';
    ctx.out << PlainText(r.value) << Qt::endl;
    return 0;
}

int Functions(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("unexpected argument ") + ctx.args.front()};
    Session& session = ctx.Open();
    ctx.out << CsvLine({QStringLiteral("Name"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Signature"),
                        QStringLiteral("Description")});
    // The registry belongs to the session's formula environment, which is why even this plain
    // listing opens a session.
    for (const auto& [name, f] : session.Formulas().Registry().Functions().Entries()) {
        ctx.out << CsvLine({name, QString::number(f.minCount), QString::number(f.maxCount), f.letters.toUpper(),
                            f.description});
    }
    return 0;
}

}  // namespace

// Both commands are registered with CtlDatabase::Reads, unlike the exports, which ask for
// CtlDatabase::Existing.
void AddFormulaCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"eval", kEvalUsage,
                        "evaluates a formula, against a record of a table when one is named (needs the table's view "
                        "right, FV + table), and prints its value",
                        Eval, "horvikctl --data DIR --user ADMIN eval 'UPPER([Name])' --table Per --id ANN",
                        CtlDatabase::Reads});
    commands.push_back({"functions", "functions", "lists the formula functions as CSV", Functions,
                        "horvikctl --data DIR functions", CtlDatabase::Reads});
}

}  // namespace horvik::ctl
