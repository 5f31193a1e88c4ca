/*
 * Gathers what a payroll export needs from the session in one call. OpenDatabase must have run
 * before, since the data, location and copies are reached through pointers it fills, null until
 * then.
 */
#include "shell/PayrollSetup.h"

#include "shell/Folders.h"
#include "shell/Session.h"

#include <utility>

namespace horvik {

PayrollContext PayrollContextOf(Session& session, Interaction& interaction, Progress& progress,
                                std::function<bool(const QString& path)> openFile) {
    return PayrollContext{session.Data(),
                          session.Location(),
                          session.Copies(),
                          interaction,
                          progress,
                          session.TheFolders().Desktop(),
                          session.TheClock().NowLocal().Date(),
                          std::move(openFile)};
}

}  // namespace horvik
