#pragma once

#include "timeclock/OfflinePunch.h"
#include "timeclock/PunchQueue.h"
#include "timeclock/PunchReplay.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace horvik {

class Caches;
class Clock;

inline constexpr const char* kOfflineStatusText = "Offline: %1 punches waiting";

// "Offline: N punches waiting" while the queue holds waiting punches, else empty.
[[nodiscard]] QString OfflineStatusText(int waiting);

// A time clock that keeps punching while its database is away. Punches go to the workstation's queue
// while the database does not answer, and also while the queue still has waiting punches, so that the
// order of an employee's punches holds; the clock tick sends them back a few at a time once the
// database answers again. The queue's rows stay in the copy of In until they are sent.
class OfflinePunching {
public:
    // online: the time clock's punch context (on the in-memory copies); the queue file is opened here and
    // a file that is not a queue throws HorvikError.
    OfflinePunching(PunchContext& online, Caches& copies, const Clock& clock, const QString& queuePath);
    ~OfflinePunching();
    OfflinePunching(const OfflinePunching&) = delete;
    OfflinePunching& operator=(const OfflinePunching&) = delete;

    [[nodiscard]] PunchQueue& Queue() { return *m_queue; }
    [[nodiscard]] int WaitingCount() const { return m_queue->WaitingCount(); }

    // Whether the database does not answer. The clock tick asks it every second: while the database is
    // away the engine is then asked at most every few seconds (fresh asks it at once, as a punch does).
    [[nodiscard]] bool IsDatabaseAway(bool fresh = false);
    // The answer of the last time the database was asked.
    [[nodiscard]] bool WasAway() const { return m_away; }
    // The context the next punch takes: the queue's while the database is away or punches wait.
    [[nodiscard]] PunchContext& ForPunch();

    // Sends up to limit waiting punches (0: all) when the database answers, then reloads the copy of In
    // and shows the punches still waiting in it. Database errors end the sending and leave the rest.
    std::vector<ReplayOutcome> SendWaiting(int limit, const ReplayOptions& options = {});
    // The copy of In as the database has it, with the waiting punches shown in it.
    void ReloadClockedIn();
    // The employee's row in the clocked-in list comes from the queue.
    [[nodiscard]] bool IsQueued(const QString& employee) const { return m_queue->HasWaiting(employee); }

private:
    void TakeOnlinePorts();

    PunchContext& m_online;
    Caches& m_copies;
    const Clock& m_clock;
    std::unique_ptr<PunchQueue> m_queue;
    std::unique_ptr<PunchContext> m_offline;
    bool m_away = false;
    std::int64_t m_lastProbeMs = 0;
};

}  // namespace horvik
