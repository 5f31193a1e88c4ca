/*
 * Runs the convert-legacy subcommand: it checks the single folder argument and the user's right,
 * opens the database, and hands ConvertLegacyData the ports it works through. The result becomes
 * the exit code. AddConversionCommands puts the command into the table that Commands() builds.
 */
#include "access/Passwords.h"
#include "app/ctl/CtlContext.h"
#include "interchange/legacy/LegacyConversion.h"
#include "maintenance/Backup.h"

#include <QFileInfo>

namespace horvik::ctl {

namespace {

int ConvertLegacy(CtlContext& ctx) {
    // An argument that starts with two dashes is taken for a stray option, not a folder.
    if (ctx.args.size() != 1 || ctx.args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{QStringLiteral("convert-legacy needs FOLDER")};
    }
    RequireRight(ctx, "cmImportfromHorvik");
    // A mistyped folder would back up the database and then find nothing to convert.
    if (!QFileInfo(ctx.args.front()).isDir()) {
        ctx.interaction->ShowError(QStringLiteral("No folder ") + ctx.args.front());
        return 1;
    }
    Session& s = ctx.Open();
    const LegacyConversionPorts ports{
        s.Data(),
        s.Location(),
        *ctx.interaction,
        ctx.progress,
        ReadPasswordSettings(s.Store()),
        [&] {
            // The backup is passed as a callback and reduced to success or failure. It captures
            // locals by reference, so it must not outlive this call.
            return BackupAllData({s.Db(), s.Location(), s.TheFolders().Backup(), *ctx.interaction, ctx.progress})
                .has_value();
        },
        {},
        {}};
    const LegacyConversionResult result = ConvertLegacyData(ports, ctx.args.front());
    // Exit 0 needs both a conversion and no failure.
    return result.converted && !result.failure ? 0 : 1;
}

}  // namespace

void AddConversionCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"convert-legacy", "convert-legacy FOLDER",
                        "as the --user (needs cmImportfromHorvik): backs up the database, then adds or updates the "
                        "records of the old-version table files (.str and .dat) in FOLDER and prints the closing "
                        "lines; exit 1 when FOLDER is no folder (nothing is backed up), the backup fails or an old file "
                        "cannot be read",
                        ConvertLegacy, "horvikctl --data DIR --user ADMIN convert-legacy /old/horvik4"});
}

}  // namespace horvik::ctl
