#pragma once

#include "core/DateTime.h"
#include "timeclock/Punch.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace horvik {

// A punch made while the database was away, with every answer its dialog gave. It holds no password
// and no hash: the identification was done at the time clock and is not repeated.
struct QueuedPunch {
    enum class State : int { Waiting = 0, Refused = 1 };

    QString id;  // 128 random bits as 32 hex digits
    std::int64_t sequence = 0;  // order of appending, for punches of the same moment
    QString workstation;
    DateTime punchTime;  // T: the time the punch stands for (typed, or the workstation's clock)
    DateTime startTime;  // T0: when the punch began
    // The workstation's clock was checked against the database's within the hour before the punch.
    bool clockChecked = false;
    QString employee;
    PunchAction action = PunchAction::ClockIn;
    PauseType pauseType = PauseType::Lunch;
    QString job;
    QString phase;
    QString department;
    QString newNotes;
    QString oldNotes;
    QString item;
    double production = 0.0;
    int lunchMinutes = 0;
    DateTime lunchStart;
    bool outTimeTyped = false;
    State state = State::Waiting;
    QString reason;  // the refusal's text while refused
};

// The words of an action in the queue's lists: "in", "out", "switch", "pause", "resume".
[[nodiscard]] QString ActionWord(PunchAction action);

// 128 random bits from the system's secure generator, as 32 lower-case hex digits.
[[nodiscard]] QString NewQueueEntryId();

inline constexpr const char* kPunchQueueFileName = "hvPunchQueue.db";
inline constexpr const char* kNotAQueueText = "The file %1 is not a punch queue of Horvik. It was left as it is.";

// The punches a workstation keeps on its own disk while the database is away: one SQLite file of its
// own, written with full synchronisation so that an entry that was appended survives a power cut. A
// file that is not such a queue is refused and never written to. Entries come back in time order.
class PunchQueue {
public:
    // Opens the queue file, making it when it is missing. Throws HorvikError with kNotAQueueText when the
    // file is something else, and with the engine's text when it cannot be opened.
    explicit PunchQueue(const QString& path);
    ~PunchQueue();
    PunchQueue(const PunchQueue&) = delete;
    PunchQueue& operator=(const PunchQueue&) = delete;

    [[nodiscard]] const QString& Path() const { return m_path; }

    // Appends the entry (an empty id gets a new one) and returns it as stored.
    QueuedPunch Append(QueuedPunch entry);
    // Every entry in time order; waiting only when asked.
    [[nodiscard]] std::vector<QueuedPunch> Entries(bool waitingOnly = false) const;
    [[nodiscard]] std::optional<QueuedPunch> Find(const QString& id) const;
    [[nodiscard]] int WaitingCount() const;
    [[nodiscard]] int Count() const;
    // Whether the employee has a waiting entry (his clocked-in row is then the queue's, not the table's).
    [[nodiscard]] bool HasWaiting(const QString& employee) const;
    // Marks an entry refused with the refusal's text, or waiting again with an empty one.
    void SetState(const QString& id, QueuedPunch::State state, const QString& reason);
    void Update(const QueuedPunch& entry);
    void Remove(const QString& id);
    // Several in one write.
    void Remove(const std::vector<QString>& ids);
    // An entry of the same employee before this one is refused.
    [[nodiscard]] bool HasRefusedBefore(const QueuedPunch& entry) const;

private:
    void Execute(const char* sql) const;

    QString m_path;
    sqlite3* m_db = nullptr;
};

}  // namespace horvik
