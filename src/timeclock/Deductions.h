#pragma once

#include "core/DateTime.h"
#include "store/Record.h"

#include <QString>

namespace horvik {

class PunchContext;

inline constexpr const char* kDeductionNote = "This record added automatically by Horvik when clocking out.";
inline constexpr const char* kWeekendBonusNote = "Weekend Bonus automatically added.";

// An automatic deduction: for every everyHours worked deduct minutes, at most maxPerDay minutes a day,
// placed at the time of day (0: in the middle of the record it is cut from).
struct DeductionRule {
    bool active = false;
    double everyHours = 0.0;
    int minutes = 0;
    int maxPerDay = 0;
    DateTime timeOfDay;
};

// The lunch and break rules: the employee's when he overrides the location's, else the location's.
[[nodiscard]] DeductionRule LunchDeductionRule(const Record& location, const Record& employee);
[[nodiscard]] DeductionRule BreakDeductionRule(const Record& location, const Record& employee);

// After a clock-out or job switch: the automatic lunch and break deductions of the days the record
// touches, then the weekend bonus, written as time records. Returns the note lines for the status
// text, each ending in CR LF. Runs inside the caller's transaction.
QString ApplyDailyDeductions(PunchContext& context, const Record& employee, const Record& record);

}  // namespace horvik
