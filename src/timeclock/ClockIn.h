#pragma once

#include "access/IdentifyDialog.h"
#include "store/Record.h"
#include "timeclock/Punch.h"

#include <QString>

namespace horvik {

inline constexpr const char* kNotAllowedBetween = "You are not allowed to clock in between ";
inline constexpr const char* kClockedInAt = " CLOCKED IN at ";

// The visibility filter of the identification: own times only, the user's departments, and the
// employees of this location when the location says so.
[[nodiscard]] bool IsVisibleEmployee(const PunchContext& context, const Record& employee);
// The identification filter of an action: visible employees, and by the employee's state in this
// workstation's clocked-in list (not listed for Clock In; working for Clock Out and Pause; working or
// away for Switch Jobs; away for Resume). Log In offers the active employees.
[[nodiscard]] bool OffersEmployee(const PunchContext& context, IdentifyPurpose purpose, const Record& employee);
// Why that filter does not offer the employee; None when it does.
[[nodiscard]] PunchRefusal RefusalOf(const PunchContext& context, IdentifyPurpose purpose, const Record& employee);
// The filter for the identification dialog (AccessControl::punchFilter).
[[nodiscard]] PunchFilter MakePunchFilter(const PunchContext& context);

// The employee's closing window (the location's unless he overrides it) holds the time of day.
[[nodiscard]] bool InClosingWindow(const Record& location, const Record& employee, DateTime t);

// Whether the location asks anything at clock-in (job, phase, notes, department or item code); without
// that the clock-in shows no dialog.
[[nodiscard]] bool ClockInAsks(const Record& location);

// Clock In: the given employee, else the workstation's always-in employee when not clocked in, else
// the one identified. Without ask-settings no dialog shows and the employee's defaults are used.
PunchOutcome ClockIn(PunchContext& context, const QString& employee = QString());

// Stores a prepared clocked-in row (Emp, Job, Phase, Dept, Location, In HT, In Date, RealIn, optionally
// AddWS): rounding, the closing window, the schedule, running totals, the insert, then sound, status,
// drug test, mail and the clockin script. An employee not on file stores nothing, silently; an
// employee who has a row already is refused.
PunchOutcome StoreClockIn(PunchContext& context, Record row, const QString& notes);
// The same for the employee's record as already loaded.
PunchOutcome StoreClockIn(PunchContext& context, const Record& employee, Record row, const QString& notes);

}  // namespace horvik
