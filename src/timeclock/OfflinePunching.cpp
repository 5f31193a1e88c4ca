#include "timeclock/OfflinePunching.h"

#include "core/Clock.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"

namespace horvik {

namespace {

// While the database is away it is asked again at most this often, so that a tick or a punch never
// waits on it twice in a row.
constexpr std::int64_t kProbeMs = 5'000;
constexpr std::int64_t kHourMs = 3'600'000;

}  // namespace

QString OfflineStatusText(int waiting) {
    return waiting > 0 ? QString::fromLatin1(kOfflineStatusText).arg(waiting) : QString();
}

OfflinePunching::OfflinePunching(PunchContext& online, Caches& copies, const Clock& clock, const QString& queuePath)
    : m_online(online), m_copies(copies), m_clock(clock), m_queue(std::make_unique<PunchQueue>(queuePath)) {
    m_offline = std::make_unique<PunchContext>(online.Data(), online.Location(), online.Ui(), PunchPorts());
}

void OfflinePunching::TakeOnlinePorts() {
    // The time clock's ports as they are now (a console or a window may have hooked its dialogs since).
    PunchPorts ports = m_online.Ports();
    const Clock* c = &m_clock;
    ports.now = [c] { return c->NowLocal(); };
    // The mail is in the database; its question waits for the next punch that reaches it.
    ports.unreadMail = [](const QString&) { return 0; };
    Database& db = m_online.Data().Db();
    ports.divert = QueueDiversion(*m_offline, {*m_queue, m_copies.InMem(), db.Context().workstation, [&db, c] {
                                                   return db.LastClockCheckMs() > 0 &&
                                                          c->MonotonicMs() - db.LastClockCheckMs() <= kHourMs;
                                               }});
    m_offline->Ports() = std::move(ports);
    m_offline->alwaysIn = m_online.alwaysIn;
    m_offline->lastPauseType = m_online.lastPauseType;
}

OfflinePunching::~OfflinePunching() = default;

bool OfflinePunching::IsDatabaseAway(bool fresh) {
    const std::int64_t now = m_clock.MonotonicMs();
    // A clock that stands still (a fixed "now") asks every time.
    if (!fresh && m_away && now != m_lastProbeMs && now - m_lastProbeMs < kProbeMs) return true;
    m_lastProbeMs = now;
    m_away = !m_online.Data().Db().IsReachable();
    return m_away;
}

PunchContext& OfflinePunching::ForPunch() {
    if (!IsDatabaseAway(true) && m_queue->WaitingCount() == 0) return m_online;
    TakeOnlinePorts();
    return *m_offline;
}

std::vector<ReplayOutcome> OfflinePunching::SendWaiting(int limit, const ReplayOptions& options) {
    std::vector<ReplayOutcome> outcomes;
    if (m_queue->WaitingCount() == 0 || IsDatabaseAway(true)) return outcomes;
    ReplayOptions step = options;
    step.limit = limit;
    try {
        outcomes = ReplayQueue(m_online, *m_queue, step);
    } catch (const HorvikError&) {
        // Gone again: what was not sent waits for the next try.
        m_away = !m_online.Data().Db().IsReachable();
    }
    if (!outcomes.empty() && !m_away) ReloadClockedIn();
    return outcomes;
}

void OfflinePunching::ReloadClockedIn() {
    if (!IsDatabaseAway()) m_copies.ReloadClockedInList();
    MemTable& in = m_copies.InMem();
    std::vector<Value> stale;
    in.ForEach(QString(), [&stale](const Record& r) {
        if (IsQueuedRow(r)) stale.push_back(r.Get(In::Link));
        return true;
    });
    for (const Value& key : stale) (void)in.Delete(key);
    for (const QueuedPunch& entry : m_queue->Entries(true)) MirrorQueuedPunch(in, entry);
}

}  // namespace horvik
