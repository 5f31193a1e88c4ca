#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"

#include <QString>

namespace horvik {

// Starts the clocked-in row again at the punch time t after a job switch, pause or resume (T0 is the
// moment the punch began): a switch takes the dialog's job, phase, department and item code and
// resumes work; a pause puts the row on lunch, break or pause; a resume puts it back to work with the
// job it has. Fresh running totals; runs inside the caller's transaction.
void ContinueRow(PunchContext& context, const SegmentClose& close, Record& row, DateTime t, DateTime startTime,
                 const QString& notes);

// Writes a clocked-in row through the logged write path without a log entry, the item code included.
void StoreClockedInRow(PunchContext& context, Record& row);

// A resume from a Lunch row that lasted longer than the location's AddBreak minutes.
[[nodiscard]] bool TakesAutomaticBreak(const PunchContext& context, const Record& row, DateTime t);

// The resume that splits a long lunch into a Lunch record and a Break record of AddBreak minutes
// ending at the resume time, each end on a whole minute unless hours show seconds.
PunchOutcome ResumeWithAutomaticBreak(PunchContext& context, const SegmentClose& close, DateTime t, DateTime startTime);

// The automatic pause of a working row at time t (the automatic tasks decide when): no dialog, pause
// type Pause, the row's notes kept on both the time record and the row, no drug test.
PunchOutcome AutomaticPause(PunchContext& context, const Record& row, const Record& employee, DateTime t);

}  // namespace horvik
