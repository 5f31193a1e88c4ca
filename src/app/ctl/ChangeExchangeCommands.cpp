/*
 * Exchanges changed records in three ways: export to an archive, import from one, and a two-way
 * update with a server. Each command reads its arguments before it asks for the user's right, then
 * opens the session and hands a context to the form or importer that does the work. Options are
 * collected as optionals, so one left out keeps the form's own default. Import and remote update
 * report through ConsoleStatus. A result of false from the work becomes exit code 1.
 */
#include "app/ctl/CtlAnswers.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "access/Passwords.h"
#include "core/Clock.h"
#include "interchange/ChangeExchange.h"
#include "interchange/ChangeExchangeRemote.h"
#include "shell/Folders.h"

#include <QFileInfo>

#include <optional>

namespace horvik::ctl {

namespace {

// Adds the session's temporary folder to the general exchange context; the last member is left at
// its empty value.
ChangeExchangeContext ChangeContextOf(CtlContext& ctx, Session& session) {
    return ChangeExchangeContext{DataExchangeContextOf(ctx, session), session.TheFolders().Temporary(), {}};
}

// The status window of the console: each line on standard output as it comes.
UpdateStatus ConsoleStatus(CtlContext& ctx, Session& session) {
    // The two lambdas keep references to the session's database and to ctx, so the returned status
    // must not outlive either of them.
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
    // Catches two given dates in the wrong order before any right is asked for or session opened.
    // The same day twice is a valid range of one day.
    if (from && to && *to < *from) throw UsageError{QStringLiteral("--to lies before --from")};
    RequireRight(ctx, "cmExportChanged");
    // Has to come before the form runs, because its question about an existing archive is answered
    // from here.
    SetAnswers(ctx, answer);
    Session& session = ctx.Open();
    const QDate today = session.TheClock().NowLocal().Date();
    // The second argument is the start date to fall back on: a run on 2026-12-17 passes
    // 2026-12-01. The day comes from the session's clock, so a fixed clock moves it too.
    TExpChgForm form(ChangeContextOf(ctx, session), QDate(today.year(), today.month(), 1));
    // The dates name the archive as the dialog does; --path names it instead.
    form.SetStartDate(from.value_or(form.StartDate()));
    form.SetEndDate(to.value_or(form.EndDate()));
    // A second check is needed because one given date may clash with a default. With --to
    // 2026-11-30 alone and a default start of 2026-12-01, the first check has nothing to compare
    // and this one throws.
    if (form.EndDate() < form.StartDate()) throw UsageError{QStringLiteral("--to lies before the start date")};
    // Set after the dates, since these name the archive themselves. A relative path is resolved
    // against the current directory.
    if (!path.isEmpty()) form.SetFileEdit(QFileInfo(path).absoluteFilePath());
    // Both tests are needed: the click can return true for an export that was aborted, and either
    // case gives exit code 1.
    if (!form.BitBtn1Click() || form.ExportAborted()) return 1;
    return 0;
}

int ImportChangedCommand(CtlContext& ctx) {
    // A word starting with two dashes is taken for a mistyped option, not for a file. An archive
    // with such a name can still be given as ./--name.
    if (ctx.args.size() != 1 || ctx.args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("import-changed needs ARCHIVE")};
    }
    RequireRight(ctx, "cmImportChanged");
    Session& session = ctx.Open();
    UpdateStatus status = ConsoleStatus(ctx, session);
    ImportChanged import(ChangeContextOf(ctx, session));
    return import.Import(QFileInfo(ctx.args.front()).absoluteFilePath(), &status) ? 0 : 1;
}

// Takes the whole words in any case, so "YES" passes; the short "y" that the console's questions
// accept is refused here.
bool YesNoOption(const QString& value, const QString& option) {
    if (value.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0) return true;
    if (value.compare(QStringLiteral("no"), Qt::CaseInsensitive) == 0) return false;
    throw UsageError{option + QStringLiteral(" takes yes or no")};
}

int UpdateRemote(CtlContext& ctx) {
    std::optional<int> location;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<bool> syncTime;
    ReadOptions(ctx.args, 0,
                {QStringLiteral("location"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("sync-time")}, {},
                QStringLiteral("unexpected argument for update-remote: "),
                [&](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("location")) {
                        bool ok = false;
                        location = value.toInt(&ok);
                        // On text that is no number toInt gives 0, which lies within the range, so
                        // ok must be tested as well. "70000" does convert, but is refused as above
                        // 65535.
                        if (!ok || *location < 0 || *location > 65535)
                            throw UsageError{QStringLiteral("--location takes a location number")};
                    }
                    if (name == QStringLiteral("from")) from = DateOption(value, option);
                    if (name == QStringLiteral("to")) to = DateOption(value, option);
                    if (name == QStringLiteral("sync-time")) syncTime = YesNoOption(value, option);
                });
    RequireRight(ctx, "cmUpdParent");
    Session& session = ctx.Open();
    // A run on a fixed clock (--now) is a simulation: it never sets this computer's clock.
    SystemClockSetter systemClock;
    // The context receives the address of systemClock, which is therefore declared before the form
    // and outlives it. With a fixed clock it gets a null pointer instead.
    RemoteUpdateContext context{ChangeContextOf(ctx, session), ConnectServer,
                                ctx.options.fixedLocalNow ? nullptr : &systemClock,
                                ReadPasswordSettings(session.Store()).scrambleKey};
    // The context is moved into the form and must not be used after this line.
    TUpdDatForm form(std::move(context));
    if (location) form.SetMasterLocation(*location);
    if (from) form.SetStartDate(*from);
    if (to) form.SetEndDate(*to);
    // Compares the dates after the given ones have replaced the defaults, so a single --from or
    // --to is also checked against the default of the other.
    if (form.EndDate() < form.StartDate()) throw UsageError{QStringLiteral("--to lies before the start date")};
    if (syncTime) form.SetSyncTime(*syncTime);
    UpdateStatus status = ConsoleStatus(ctx, session);
    return form.BitBtn1Click(status) ? 0 : 1;
}

}  // namespace

// The three commands ask for an existing database, unlike init, which may create one. The help
// texts repeat defaults that the handlers and forms set, such as the first of the month in
// ExportChanged, so a change there has to be made here too.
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
    commands.push_back(
        {"update-remote", "update-remote [--location ID] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--sync-time yes|no]",
         "connects to the server of the location (default: the MasterLocation; its ServerName NAME@HOST[:PORT], "
         "database ServerAlias, log-in ServerLoginID and ServerLoginPwd) and merges the records changed from --from "
         "(default: LastSync, else 14 days ago) through --to (default: today) both ways, deletions included; prints "
         "the status lines; --sync-time (default: the location's Sync Clock) sets this computer's clock to the "
         "server's when they differ by more than 20 seconds, never on a run with --now; exit 1 after \"Update "
         "cancelled\" (needs cmUpdParent)",
         UpdateRemote, "horvikctl --data DIR --user ADMIN update-remote --location 2 --sync-time no",
         CtlDatabase::Existing});
}

}  // namespace horvik::ctl
