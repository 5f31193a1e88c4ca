/*
 * Runs four plain commands that refuse arguments, print their result to ctx.out and return 0. The
 * version needs no session, init and log work on the one from ctx.Open, and check takes one of its
 * own from ctx.NewSession.
 */
#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "core/Version.h"
#include "store/FieldText.h"

namespace horvik::ctl {

namespace {

void RequireNoArgs(const CtlContext& ctx, const char* name) {
    if (!ctx.args.isEmpty()) throw UsageError{QString::fromLatin1(name) + QStringLiteral(" takes no arguments")};
}

int Version(CtlContext& ctx) {
    RequireNoArgs(ctx, "version");
    ctx.out << VersionText() << Qt::endl;
    return 0;
}

int Init(CtlContext& ctx) {
    RequireNoArgs(ctx, "init");
    // Opening the session is the command's real work; the names printed afterwards show what it
    // holds.
    Session& s = ctx.Open();
    for (const QString& name : s.Data().TableNames()) ctx.out << name << Qt::endl;
    return 0;
}

int LogCsv(CtlContext& ctx) {
    RequireNoArgs(ctx, "log");
    Session& s = ctx.Open();
    Tdb& log = s.Data().Log();
    // Asked before the header goes out, so a refused user gets no half-written CSV.
    RequireTableRight(ctx, log, TableRight::View);
    QStringList header;
    for (const FieldDef& f : log.Def().Fields()) header << f.name;
    ctx.out << CsvLine(header);
    // Rows come in the order of the link field. The fields are taken in definition order, as in
    // the header, which keeps values under their names.
    log.Scan(Query().OrderBy(log.LinkPosition()), [&](const Record& r) {
        QStringList row;
        for (int i = 0; i < log.Def().FieldCount(); ++i) row << FieldPlainText(log, i, r.Get(i));
        ctx.out << CsvLine(row);
        return true;
    });
    return 0;
}

int Check(CtlContext& ctx) {
    RequireNoArgs(ctx, "check");
    // Differences are a result, not a failure: the exit code is 0 with or without them, so a
    // script has to look at the output.
    const QStringList differences = ctx.NewSession()->CheckDefinitions();
    for (const QString& line : differences) ctx.out << line << Qt::endl;
    return 0;
}

}  // namespace

void AddBasicCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"version", "version", "prints the program's version", Version, "horvikctl version",
                        CtlDatabase::Creates});
    commands.push_back({"init", "init",
                        "opens or creates the database and prints its tables in opening order (needs no user)", Init,
                        "horvikctl --data DIR init", CtlDatabase::Creates});
    commands.push_back({"log", "log", "prints the system log as CSV (needs FVLog)", LogCsv,
                        "horvikctl --data DIR --user ADMIN log", CtlDatabase::Reads});
    commands.push_back({"check", "check",
                        "prints each table whose stored definition differs from this version's, and why", Check,
                        "horvikctl --data DIR check", CtlDatabase::Reads});
}

}  // namespace horvik::ctl
