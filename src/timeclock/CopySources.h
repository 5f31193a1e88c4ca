#pragma once

#include "timeclock/ClockedInList.h"
#include "timeclock/Lookups.h"
#include "timeclock/PhaseEstimate.h"

#include <QString>

namespace horvik {

class Caches;
class MemTable;

// The time clock's doors opened on the data module's in-memory copies.

// A record of a copy by its link.
[[nodiscard]] RecordByLink CopyLookup(const MemTable& copy);
// The records of a copy in the order of one of its indexes.
[[nodiscard]] RecordWalk CopyWalk(const MemTable& copy, const QString& indexName);
// The estimate records of a job from the copy of Est, in the order of its index "Job".
[[nodiscard]] EstimatesOfJob CopyEstimates(const MemTable& estimates);

// Phase estimates from AcctMem and EstMem.
[[nodiscard]] PhaseEstimates CopyPhaseEstimates(const Caches& caches);
// The clocked-in list's sources: InMem in the order of clock-in times, PerMem, AcctMem and DeptMem;
// Refresh reads InMem from In again.
[[nodiscard]] ClockedInSources CopyClockedInSources(const Caches& caches);

}  // namespace horvik
