/*
 * Moves punch times onto a grid of seconds. RoundPunchTime picks the clock-in or the clock-out
 * side, InRule or OutRule takes the rule from the employee or the location, and Apply runs
 * RoundToInterval followed by the seconds step. Times are changed in place, and the only state is
 * the reference to the location record, which must outlive the TimeRounding object.
 */
#include "timeclock/Rounding.h"

#include "store/Record.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/TimeArithmetic.h"

namespace horvik {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

RoundMethod MethodOf(std::int64_t stored) {
    return stored == 1 ? RoundMethod::Up : stored == 2 ? RoundMethod::Down : RoundMethod::Nearest;
}

// Midnight of date plus a number of seconds, which may run into the next day.
DateTime AtSecond(const QDate& date, std::int64_t seconds) {
    const QDate day = date.addDays(seconds / kSecondsPerDay);
    const auto s = static_cast<int>(seconds % kSecondsPerDay);
    return DateTime::FromParts(day.year(), day.month(), day.day(), s / 3600, s % 3600 / 60, s % 60);
}

}  // namespace

void RoundToInterval(DateTime& t, std::int64_t gridSeconds, RoundMethod method) {
    if (gridSeconds < 1) return;
    const QDate date = t.Date();
    const int ms = t.Time().msecsSinceStartOfDay();
    std::int64_t s = ms / 1000;
    const int fraction = ms % 1000;
    // A half second goes to the even second: 10.5 becomes 10 and 11.5 becomes 12.
    if (fraction > 500 || (fraction == 500 && s % 2 != 0)) ++s;
    const std::int64_t r = s % gridSeconds;
    if (r == 0) return;
    const std::int64_t down = s - r;
    const std::int64_t up = down + gridSeconds;
    switch (method) {
        case RoundMethod::Down:
            t = AtSecond(date, down);
            break;
        case RoundMethod::Up:
            // 23:55 on a 900 second grid gives second 86400, which AtSecond turns into midnight of
            // the next day.
            t = AtSecond(date, up);
            break;
        case RoundMethod::Nearest:
            // On a 900 second grid 08:07:30 lies 450 past the line: 900 / 450 is not above 2, so
            // it goes up to 08:15. One second earlier goes down to 08:00.
            t = AtSecond(date, static_cast<double>(gridSeconds) / static_cast<double>(r) > 2.0 ? down : up);
            break;
    }
}

bool TimeRounding::Overrides(const Record& employee) { return employee.IsBound() && employee.Bool(Per::ORRounding); }

RoundingRule TimeRounding::InRule(const Record& employee) const {
    // The employee's rule replaces the location's as a whole: with the override set and
    // UseRounding off no grid applies, whatever the location says.
    if (Overrides(employee)) {
        return {employee.Bool(Per::UseRounding), employee.Int(Per::RoundTime),
                MethodOf(employee.Int(Per::PerRoundMethod))};
    }
    return {m_location.Bool(Loc::UseRounding), m_location.Int(Loc::RoundTime),
            MethodOf(m_location.Int(Loc::CfgRoundMethod))};
}

RoundingRule TimeRounding::OutRule(const Record& employee) const {
    if (Overrides(employee)) {
        return {employee.Bool(Per::UseRoundingOut), employee.Int(Per::RoundTimeOut),
                MethodOf(employee.Int(Per::PerRoundMethodOut))};
    }
    return {m_location.Bool(Loc::UseRoundingOut), m_location.Int(Loc::RoundTimeOut),
            MethodOf(m_location.Int(Loc::CfgRoundMethodOut))};
}

bool TimeRounding::RoundsPauses(const Record& employee) const {
    return Overrides(employee) ? employee.Bool(Per::RoundPause) : m_location.Bool(Loc::RoundPause);
}

void TimeRounding::Apply(DateTime& t, const RoundingRule& rule) const {
    // The grid comes first because it needs the seconds: cut to 08:07:00 beforehand, 08:07:30
    // would go to 08:00 instead of 08:15 on a 900 second grid.
    if (rule.use) RoundToInterval(t, rule.gridSeconds, rule.method);
    t = WithSecondsStep(t, HoursDisplayOf(m_location).format);
}

void TimeRounding::RoundInTime(DateTime& t, const Record& employee) const { Apply(t, InRule(employee)); }

void TimeRounding::RoundOutTime(DateTime& t, const Record& employee) const { Apply(t, OutRule(employee)); }

void TimeRounding::RoundPunchTime(Punch punch, DateTime& t, const Record& employee) const {
    switch (punch) {
        case Punch::ClockIn:
            RoundInTime(t, employee);
            return;
        case Punch::ClockOut:
        case Punch::AutomaticClockOut:
            RoundOutTime(t, employee);
            return;
        case Punch::Switch:
        case Punch::Pause:
        case Punch::Resume:
            if (RoundsPauses(employee)) RoundOutTime(t, employee);
            return;
    }
}

}  // namespace horvik
