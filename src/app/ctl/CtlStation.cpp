/*
 * Builds the time clock station of one run from its session, settings and console, and logs in the
 * --user employee if one is given.
 */
#include "app/ctl/CtlStation.h"

#include "store/schema/PerTable.h"

namespace horvik::ctl {

// Members are initialised in the order the header declares them, so m_station must stay below the
// members it is built from.
CtlStation::CtlStation(CtlContext& ctx, Interaction* person, bool queuePunches)
    : m_session(ctx.Open()),
      m_settings(ReadWorkstationSettings(m_session.Store(), m_session.Location().Configuration())),
      m_console(*ctx.interaction),
      m_station(m_session, m_settings,
                {person != nullptr ? *person : m_console, m_launcher, m_noLauncher, m_taskbar, m_sound,
                 ctx.options.programFolder, {}, {}, {}, {}, queuePunches}) {
    if (!ctx.userId.isEmpty()) {
        // The run has checked the user's password when it opened the database.
        if (std::optional<Record> e = m_station.EmployeeWithId(ctx.userId)) m_station.User().LogIn(e->Text(Per::Link));
    }
}

}  // namespace horvik::ctl
