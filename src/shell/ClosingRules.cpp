/*
 * Carries out a close request in a fixed order: toolbar state, exit right, optional clock-out,
 * then the two saves, each with its own error handling.
 */
#include "shell/ClosingRules.h"

#include "core/HorvikError.h"

namespace horvik {

bool CloseProgram(CloseOrigin origin, const WorkstationSettings& settings, Interaction& interaction,
                  ClosingActions& actions) {
    // Comes before the right is checked, so a refused close keeps this state too.
    if (origin == CloseOrigin::TinyToolbar) actions.SaveStayOnTop();
    if (!actions.HasRight(QString::fromLatin1(kExitProgramRight))) {
        interaction.ShowError(QString::fromLatin1(kNoExitRightText));
        return false;
    }
    if (settings.closeClockout) actions.IdleClockOut();
    // Only HorvikError is caught; another exception leaves CloseProgram.
    const auto save = [&interaction](auto&& write) {
        try {
            write();
        } catch (const HorvikError& error) {
            interaction.ShowError(error.Text());
        }
    };
    save([&actions] { actions.SaveViewState(); });
    save([&actions] { actions.SaveMainWindowPlacement(); });
    return true;
}

}  // namespace horvik
