#include "app/ctl/CtlContext.h"
#include "maintenance/Backup.h"
#include "maintenance/Pack.h"
#include "maintenance/Restore.h"

namespace horvik::ctl {

namespace {

int Backup(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("backup takes no arguments")};
    Session& s = ctx.Open();
    const std::optional<QString> archive =
        BackupAllData({s.Db(), s.Location(), s.TheFolders().Backup(), *ctx.interaction, ctx.progress});
    if (!archive) return 1;
    ctx.out << *archive << Qt::endl;
    return 0;
}

int Restore(CtlContext& ctx) {
    QString archive;
    QString folder;
    bool yes = false;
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
    Session& s = ctx.Open();
    // The question's default is No: only --yes restores.
    ctx.interaction->SetAnswer(yes);
    // Logged in means --user: the log-in sets the user of the database's writes.
    const bool loggedIn = !s.Db().Context().userLink.isEmpty();
    const RestorePorts ports{s.Db(),       s.TheFolders().Backup(),        loggedIn, *ctx.interaction,
                             ctx.progress, [&ctx] { ctx.session.reset(); }};
    return RestoreFromBackup(ports, archive, folder) == RestoreOutcome::Restored ? 0 : 1;
}

int Pack(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("pack takes no arguments")};
    Session& s = ctx.Open();
    return PackFiles({s.Db(), s.TheFolders().Backup(), *ctx.interaction, ctx.progress}) ? 0 : 1;
}

}  // namespace

void AddMaintenanceCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"backup", "backup", "makes a full backup archive in the backup folder and prints its path", Backup});
    commands.push_back({"restore", "restore ARCHIVE --to DIR [--yes]",
                        "as the --user: backs up the database, then replaces the archive's tables in the database of "
                        "DIR (asks; --yes answers)",
                        Restore});
    commands.push_back({"pack", "pack", "backs up, then rebuilds the indexes and packs the database file", Pack});
}

}  // namespace horvik::ctl
