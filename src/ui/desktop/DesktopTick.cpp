/*
 * Carries out what a clock tick asks for, by passing each request on to the time clock station or
 * to the window's callbacks. Session, database and employee lookups go through the station, while
 * display, log-out, task and program-end requests go through the view. A view callback may be left
 * unset, and its request then does nothing. A scanned badge is first resolved to an employee,
 * whose link then decides between clocking in and clocking out.
 */
#include "ui/desktop/DesktopTick.h"

#include "shell/TimeClockStation.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

namespace horvik::ui {

namespace {

// The values are matched by position, and the two flags are both booleans, so swapping them would
// still compile.
TickEmployee TickEmployeeOf(const Record& per) {
    return {per.Text(Per::Link), per.Bool(Per::ORScanDlg), per.Bool(Per::ScanDlg)};
}

}  // namespace

DesktopTickActions::DesktopTickActions(TimeClockStation& station, ClockSetter& clockSetter, TickView view)
    : m_station(station), m_clockSetter(clockSetter), m_view(std::move(view)) {}

void DesktopTickActions::ShowDateTime(const QString& dateText, const QString& timeText) {
    if (m_view.showDateTime) m_view.showDateTime(dateText, timeText);
}

bool DesktopTickActions::IsConnected() const { return m_station.TheSession().IsOpen(); }

std::int64_t DesktopTickActions::LastClockCheckMs() const { return m_station.TheSession().Db().LastClockCheckMs(); }

// The returned time is dropped because the call is made for the check itself, which is handed the
// clock setter.
void DesktopTickActions::ClockCheck() { (void)m_station.TheSession().Db().CheckedCurrentTime(&m_clockSetter); }

void DesktopTickActions::IdleClockOut() {
    if (m_view.idleClockOut) m_view.idleClockOut();
}

void DesktopTickActions::IdleShutDown() {
    if (m_view.endProgram) m_view.endProgram();
}

void DesktopTickActions::IdleLogOut() {
    // With nobody logged in, an idle period does not reach the log-out callback.
    if (m_station.User().IsLoggedIn() && m_view.logOut) m_view.logOut();
}

bool DesktopTickActions::IsClockedIn(const QString& employeeLink) const {
    bool found = false;
    m_station.TheSession().Copies().InMem().ForEach(QString(), [&](const Record& row) {
        // Each row overwrites the result, so the walk has to stop at the match; a later row would
        // set it back to false.
        found = row.Text(In::Emp) == employeeLink;
        return !found;
    });
    return found;
}

std::optional<TickEmployee> DesktopTickActions::FindEmployee(const QString& link) const {
    const Record* per = m_station.TheSession().Copies().PerMem().FindByKey(link);
    if (per == nullptr) return std::nullopt;
    return TickEmployeeOf(*per);
}

std::optional<TickEmployee> DesktopTickActions::FindActiveByScanId(const QString& code) const {
    std::optional<TickEmployee> found;
    m_station.TheSession().Copies().PerMem().ForEach(QString(), [&](const Record& per) {
        // An inactive employee with the same code is passed over, and the first active match ends
        // the walk.
        if (per.Bool(Per::Active) && per.Text(Per::ScanID) == code) found = TickEmployeeOf(per);
        return !found;
    });
    return found;
}

void DesktopTickActions::RunScanAction(const QString& employeeLink, bool) {
    PunchContext& punches = m_station.Punches();
    // Clocking out goes through the punch dialog, while clocking in is done directly.
    if (IsClockedIn(employeeLink)) {
        (void)RunPunchDialog(punches, employeeLink, PunchAction::ClockOut);
    } else {
        (void)ClockIn(punches, employeeLink);
    }
}

void DesktopTickActions::RefreshCaches() { m_station.TheSession().Copies().RefreshCaches(); }

void DesktopTickActions::ReloadCaches() { m_station.TheSession().Copies().ReloadCaches(); }

void DesktopTickActions::RunAutomaticTasks() {
    if (m_view.runAutomaticTasks) m_view.runAutomaticTasks();
}

void DesktopTickActions::ForgetEndedAlarms() {
    if (m_view.forgetEndedAlarms) m_view.forgetEndedAlarms();
}

int DesktopTickActions::ClockedInCount() const { return m_station.List().LineCount(); }

void DesktopTickActions::ShowTrayHint(const QString& hint, int picture) {
    if (m_view.showTrayHint) m_view.showTrayHint(hint, picture);
}

bool DesktopTickActions::IsEngineError(const std::exception&) const { return false; }

void DesktopTickActions::EndAfterFatalError() {
    if (m_view.endProgram) m_view.endProgram();
}

}  // namespace horvik::ui
