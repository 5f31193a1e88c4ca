/*
 * Runs the upkeep commands of horvikctl that make a backup, restore one and pack the database
 * file. Each handler checks its arguments first, then requires its command right, opens the
 * session and passes the database, the backup folder, the interaction and the progress port to a
 * maintenance function. What that function returns becomes the exit code, 0 for done and 1 for not
 * done, while wrong arguments leave as a UsageError.
 */
#include "app/ctl/CtlContext.h"
#include "maintenance/Backup.h"
#include "maintenance/Pack.h"
#include "maintenance/Restore.h"

namespace horvik::ctl {

namespace {

int Backup(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("backup takes no arguments")};
    RequireRight(ctx, "cmBackupAllData");
    Session& s = ctx.Open();
    const std::optional<QString> archive =
        BackupAllData({s.Db(), s.Location(), s.TheFolders().Backup(), *ctx.interaction, ctx.progress});
    // An empty optional becomes exit code 1 with nothing printed, so a script can take the line on
    // standard output as the path whenever the code is 0.
    if (!archive) return 1;
    ctx.out << *archive << Qt::endl;
    return 0;
}

int Restore(CtlContext& ctx) {
    QString archive;
    QString folder;
    bool yes = false;
    // The archive and the options may come in any order. The word after --to is taken as the
    // folder whatever it looks like, and a repeated --to replaces the earlier folder. A second
    // plain word finds archive already filled and ends in the last branch as unexpected.
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args.at(i);
        if (a == QStringLiteral("--to")) {
            if (i + 1 >= ctx.args.size()) throw UsageError{QStringLiteral("--to needs a folder")};
            folder = ctx.args.at(++i);
        } else if (a == QStringLiteral("--yes")) {
            yes = true;
        } else if (archive.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            archive = a;
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    if (archive.isEmpty() || folder.isEmpty()) throw UsageError{QStringLiteral("restore needs ARCHIVE and --to DIR")};
    RequireRight(ctx, "cmRestorefromBackup");
    Session& s = ctx.Open();
    // The question is answered by --yes or on standard input; No at its end.
    ctx.interaction->AnswerFromInput(yes);
    // Logged in means --user: the log-in sets the user of the database's writes.
    const bool loggedIn = !s.Db().Context().userLink.isEmpty();
    // The callback lets the restore drop the context's session when it needs the database
    // released. After that s may refer to a destroyed session, so nothing below the
    // RestoreFromBackup call may use it.
    const RestorePorts ports{s.Db(),       s.TheFolders().Backup(),        loggedIn, *ctx.interaction,
                             ctx.progress, [&ctx] { ctx.session.reset(); }};
    return RestoreFromBackup(ports, archive, folder) == RestoreOutcome::Restored ? 0 : 1;
}

int Pack(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("pack takes no arguments")};
    RequireRight(ctx, "cmPackFiles");
    Session& s = ctx.Open();
    return PackFiles({s.Db(), s.TheFolders().Backup(), *ctx.interaction, ctx.progress}) ? 0 : 1;
}

}  // namespace

void AddMaintenanceCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"backup", "backup",
                        "makes a full backup archive in the backup folder and prints its path (needs cmBackupAllData)",
                        Backup, "horvikctl --data DIR --user ADMIN backup"});
    commands.push_back({"restore", "restore ARCHIVE --to DIR [--yes]",
                        "as the --user (needs cmRestorefromBackup): backs up the database, then replaces the archive's "
                        "tables in the database of DIR (asks, and reads y/yes/n/no from standard input unless --yes "
                        "answers)",
                        Restore, "horvikctl --data DIR --user ADMIN restore ARCHIVE --to DIR --yes"});
    commands.push_back({"pack", "pack",
                        "backs up, then rebuilds the indexes and packs the database file (needs cmPackFiles)", Pack,
                        "horvikctl --data DIR --user ADMIN pack"});
}

}  // namespace horvik::ctl
