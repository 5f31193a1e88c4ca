#pragma once

#include "timeclock/Punch.h"
#include "timeclock/PunchQueue.h"

#include <QString>

#include <functional>

namespace horvik {

class MemTable;

inline constexpr const char* kSavedOfflineText =
    "Saved on this workstation: the database is not reachable. It will be sent when the connection is back.";
inline constexpr int kSavedOfflineSeconds = 10;
// Rows of the clocked-in list that only the queue knows of carry links that no table hands out.
inline constexpr const char* kQueuedRowPrefix = "Q";

[[nodiscard]] bool IsQueuedRow(const Record& inRow);

// The entry a checked punch becomes: its answers, its times and this workstation.
[[nodiscard]] QueuedPunch QueuedPunchOf(const PunchRequest& request, const QString& workstation, bool clockChecked);

// Shows a queued punch in the workstation's copy of In as the database would after it, so that the
// clocked-in list and the next punch of the same employee see it.
void MirrorQueuedPunch(MemTable& inCopy, const QueuedPunch& entry);

// Where punches go while the database is away: the queue, the copy of In, the person, and whether the
// workstation's clock was checked against the database's within the hour.
struct OfflineTarget {
    PunchQueue& queue;
    MemTable& inCopy;
    QString workstation;
    std::function<bool()> clockChecked;
};

// The diversion of a punch context: appends the punch, mirrors it and shows the passing message.
[[nodiscard]] std::function<PunchOutcome(const PunchRequest&)> QueueDiversion(PunchContext& context,
                                                                              OfflineTarget target);

}  // namespace horvik
