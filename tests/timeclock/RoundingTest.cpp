/*
 * Checks how punch times are rounded, from the bare grid arithmetic up to the choice between the
 * location's rule and an employee's own. The first test calls RoundToInterval directly; the others
 * share a fixture with a location record, an employee record and a TimeRounding built on the
 * location. They change the records between calls and expect the next call to follow, so the rules
 * have to be read when a punch is rounded. The grid is applied first and the seconds step of the
 * hours format after it.
 */
#include "timeclock/Rounding.h"
#include "timeclock/TimeclockRecords.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

using M = RoundMethod;

TEST(RoundToInterval, GridMethodsAndEdges) {
    struct Case {
        const char* label;
        DateTime t;
        std::int64_t grid;
        RoundMethod method;
        DateTime expected;
    };
    // The grid counts from midnight, not from the hour: 08:00:58 is second 28858, which leaves 4
    // of 7 and goes up to 28861, 08:01:01, while counting from the hour would give 08:00:56. The
    // time is taken to the whole second before it is tested against the grid, and a time found on
    // the grid keeps its fraction. So 2.5 must become 2 and go down to 0; as 3 it would lie on the
    // grid of 3 and stay at 2.5.
    const Case cases[] = {
        {"nearest: remainder 449 of 900 goes down", Dec(14, 8, 7, 29), 900, M::Nearest, Dec(14, 8, 0)},
        {"nearest: exactly half the grid goes up", Dec(14, 8, 7, 30), 900, M::Nearest, Dec(14, 8, 15)},
        {"nearest: above half goes up", Dec(14, 8, 7, 31), 900, M::Nearest, Dec(14, 8, 15)},
        {"up: on the grid stays", Dec(14, 8, 0), 900, M::Up, Dec(14, 8, 0)},
        {"up: one second past goes to the next step", Dec(14, 8, 0, 1), 900, M::Up, Dec(14, 8, 15)},
        {"down: the last second of the day stays on its day", Dec(14, 23, 59, 59), 900, M::Down, Dec(14, 23, 45)},
        {"up: the last second of the day reaches the next midnight", Dec(14, 23, 59, 59), 900, M::Up, Dec(15, 0, 0)},
        {"grid 0 changes nothing", Dec(14, 8, 7, 29, 300), 0, M::Up, Dec(14, 8, 7, 29, 300)},
        {"a negative grid changes nothing", Dec(14, 8, 7, 29), -60, M::Down, Dec(14, 8, 7, 29)},
        {"on the grid after rounding to the second: fractions stay", Dec(14, 8, 15, 0, 300), 900, M::Down,
         Dec(14, 8, 15, 0, 300)},
        {"off the grid: the fraction goes with the rest", Dec(14, 8, 15, 1, 300), 900, M::Down, Dec(14, 8, 15)},
        {"half a second to the even second: 2.5 is 2, off a grid of 3", Dec(14, 8, 0, 2, 500), 3, M::Down,
         Dec(14, 8, 0)},
        {"half a second to the even second: 3.5 is 4, off a grid of 3", Dec(14, 8, 0, 3, 500), 3, M::Down,
         Dec(14, 8, 0, 3)},
        {"a grid that does not divide the minute", Dec(14, 8, 0, 58), 7, M::Nearest, Dec(14, 8, 1, 1)},
        {"one minute, nearest", Dec(14, 12, 30, 30), 60, M::Nearest, Dec(14, 12, 31)},
    };
    for (const Case& c : cases) {
        // RoundToInterval rewrites its argument, so it works on a copy of the const case.
        DateTime t = c.t;
        RoundToInterval(t, c.grid, c.method);
        EXPECT_EQ(t, c.expected) << c.label << ": got " << t.ToLocal().toString(Qt::ISODateWithMs).toStdString();
    }
}

// The location's rule and an employee's own, told apart by their grids.
class TimeRoundingTest : public ::testing::Test {
protected:
    // ORRounding is not set here. TheSecondsStepComesAfterTheGrid relies on its default leaving
    // the location's rule in force; the employee's grid of 300, up, would turn 08:00:58 into
    // 08:05.
    TimeRoundingTest() {
        m_loc.Set(Loc::UseRounding, true);
        m_loc.Set(Loc::RoundTime, 900);
        m_loc.Set(Loc::CfgRoundMethod, static_cast<int>(M::Nearest));
        m_loc.Set(Loc::UseRoundingOut, true);
        m_loc.Set(Loc::RoundTimeOut, 600);
        m_loc.Set(Loc::CfgRoundMethodOut, static_cast<int>(M::Down));
        m_emp.Set(Per::UseRounding, true);
        m_emp.Set(Per::RoundTime, 300);
        m_emp.Set(Per::PerRoundMethod, static_cast<int>(M::Up));
        m_emp.Set(Per::UseRoundingOut, true);
        m_emp.Set(Per::RoundTimeOut, 1800);
        m_emp.Set(Per::PerRoundMethodOut, static_cast<int>(M::Up));
    }

    Record m_loc{&LocDef()};
    Record m_emp{&PerDef()};
    // Declared after m_loc because it is initialised from it. It is built before the constructor
    // body fills in the grids, which still take effect.
    TimeRounding m_rounding{m_loc};
};

TEST_F(TimeRoundingTest, PunchesFollowTheLocationOrTheEmployeesOverride) {
    struct Case {
        const char* label;
        Punch punch;
        bool employeeOverrides;
        bool employeeRounds;  // UseRounding and UseRoundingOut of the employee
        bool locationPauses;  // RoundPause of the location
        bool employeePauses;  // RoundPause of the employee
        HoursFormat format;
        DateTime t;
        DateTime expected;
    };
    // The 400 milliseconds tell three outcomes apart: a grid removes them (08:00:00), the seconds
    // step alone keeps them (08:07:00.400), and an untouched punch stays 08:07:27.400. The time
    // lies 447 seconds past 08:00, just under half of the location's 900.
    const DateTime t = Dec(14, 8, 7, 27, 400);
    const HoursFormat s = HoursFormat::Short;
    const HoursFormat l = HoursFormat::Long;
    // A switch, pause or resume without pause rounding skips the seconds step as well, so it keeps
    // its 27 seconds even under the short format. With pause rounding it takes the out rule: the
    // overriding employee's resume goes to 08:30 on his grid of 1800, not to 08:10 on his in grid
    // of 300.
    const Case cases[] = {
        {"clock-in: the location's grid, nearest", Punch::ClockIn, false, true, false, false, s, t, Dec(14, 8, 0)},
        {"clock-out: the location's out grid, down", Punch::ClockOut, false, true, false, false, s, t, Dec(14, 8, 0)},
        {"clock-out at 8:17 shows the out grid is its own", Punch::ClockOut, false, true, false, false, s,
         Dec(14, 8, 17, 0), Dec(14, 8, 10)},
        {"automatic clock-out uses the out rule", Punch::AutomaticClockOut, false, true, false, false, s,
         Dec(14, 8, 17, 0), Dec(14, 8, 10)},
        {"overriding employee: his in grid, up", Punch::ClockIn, true, true, false, false, s, t, Dec(14, 8, 10)},
        {"overriding employee: his out grid, up", Punch::ClockOut, true, true, false, false, s, t, Dec(14, 8, 30)},
        {"overriding employee who does not round: no rounding, only the seconds step", Punch::ClockIn, true, false,
         false, false, s, t, Dec(14, 8, 7, 0, 400)},
        {"the same under the long format keeps the punch as it is", Punch::ClockIn, true, false, false, false, l, t, t},
        {"switch without pause rounding stays as punched", Punch::Switch, false, true, false, false, s, t, t},
        {"pause with the location's pause rounding: the out rule", Punch::Pause, false, true, true, false, s, t,
         Dec(14, 8, 0)},
        {"resume: the employee's pause flag does not count without his override", Punch::Resume, false, true, false,
         true, s, t, t},
        {"resume: the overriding employee's pause flag and out rule", Punch::Resume, true, true, true, true, s, t,
         Dec(14, 8, 30)},
        {"switch: the overriding employee without pause rounding", Punch::Switch, true, true, true, false, s, t, t},
    };
    for (const Case& c : cases) {
        // The records live through the whole loop, so each case sets the five flags and the format
        // again.
        m_emp.Set(Per::ORRounding, c.employeeOverrides);
        m_emp.Set(Per::UseRounding, c.employeeRounds);
        m_emp.Set(Per::UseRoundingOut, c.employeeRounds);
        m_loc.Set(Loc::RoundPause, c.locationPauses);
        m_emp.Set(Per::RoundPause, c.employeePauses);
        m_loc.Set(Loc::HoursFormat, static_cast<int>(c.format));
        DateTime punched = c.t;
        m_rounding.RoundPunchTime(c.punch, punched, m_emp);
        EXPECT_EQ(punched, c.expected) << c.label << ": got "
                                       << punched.ToLocal().toString(Qt::ISODateWithMs).toStdString();
    }
}

// The order shows in the first case. Grid first gives 08:01:01 and then 08:01:00; dropping the
// seconds first would give 08:00:00, which leaves 2 of 7 and would go down to 07:59:58.
TEST_F(TimeRoundingTest, TheSecondsStepComesAfterTheGrid) {
    struct Case {
        const char* label;
        bool use;
        std::int64_t grid;
        HoursFormat format;
        DateTime t;
        DateTime expected;
    };
    const Case cases[] = {
        {"grid 7 lands on 08:01:01, stored on the whole minute", true, 7, HoursFormat::Short, Dec(14, 8, 0, 58),
         Dec(14, 8, 1)},
        {"grid 7 under the long format keeps its seconds", true, 7, HoursFormat::Long, Dec(14, 8, 0, 58),
         Dec(14, 8, 1, 1)},
        {"no rule, short: 08:03:27 is stored as 08:03:00", false, 900, HoursFormat::Short, Dec(14, 8, 3, 27),
         Dec(14, 8, 3)},
        {"no rule, long: seconds survive", false, 900, HoursFormat::Long, Dec(14, 8, 3, 27), Dec(14, 8, 3, 27)},
        {"grid 0, short: only the seconds step", true, 0, HoursFormat::Short, Dec(14, 8, 3, 27), Dec(14, 8, 3)},
    };
    for (const Case& c : cases) {
        m_loc.Set(Loc::UseRounding, c.use);
        m_loc.Set(Loc::RoundTime, static_cast<std::int64_t>(c.grid));
        m_loc.Set(Loc::HoursFormat, static_cast<int>(c.format));
        DateTime t = c.t;
        m_rounding.RoundInTime(t, m_emp);
        EXPECT_EQ(t, c.expected) << c.label;
    }
}

TEST_F(TimeRoundingTest, RulesAsResolved) {
    // A record without a table stands for no employee at all; the location's in rule has to answer
    // for it.
    const Record nobody;
    EXPECT_EQ(m_rounding.InRule(nobody).gridSeconds, 900);
    m_emp.Set(Per::ORRounding, false);
    EXPECT_EQ(m_rounding.OutRule(m_emp).gridSeconds, 600);
    EXPECT_EQ(m_rounding.OutRule(m_emp).method, M::Down);
    m_emp.Set(Per::ORRounding, true);
    const RoundingRule out = m_rounding.OutRule(m_emp);
    EXPECT_TRUE(out.use);
    EXPECT_EQ(out.gridSeconds, 1800);
    EXPECT_EQ(out.method, M::Up);
    m_emp.Set(Per::RoundTime, -900);
    DateTime t = Dec(14, 8, 7, 29);
    // The long format switches the seconds step off. Under the short one the result would be
    // 08:07:00 and would not show that the grid of -900 left the time alone.
    m_loc.Set(Loc::HoursFormat, static_cast<int>(HoursFormat::Long));
    m_rounding.RoundInTime(t, m_emp);
    EXPECT_EQ(t, Dec(14, 8, 7, 29)) << "a negative employee grid rounds nothing";
}

}  // namespace
}  // namespace horvik::test
