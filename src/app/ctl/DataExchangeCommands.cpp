/*
 * Exports and imports table data and telepunch files from the command line. The handlers check
 * their arguments first, then the user's right, and then open the session and drive the same form
 * or telepunch functions with the console in place of a person. For table data, SetAnswers fixes
 * the replies to questions beforehand and DataExchangeContextOf gathers what the forms need from
 * the session. AddDataExchangeCommands registers the four handlers.
 */
#include "access/ProcessLauncher.h"
#include "app/ctl/ConsoleInteraction.h"
#include "app/ctl/CtlAnswers.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "interchange/DataExport.h"
#include "interchange/DataImport.h"
#include "interchange/telepunch/Telepunch.h"
#include "shell/Folders.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"
#include "store/Caches.h"

#include <QFileInfo>

#include <optional>

namespace horvik::ctl {

// Accepts any case, so "ALL" works like "all".
FourAnswer AnswerOption(const QString& text) {
    const QString t = text.toLower();
    if (t == QStringLiteral("yes")) return FourAnswer::Yes;
    if (t == QStringLiteral("no")) return FourAnswer::No;
    if (t == QStringLiteral("cancel")) return FourAnswer::Cancel;
    if (t == QStringLiteral("all")) return FourAnswer::All;
    throw UsageError{QStringLiteral("--answer takes yes, no, cancel or all")};
}

// Sets two kinds of reply: the four-way one, which stays unset without --answer, and the Yes/No
// one, which then becomes No. With All the Yes/No questions get Yes, with Cancel they get No.
void SetAnswers(CtlContext& ctx, std::optional<FourAnswer> answer) {
    ctx.interaction->SetFourAnswer(answer);
    ctx.interaction->SetAnswer(answer ? std::optional<bool>(*answer == FourAnswer::Yes || *answer == FourAnswer::All)
                                      : std::optional<bool>(false));
}

// The folder and date are taken at the time of the call, and the date is that of the session's
// clock, so --now applies to it.
DataExchangeContext DataExchangeContextOf(CtlContext& ctx, Session& session) {
    return DataExchangeContext{session.Data(),
                               session.Location(),
                               session.Copies(),
                               *ctx.interaction,
                               ctx.progress,
                               session.TheFolders().Export(),
                               session.TheClock().NowLocal().Date()};
}

namespace {

// Collects all options before acting, so an error in a later one stops the command before the
// right is checked or any file is written. The two delete switches are off unless given.
int ExportData(CtlContext& ctx) {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString employee;
    QString path;
    std::optional<FourAnswer> answer;
    bool dbase = false;
    bool compress = false;
    bool delTime = false;
    bool delLog = false;
    // ReadOptions has already refused unknown names, so the callback needs no final else. An
    // option given twice keeps its last value.
    ReadOptions(ctx.args, 0,
                {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("employee"), QStringLiteral("path"),
                 QStringLiteral("answer")},
                {QStringLiteral("dbase"), QStringLiteral("compress"), QStringLiteral("delete-time"),
                 QStringLiteral("delete-log")},
                QStringLiteral("unexpected argument for export-data: "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("from")) from = DateOption(value, option);
                    if (name == QStringLiteral("to")) to = DateOption(value, option);
                    if (name == QStringLiteral("employee")) employee = value;
                    if (name == QStringLiteral("path")) path = value;
                    if (name == QStringLiteral("answer")) answer = AnswerOption(value);
                    if (name == QStringLiteral("dbase")) dbase = true;
                    if (name == QStringLiteral("compress")) compress = true;
                    if (name == QStringLiteral("delete-time")) delTime = true;
                    if (name == QStringLiteral("delete-log")) delLog = true;
                });
    if (!from || !to) throw UsageError{QStringLiteral("export-data needs --from and --to")};
    // Equal dates pass, so --from 2026-12-01 --to 2026-12-01 asks for a single day.
    if (*to < *from) throw UsageError{QStringLiteral("--to lies before --from")};
    RequireRight(ctx, "cmBackupData");
    // Set before the form exists, so that its questions find the replies ready.
    SetAnswers(ctx, answer);
    Session& session = ctx.Open();
    TExpForm form(DataExchangeContextOf(ctx, session), *from, *to);
    // Without --employee the link is empty, which leaves the export open to all employees. An
    // unknown ID throws here, before anything is exported.
    form.SetEmpLookup(EmployeeLink(session.Data(), employee));
    form.SetExpType(dbase ? TableFileType::DBase : TableFileType::Native);
    if (!path.isEmpty()) form.SetFileEdit(path);
    form.SetCompress(compress);
    if (!path.isEmpty()) form.SetFileEdit(path);
    form.SetDelTime(delTime);
    form.SetDelLog(delLog);
    // A refused start and an export aborted on the way both give exit 1, and then no file names
    // are printed.
    if (!form.BitBtn1Click() || form.ExportAborted()) return 1;
    for (const QString& f : form.FilesWritten()) ctx.out << f << Qt::endl;
    return 0;
}

int ImportData(CtlContext& ctx) {
    QString file;
    std::optional<FourAnswer> answer;
    // The file has to be the first argument; an option in its place counts as a missing file.
    if (!ctx.args.isEmpty() && !ctx.args.front().startsWith(QStringLiteral("--"))) file = ctx.args.front();
    if (file.isEmpty()) throw UsageError{QStringLiteral("import-data needs a FILE")};
    // Starts behind the file name. With --answer as the sole option, the callback need not look at
    // the name.
    ReadOptions(ctx.args, 1, {QStringLiteral("answer")}, {}, QStringLiteral("unexpected argument for import-data: "),
                [&](const QString&, const QString&, const QString& value) { answer = AnswerOption(value); });
    // Lower case makes Times.HVT and Times.hvt the same type. The suffix also picks the table file
    // type for the form below, so a new type needs a change in both places.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QStringLiteral("hvt") && suffix != QStringLiteral("dbf")) {
        throw UsageError{QStringLiteral("import-data reads a .hvt or a .dbf file")};
    }
    RequireRight(ctx, "cmImportData");
    SetAnswers(ctx, answer);
    Session& session = ctx.Open();
    TImpForm form(DataExchangeContextOf(ctx, session));
    form.SetRadioGroup1(suffix == QStringLiteral("hvt") ? TableFileType::Native : TableFileType::DBase);
    form.Import(QFileInfo(file).absoluteFilePath());
    // The closing message serves as the sign of success: an empty one gives exit 1.
    return form.ClosingMessage().isEmpty() ? 1 : 0;
}

int TelepunchExport(CtlContext& ctx) {
    // With both option lists empty, any argument is a usage error and the callback is never
    // reached.
    ReadOptions(ctx.args, 0, {}, {}, QStringLiteral("unexpected argument for telepunch-export: "),
                [](const QString&, const QString&, const QString&) {});
    RequireRight(ctx, "cmExportTele");
    Session& session = ctx.Open();
    telepunch::TeleOutClick(session.Data(), *ctx.interaction,
                            telepunch::ExchangeFolder(session.Location().Configuration()));
    return 0;
}

int TelepunchImport(CtlContext& ctx) {
    ReadOptions(ctx.args, 0, {}, {}, QStringLiteral("unexpected argument for telepunch-import: "),
                [](const QString&, const QString&, const QString&) {});
    RequireRight(ctx, "cmImportTele");
    Session& session = ctx.Open();
    const Record& location = session.Location().Configuration();
    // The console, launchers, taskbar and sound are declared before the station that is built with
    // them, so they are destroyed after it.
    PlainConsole console(*ctx.interaction);
    // The punches run as the time clock's own: their event scripts start, nobody logs in or out.
    NoProcessLauncher noLauncher;
    QtProcessLauncher launcher;
    NoTaskbar taskbar;
    NoSound sound;
    TimeClockStation station(session, ReadWorkstationSettings(session.Store(), location),
                             {console, launcher, noLauncher, taskbar, sound, ctx.options.programFolder});
    // A missing file is a failure, while a file that leads to nothing is a normal end. Neither
    // reaches the reload below.
    switch (telepunch::TeleInClick(station.Punches(), telepunch::ExchangeFolder(location))) {
        case telepunch::ImportResult::NotFound:
            return 1;
        case telepunch::ImportResult::Nothing:
            return 0;
        case telepunch::ImportResult::Done:
            break;
    }
    // The import has punched employees in or out, so the session's clocked-in list is read again.
    session.Copies().ReloadClockedInList();
    return 0;
}

}  // namespace

// The entries here keep their order in the help. Each one names its handler, and its database mode
// is Existing because even the exports may write: export-data can delete records.
void AddDataExchangeCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"export-data",
         "export-data --from YYYY-MM-DD --to YYYY-MM-DD [--employee ID] [--dbase] [--compress] [--path PATH] "
         "[--delete-time] [--delete-log] [--answer yes|no|cancel|all]",
         "writes the time records (and, for all employees, the log entries) of the period with the tables they "
         "refer to as table files (.hvt, or dBase with --dbase) into the export folder or PATH, or with --compress "
         "into one ZIP archive (PATH, or \"Export ... thru ....Zip\" there); then deletes the exported time records "
         "and log entries as asked; prints each file left behind, nothing when the period held nothing; every "
         "question takes --answer, else No (needs cmBackupData)",
         ExportData,
         "horvikctl --data DIR --user ADMIN export-data --from 2026-12-01 --to 2026-12-15 --dbase --path out/",
         CtlDatabase::Existing});
    commands.push_back(
        {"import-data", "import-data FILE [--answer yes|no|cancel|all]",
         "reads one table file (.hvt native, .dbf dBase, any case) into the table of its name, asking to add each "
         "new record and showing each changed one on stderr; every question takes --answer, else No; prints the "
         "closing message with the counts (needs cmImportData)",
         ImportData, "horvikctl --data DIR --user ADMIN import-data out/Times.hvt --answer all",
         CtlDatabase::Existing});
    commands.push_back({"telepunch-export", "telepunch-export",
                        "writes HorvikEmps.csv, Jobs.csv and Phases.csv for US Telepunch into the location's TelePath "
                        "(made when missing) and prints \"Export complete.\" (needs cmExportTele)",
                        TelepunchExport, "horvikctl --data DIR --user ADMIN telepunch-export", CtlDatabase::Existing});
    commands.push_back({"telepunch-import", "telepunch-import",
                        "reads badgetrans.csv of the location's TelePath into clock-ins, clock-outs and job changes as "
                        "the time clock punches them, deletes the file when it did something and prints the closing "
                        "message; a missing file: its path and \" not found.\" on stderr, exit 1 (needs cmImportTele)",
                        TelepunchImport, "horvikctl --data DIR --user ADMIN telepunch-import", CtlDatabase::Existing});
}

}  // namespace horvik::ctl
