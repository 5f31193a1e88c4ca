/*
 * Implements the `workstation` subcommand: without arguments it prints the current settings,
 * otherwise it applies NAME=VALUE pairs to a copy read from the store and writes that copy back
 * once.
 */
#include "app/ctl/CtlContext.h"
#include "core/HorvikError.h"
#include "shell/WorkstationSettings.h"


namespace horvik::ctl {

namespace {


int Workstation(CtlContext& ctx) {
    RequireRight(ctx, "cmWS");
    Session& session = ctx.Open();
    Settings& store = session.Store();
    WorkstationSettings settings = ReadWorkstationSettings(store, session.Location().Configuration());
    if (ctx.args.isEmpty()) {
        for (const QString& line : WorkstationSettingLines(settings)) ctx.out << line << Qt::endl;
        return 0;
    }
    // Pairs change only the local copy, so a bad argument throws before the write and none of the
    // earlier pairs is stored.
    for (const QString& a : ctx.args) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // Zero means an empty name, -1 no sign at all. Only the first sign splits: A=b=c gives A
        // and b=c.
        if (eq <= 0) throw UsageError{QStringLiteral("expected NAME=VALUE: ") + a};
        if (!SetWorkstationSetting(settings, a.left(eq), a.mid(eq + 1))) {
            throw UsageError{QStringLiteral("unknown setting or value: ") + a};
        }
    }
    WriteWorkstationSettings(store, settings);
    return 0;
}

}  // namespace

void AddWorkstationCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"workstation", "workstation [NAME=VALUE ...]",
                        "prints this workstation's settings, or writes the ones given (needs cmWS)", Workstation,
                        "horvikctl --data DIR --user ADMIN workstation IdleLogout=5"});
}

}  // namespace horvik::ctl
