#pragma once

#include "core/LogCodes.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchQueue.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace horvik {

// The Log entries of the queue carry this FileID, the first 12 digits of the entry id as Key, and the
// whole id in their text.
inline constexpr const char* kQueueLogFile = "QUEUE";

inline constexpr const char* kAfterRefusedText = "An earlier punch of this employee was not sent.";

enum class ReplayResult { Sent, AlreadySent, Refused };

struct ReplayOutcome {
    QueuedPunch entry;
    ReplayResult result = ReplayResult::Refused;
    QString reason;  // the refusal's text
};

// "Sent", "Already sent" or "Refused: " + reason, after the entry's id.
[[nodiscard]] QString ReplayLine(const ReplayOutcome& outcome);

struct ReplayOptions {
    // At most this many entries in one call; 0 for all that wait.
    int limit = 0;
    // Sees an entry whose punch is committed, before it leaves the queue.
    std::function<void(const QueuedPunch&)> committed;
    // Collects the ids of sent entries instead of removing each at once; the caller removes them.
    std::vector<QString>* sent = nullptr;
};

// A Log entry of the queue with that code names the entry.
[[nodiscard]] bool QueueLogHas(DataModule& data, LogCode code, const QString& id);

// Sends one entry through the normal punch path as at its recorded time, in one transaction with the
// Log entry that names it; an entry the Log names already is only dropped. A sent or dropped entry
// leaves the queue, a refused one stays with the refusal's text. The online context gives the data,
// the configuration and the lookups; nothing is shown to the person. Database errors are thrown and
// leave the entry as it was. An entry that follows a refused one of the same employee is refused too:
// it belongs to the segment the refused one began or changed.
ReplayOutcome ReplayQueuedPunch(PunchContext& online, PunchQueue& queue, const QueuedPunch& entry,
                                const ReplayOptions& options = {});
// The waiting entries in time order.
std::vector<ReplayOutcome> ReplayQueue(PunchContext& online, PunchQueue& queue, const ReplayOptions& options = {});

// The administrator's decisions on an entry, each recorded in the Log. Discard removes it; Retry sends
// it again. False when the queue has no such entry.
bool DiscardQueuedPunch(DataModule& data, PunchQueue& queue, const QString& id);
std::optional<ReplayOutcome> RetryQueuedPunch(PunchContext& online, PunchQueue& queue, const QString& id);

// A refused clock-in followed by the same employee's refused clock-out: the time record they stand
// for, for the manager to accept.
struct ProposedRecord {
    QueuedPunch in;
    QueuedPunch out;
};
[[nodiscard]] std::vector<ProposedRecord> ProposedRecords(const std::vector<QueuedPunch>& entries);
// Writes the proposal as a Regular time record through the write path (logged), with the pay rates of
// the employee, and removes both entries. Returns the new record's link.
QString AcceptProposedRecord(PunchContext& online, PunchQueue& queue, const ProposedRecord& proposal);

}  // namespace horvik
