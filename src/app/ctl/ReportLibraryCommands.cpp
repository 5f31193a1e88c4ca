/*
 * Serves the "reports" command, which lists, shows, saves and tests reports of the library.
 * Reports reads the first argument as the subcommand and passes the context on. List and Show work
 * on what PanelReports yields for the run's user, as does Test, so a report outside that set is
 * simply not found. Show and Test pick one entry through NameAndSystem and Find, while Save takes
 * its script from a file and writes it with SaveUserReport. Arguments are checked before the
 * database is opened, except those that Test leaves to TestReportScript.
 */
#include "access/CurrentUser.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "reports/library/ReportLibrary.h"
#include "store/Caches.h"
#include "store/DataModule.h"

#include <QFile>

#include <optional>

namespace horvik::ctl {

namespace {

constexpr const char* kListUsage = "reports list";
constexpr const char* kShowUsage = "reports show NAME [--system]";
constexpr const char* kSaveUsage = "reports save NAME --file SCRIPT [--group G]";
constexpr const char* kTestUsage =
    "reports test NAME [--system] [--choice NAME=VALUE]... [--from YYYY-MM-DD --to YYYY-MM-DD]";

void PrintRows(CtlContext& ctx, const std::vector<ReportEntry>& rows) {
    ctx.out << CsvLine({QStringLiteral("Group"), QStringLiteral("Description"), QStringLiteral("Source"),
                        QStringLiteral("SPID"), QStringLiteral("Link")});
    for (const ReportEntry& e : rows) {
        ctx.out << CsvLine({e.group, e.description, e.userDefined ? QStringLiteral("User") : QStringLiteral("System"),
                            QString::number(e.spid), e.link});
    }
}

// The report of that description among those the user may run: the user-defined one first unless
// --system asks for the system report.
ReportEntry Find(CtlContext& ctx, const QString& name, bool system) {
    Session& session = ctx.Open();
    for (const ReportEntry& e : PanelReports(session.Copies().ResoMem(), session.Data(), RunUser(ctx))) {
        // Keeps one kind only: without --system the entries with userDefined false are skipped,
        // with it those with userDefined true. There is no fallback from one kind to the other, so
        // a name borne only by the other kind ends in the throw below.
        if (e.userDefined == system) continue;
        if (e.description.compare(name, Qt::CaseInsensitive) == 0) return e;
    }
    throw HorvikError(QStringLiteral("Report not found"));
}

// The name, then --system; the rest are left for the caller.
std::pair<QString, bool> NameAndSystem(QStringList& args, const char* usage) {
    // The name has to come first: "show --system NAME" is refused here, while "show NAME --system"
    // passes. The check also guarantees that front() below has an element.
    if (args.isEmpty() || args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("usage: ") + QLatin1String(usage)};
    }
    // Works on the caller's own list and takes out repeats too, so afterwards index 0 is the name
    // and index 1, if there is one, is the first argument not yet dealt with.
    const bool system = args.removeAll(QStringLiteral("--system")) > 0;
    return {args.front(), system};
}

int List(CtlContext& ctx) {
    if (ctx.args.size() > 1) throw UsageError{QStringLiteral("unexpected argument ") + ctx.args[1]};
    Session& session = ctx.Open();
    PrintRows(ctx, PanelReports(session.Copies().ResoMem(), session.Data(), RunUser(ctx)));
    return 0;
}

int Show(CtlContext& ctx) {
    QStringList args = ctx.args.mid(1);
    const auto [name, system] = NameAndSystem(args, kShowUsage);
    if (args.size() > 1) throw UsageError{QStringLiteral("unexpected argument ") + args[1]};
    QString script = Find(ctx, name, system).script;
    // The script may hold CRLF line ends; they become plain LF for the output, and the check below
    // adds a last line end when the text lacks one, so an empty script prints one blank line.
    script.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctx.out << script;
    if (!script.endsWith(QLatin1Char('\n'))) ctx.out << '\n';
    return 0;
}

int Save(CtlContext& ctx) {
    const QStringList& args = ctx.args;
    if (args.size() < 2 || args[1].startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("usage: ") + QLatin1String(kSaveUsage)};
    }
    const QString name = args[1];
    QString file;
    QString group;
    // Parsing starts at 2, behind "save" and the name. No switches are accepted, so the callback
    // sees just two option names and can choose the target with one test.
    ReadOptions(args, 2, {QStringLiteral("file"), QStringLiteral("group")}, {}, QStringLiteral("unexpected argument "),
                [&](const QString& option, const QString&, const QString& value) {
                    (option == QStringLiteral("file") ? file : group) = value;
                });
    if (file.isEmpty()) throw UsageError{QStringLiteral("--file is needed")};
    // The length is counted in UTF-16 units, as QString does: 30 pass, 31 are refused before the
    // file is read.
    if (name.size() > 30) throw UsageError{QStringLiteral("a report's description holds at most 30 characters")};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw HorvikError(f.errorString() + QStringLiteral(": ") + file);
    const QString script = QString::fromUtf8(f.readAll());
    Session& session = ctx.Open();
    // Both rights are required up front, because whether the save adds a report or replaces an
    // existing one is settled only inside SaveUserReport.
    RequireTableRight(ctx, session.Data().User(), TableRight::Add);
    RequireTableRight(ctx, session.Data().User(), TableRight::Edit);
    const SaveOutcome outcome = SaveUserReport(session.Data(), RunUserToChange(ctx), name, script, group);
    // A refusal is an ordinary result with its own text and exit code 1. It must be handled before
    // the row is printed, since saved is dereferenced there.
    if (!outcome.saved) {
        ctx.err << outcome.refusal << Qt::endl;
        return 1;
    }
    PrintRows(ctx, {*outcome.saved});
    return 0;
}

int Test(CtlContext& ctx) {
    QStringList args = ctx.args.mid(1);
    const auto [name, system] = NameAndSystem(args, kTestUsage);
    const ReportEntry report = Find(ctx, name, system);
    // The list still carries the name at index 0, with the subcommand and --system already gone;
    // the remaining options are parsed by TestReportScript.
    return TestReportScript(ctx, args, report.description, report.script);
}

int Reports(CtlContext& ctx) {
    // value(0) yields an empty string when there are no arguments, so a bare "reports" falls
    // through to the usage error.
    const QString sub = ctx.args.value(0);
    if (sub == QStringLiteral("list")) return List(ctx);
    if (sub == QStringLiteral("show")) return Show(ctx);
    if (sub == QStringLiteral("save")) return Save(ctx);
    if (sub == QStringLiteral("test")) return Test(ctx);
    throw UsageError{QStringLiteral("reports needs list, show, save or test")};
}

}  // namespace

void AddReportLibraryCommands(std::vector<CtlCommand>& commands) {
    // Static, because the command is given a pointer into this buffer, which has to stay valid
    // after the function returns.
    static const QByteArray usage = QByteArray(kListUsage) + "\n       " + kShowUsage + "\n       " + kSaveUsage +
                                    "\n       " + kTestUsage;
    commands.push_back(
        {"reports", usage.constData(),
         "the report library as the report panel shows it to the user: list prints Group,Description,Source,SPID,Link; "
         "show prints a report's script (the user-defined one unless --system); save adds the user-defined report of "
         "that description or replaces its script, numbers the reports, grants the user the new numbers and prints "
         "it as list does (needs FAUser and FEUser; refused when no number is free); test runs it as report does and "
         "prints its pages as text (a script error: exit 1). A report the user may not run is \"Report not found\"",
         Reports, "horvikctl --data DIR --user ADMIN reports test \"TIME DETAIL\" --system --from 2026-12-07 --to 2026-12-13",
         CtlDatabase::Existing});
}

}  // namespace horvik::ctl
