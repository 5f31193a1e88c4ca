#pragma once

#include "core/Interaction.h"
#include "shell/WorkstationSettings.h"

#include <QString>

namespace horvik {

inline constexpr const char* kExitProgramRight = "CMEXITPROGRAM";
inline constexpr const char* kNoExitRightText = "You need a higher security level to exit the program";

// Where the close was asked for: the main window (Exit command, its close button, the tray menu) or
// the tiny toolbar, which keeps its own state first.
enum class CloseOrigin { MainWindow, TinyToolbar };

// What closing the program touches in the other rooms.
class ClosingActions {
public:
    virtual ~ClosingActions() = default;
    [[nodiscard]] virtual bool HasRight(const QString& right) const = 0;
    // Clocks out the employees clocked in at this workstation.
    virtual void IdleClockOut() = 0;
    // "Stayontop.ImageIndex"; must not throw (WriteStayOnTopImage ignores failures).
    virtual void SaveStayOnTop() = 0;
    virtual void SaveViewState() = 0;
    virtual void SaveMainWindowPlacement() = 0;
};

// Decides a close and does what comes before the end. False: the program keeps running (the user
// lacks CMEXITPROGRAM and has been told so). True: the program may end now. A failing clock-out
// propagates, so nobody's time is left open unnoticed; a failing write of the view state or the
// placement is shown and the program still ends.
[[nodiscard]] bool CloseProgram(CloseOrigin origin, const WorkstationSettings& settings, Interaction& interaction,
                                ClosingActions& actions);

}  // namespace horvik
