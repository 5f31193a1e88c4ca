#pragma once

#include "access/ProcessLauncher.h"
#include "app/ctl/ConsoleInteraction.h"
#include "app/ctl/CtlContext.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"

namespace horvik::ctl {

// This workstation's time clock for one run: the same station the desktop program builds, as the
// current user of --user, with the person at the console (or the door given) answering it.
class CtlStation {
public:
    explicit CtlStation(CtlContext& ctx) : CtlStation(ctx, nullptr) {}
    // person: the door the punches talk to; null for the run's console. A station that keeps running
    // (serial-listen) queues its punches while the database is away.
    CtlStation(CtlContext& ctx, Interaction* person, bool queuePunches = false);

    [[nodiscard]] PunchContext& Punches() { return m_station.Punches(); }
    [[nodiscard]] const WorkstationSettings& Settings() const { return m_settings; }
    [[nodiscard]] CurrentUser& User() { return m_station.User(); }
    [[nodiscard]] Session& TheSession() { return m_session; }
    [[nodiscard]] TimeClockStation& Station() { return m_station; }

private:
    Session& m_session;
    WorkstationSettings m_settings;
    PlainConsole m_console;
    QtProcessLauncher m_launcher;
    NoProcessLauncher m_noLauncher;
    NoTaskbar m_taskbar;
    NoSound m_sound;
    TimeClockStation m_station;
};

}  // namespace horvik::ctl
