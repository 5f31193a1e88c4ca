#pragma once

#include "core/DateTime.h"

#include <cstdint>

namespace horvik {

class Record;

// The stored methods "Average,Up,Down"; the screens call the first one "Nearest".
enum class RoundMethod : int { Nearest = 0, Up = 1, Down = 2 };

// One rounding rule: whether it applies, the grid in seconds of the day and the method.
struct RoundingRule {
    bool use = false;
    std::int64_t gridSeconds = 0;
    RoundMethod method = RoundMethod::Nearest;
};

// Moves t onto a grid of gridSeconds seconds of its day. The time of day is first taken to the nearest
// whole second (halves to even); a time already on the grid stays exactly as it was, fractions of a
// second included. Up may reach midnight of the next day. Nearest rounds an exact half up. A grid below
// 1 changes nothing.
void RoundToInterval(DateTime& t, std::int64_t gridSeconds, RoundMethod method);

// The punches whose times are rounded.
enum class Punch { ClockIn, ClockOut, Switch, Pause, Resume, AutomaticClockOut };

// The rounding rules of the Current location, overridden by an employee whose "OR Rounding" is set.
// The location record is read at each call, so a changed configuration applies at once.
class TimeRounding {
public:
    explicit TimeRounding(const Record& location) : m_location(location) {}

    // The rules that apply to the employee (an unbound record: the location's).
    [[nodiscard]] RoundingRule InRule(const Record& employee) const;
    [[nodiscard]] RoundingRule OutRule(const Record& employee) const;
    // Whether switch, pause and resume punches are rounded (with the out rule).
    [[nodiscard]] bool RoundsPauses(const Record& employee) const;

    // The clock-in and the clock-out rule, then the seconds step: unless HoursFormat is Long the
    // seconds become 0, whether or not a rule applied.
    void RoundInTime(DateTime& t, const Record& employee) const;
    void RoundOutTime(DateTime& t, const Record& employee) const;
    // The rule of a punch: clock-in the in rule; clock-out and automatic clock-out the out rule; switch,
    // pause and resume the out rule only when pauses are rounded, else the time stays as punched.
    void RoundPunchTime(Punch punch, DateTime& t, const Record& employee) const;

private:
    [[nodiscard]] static bool Overrides(const Record& employee);
    void Apply(DateTime& t, const RoundingRule& rule) const;

    const Record& m_location;
};

}  // namespace horvik
