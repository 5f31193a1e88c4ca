/*
 * Joins the periodic clock tick to a running time clock: the actions reach into the station's
 * session, memory copies, punches and list, or pass through a hook that may be unset. Employees
 * are looked up in the memory copies and handed on as small TickEmployee values. A scan goes from
 * RunScanAction through ScanPorts, which takes the station's current punch context, and its
 * outcome ends in the scanned hook. The station is held by reference and the clock setter by plain
 * pointer, so both must outlive this object.
 */
#include "shell/StationTick.h"

#include "shell/TimeClockStation.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

namespace horvik {

namespace {

constexpr int kQueuedPunchesPerTick = 20;

TickEmployee TickEmployeeOf(const Record& per) {
    return {per.Text(Per::Link), per.Bool(Per::ORScanDlg), per.Bool(Per::ScanDlg)};
}

}  // namespace

StationTickActions::StationTickActions(TimeClockStation& station, ClockSetter* clockSetter, TickHooks hooks)
    : m_station(station), m_clockSetter(clockSetter), m_hooks(std::move(hooks)) {}

void StationTickActions::ShowDateTime(const QString& dateText, const QString& timeText) {
    if (m_hooks.showDateTime) m_hooks.showDateTime(dateText, timeText);
}

bool StationTickActions::IsConnected() const {
    // While punches are queued the tick leaves a database that does not answer alone.
    OfflinePunching* offline = m_station.Offline();
    return m_station.TheSession().IsOpen() && (offline == nullptr || !offline->IsDatabaseAway());
}

bool StationTickActions::PunchesWhileAway() const { return m_station.Offline() != nullptr; }

void StationTickActions::SendQueuedPunches() {
    OfflinePunching* offline = m_station.Offline();
    if (offline == nullptr || offline->WaitingCount() == 0) return;
    const std::vector<ReplayOutcome> sent = offline->SendWaiting(kQueuedPunchesPerTick);
    // The second argument is read after SendWaiting, so the hook gets the count left over and not
    // the one tested above.
    if (!sent.empty() && m_hooks.queueSent) m_hooks.queueSent(sent, offline->WaitingCount());
}

std::int64_t StationTickActions::LastClockCheckMs() const { return m_station.TheSession().Db().LastClockCheckMs(); }

// Called for the check itself: the time it returns is dropped, and a null m_clockSetter is passed
// on as it is.
void StationTickActions::ClockCheck() { (void)m_station.TheSession().Db().CheckedCurrentTime(m_clockSetter); }

void StationTickActions::IdleClockOut() {
    if (m_hooks.idleClockOut) m_hooks.idleClockOut();
}

void StationTickActions::IdleShutDown() {
    if (m_hooks.endProgram) m_hooks.endProgram();
}

void StationTickActions::IdleLogOut() {
    if (m_station.User().IsLoggedIn() && m_hooks.logOut) m_hooks.logOut();
}

bool StationTickActions::IsClockedIn(const QString& employeeLink) const {
    bool found = false;
    // Returning false ends the walk. It has to stop at the match, because found is overwritten for
    // each row and a later row would reset it to false.
    m_station.TheSession().Copies().InMem().ForEach(QString(), [&](const Record& row) {
        found = row.Text(In::Emp) == employeeLink;
        return !found;
    });
    return found;
}

std::optional<TickEmployee> StationTickActions::FindEmployee(const QString& link) const {
    const Record* per = m_station.TheSession().Copies().PerMem().FindByKey(link);
    if (per == nullptr) return std::nullopt;
    return TickEmployeeOf(*per);
}

std::optional<TickEmployee> StationTickActions::FindActiveByScanId(const QString& code) const {
    const Record* per = ActiveWithScanId(m_station.TheSession().Copies().PerMem(), code);
    if (per == nullptr) return std::nullopt;
    return TickEmployeeOf(*per);
}

ScanActionPorts StationTickActions::ScanPorts() {
    ScanActionPorts ports{m_station.PunchesNow()};
    ports.logIn = m_hooks.logIn;
    ports.logOut = m_hooks.logOut;
    // The clock is chosen when the punch asks for the time, not when the ports are built. The
    // lambda holds this, so the ports must not outlive the actions object.
    ports.now = [this] {
        // While the database is away the punch keeps the workstation's clock.
        if (m_station.Offline() != nullptr && m_station.Offline()->WasAway()) return m_station.TheSession().TheClock().NowLocal();
        return m_station.TheSession().Db().CheckedCurrentTime(m_clockSetter);
    };
    return ports;
}

void StationTickActions::RunScanAction(const QString& employeeLink, bool showWindow) {
    // The horvik:: prefix is needed: inside this member the bare name would find the member itself
    // and not the free function.
    const ScanOutcome outcome = horvik::RunScanAction(ScanPorts(), employeeLink, showWindow);
    if (m_hooks.scanned) m_hooks.scanned(outcome);
}

void StationTickActions::RefreshCaches() { m_station.TheSession().Copies().RefreshCaches(); }

void StationTickActions::ReloadCaches() { m_station.TheSession().Copies().ReloadCaches(); }

void StationTickActions::RunAutomaticTasks() {
    if (m_hooks.runAutomaticTasks) m_hooks.runAutomaticTasks();
}

void StationTickActions::ForgetEndedAlarms() {
    if (m_hooks.forgetEndedAlarms) m_hooks.forgetEndedAlarms();
}

// Counts the lines of the list as it was last filled, whereas IsClockedIn searches the copy of In.
int StationTickActions::ClockedInCount() const { return m_station.List().LineCount(); }

void StationTickActions::ShowTrayHint(const QString& hint, int picture) {
    if (m_hooks.showTrayHint) m_hooks.showTrayHint(hint, picture);
}

bool StationTickActions::IsEngineError(const std::exception&) const { return false; }

void StationTickActions::EndAfterFatalError() {
    if (m_hooks.endProgram) m_hooks.endProgram();
}

}  // namespace horvik
