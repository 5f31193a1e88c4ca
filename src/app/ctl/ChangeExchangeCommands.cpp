#include "app/ctl/CtlAnswers.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "interchange/ChangeExchange.h"
#include "shell/Folders.h"

#include <QFileInfo>

#include <optional>

namespace horvik::ctl {

namespace {

ChangeExchangeContext ChangeContextOf(CtlContext& ctx, Session& session) {
    return ChangeExchangeContext{DataExchangeContextOf(ctx, session), session.TheFolders().Temporary(), {}};
}

// The status window of the console: each line on standard output as it comes.
UpdateStatus ConsoleStatus(CtlContext& ctx, Session& session) {
    Database& db = session.Db();
    UpdateStatus status(db.Formats(), [&db] { return db.CurrentTime(); });
    status.lineAdded = [&ctx](const QString& line) { ctx.out << line << Qt::endl; };
    return status;
}

int ExportChanged(CtlContext& ctx) {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString path;
    std::optional<FourAnswer> answer;
    ReadOptions(ctx.args, 0, {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("path"), QStringLiteral("answer")},
                {}, QStringLiteral("unexpected argument for export-changed: "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("from")) from = DateOption(value, option);
                    if (name == QStringLiteral("to")) to = DateOption(value, option);
                    if (name == QStringLiteral("path")) path = value;
                    if (name == QStringLiteral("answer")) answer = AnswerOption(value);
                });
    if (from && to && *to < *from) throw UsageError{QStringLiteral("--to lies before --from")};
    RequireRight(ctx, "cmExportChanged");
    SetAnswers(ctx, answer);
    Session& session = ctx.Open();
    const QDate today = session.TheClock().NowLocal().Date();
    TExpChgForm form(ChangeContextOf(ctx, session), QDate(today.year(), today.month(), 1));
    // The dates name the archive as the dialog does; --path names it instead.
    form.SetStartDate(from.value_or(form.StartDate()));
    form.SetEndDate(to.value_or(form.EndDate()));
    if (form.EndDate() < form.StartDate()) throw UsageError{QStringLiteral("--to lies before the start date")};
    if (!path.isEmpty()) form.SetFileEdit(QFileInfo(path).absoluteFilePath());
    if (!form.BitBtn1Click() || form.ExportAborted()) return 1;
    return 0;
}

int ImportChangedCommand(CtlContext& ctx) {
    if (ctx.args.size() != 1 || ctx.args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("import-changed needs ARCHIVE")};
    }
    RequireRight(ctx, "cmImportChanged");
    Session& session = ctx.Open();
    UpdateStatus status = ConsoleStatus(ctx, session);
    ImportChanged import(ChangeContextOf(ctx, session));
    return import.Import(QFileInfo(ctx.args.front()).absoluteFilePath(), &status) ? 0 : 1;
}

}  // namespace

void AddChangeExchangeCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"export-changed", "export-changed [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--path ARCHIVE] [--answer yes|no|cancel|all]",
         "writes every record of the exchanged tables changed from --from (default: the location's LastSync, "
         "else the first of the month) through --to (default: today) into one ZIP archive, ARCHIVE or "
         "\"Changed Data FROM thru TO.Zip\" in the export folder, and prints \"Export complete to \" and its path; "
         "prints nothing when nothing changed; an existing archive is replaced only when --answer says yes or "
         "all (else \"Export aborted.\", exit 1) (needs cmExportChanged)",
         ExportChanged, "horvikctl --data DIR --user ADMIN export-changed --from 2026-12-01 --path out/changes.zip",
         CtlDatabase::Existing});
    commands.push_back(
        {"import-changed", "import-changed ARCHIVE",
         "merges a changed-data archive of another location into the database (a record is taken when it is new "
         "or changed later than the copy here; deletions logged there are carried out here), prints the status "
         "lines and sets the location's LastSync; exit 1 after \"Update cancelled\" (needs cmImportChanged)",
         ImportChangedCommand, "horvikctl --data DIR --user ADMIN import-changed out/changes.zip",
         CtlDatabase::Existing});
}

}  // namespace horvik::ctl
