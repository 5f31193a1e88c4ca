/*
 * Pins down how a signed count of days maps to a calendar moment and back. The whole part counts
 * days from 1899-12-30 and the size of the fraction is the time of day, so before the epoch the
 * clock runs forward while the raw number falls. One case table is used in both directions, from
 * day count to parts and from parts to day count. Later tests hold rounding, arithmetic, ordering
 * and weekdays to the same rule. The local-time tests at the end need the process to run in the
 * Europe/Berlin zone.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace horvik {
namespace {

constexpr double kMsPerDay = 86'400'000.0;

// Moves the time of day away from zero: Days(-1, 6) gives -1 - 0.25 = -1.25, which reads as 06:00
// on 1899-12-29. A dayCount of 0 takes the positive branch, so the second form of a moment on the
// epoch day, such as -0.25, has to be written out as a number.
double Days(int dayCount, int hour, int minute = 0, int second = 0) {
    double frac = ((hour * 60.0 + minute) * 60.0 + second) / 86'400.0;
    return dayCount >= 0 ? dayCount + frac : dayCount - frac;
}

struct CalendarCase {
    const char* name;
    double days;
    QDate date;
    QTime time;
    bool builtByParts;  // FromParts gives exactly this day count (the second form of a moment does not)
};

// The row for -1.75 splits into -1, which is 1899-12-29, and 0.75, which is 18:00. The row for
// -0.25 has a whole part of zero, so it is 06:00 on the epoch day, the same moment as 0.25. March
// 1, 1900 is day 61 because 1 + 31 + 28 + 1 days lead up to it.
const CalendarCase kCalendarCases[] = {
    {"epoch", 0.0, QDate(1899, 12, 30), QTime(0, 0), true},
    {"noon of the epoch", 0.5, QDate(1899, 12, 30), QTime(12, 0), true},
    {"first day", 1.0, QDate(1899, 12, 31), QTime(0, 0), true},
    {"March 1900, after a February without leap day", 61.0, QDate(1900, 3, 1), QTime(0, 0), true},
    {"new millennium", 36526.25, QDate(2000, 1, 1), QTime(6, 0), true},
    {"an afternoon", Days(46375, 13, 30, 5), QDate(2026, 12, 19), QTime(13, 30, 5), true},
    {"day before the epoch", -1.0, QDate(1899, 12, 29), QTime(0, 0), true},
    {"morning before the epoch", -1.25, QDate(1899, 12, 29), QTime(6, 0), true},
    {"evening before the epoch", -1.75, QDate(1899, 12, 29), QTime(18, 0), true},
    {"two days before", -2.5, QDate(1899, 12, 28), QTime(12, 0), true},
    {"a century before", -36522.75, QDate(1800, 1, 1), QTime(18, 0), true},
    {"negative fraction of the epoch day", -0.25, QDate(1899, 12, 30), QTime(6, 0), false},
};

TEST(DateTimeTest, DayCountReadsAsCalendarDateAndTime) {
    for (const auto& c : kCalendarCases) {
        // Names the row in a failure message, since the rows share the same assertions.
        SCOPED_TRACE(c.name);
        DateTime value(c.days);
        EXPECT_EQ(value.Date(), c.date);
        EXPECT_EQ(value.Time(), c.time);
        EXPECT_EQ(value.Year(), c.date.year());
        EXPECT_EQ(value.Month(), c.date.month());
        EXPECT_EQ(value.Day(), c.date.day());
        EXPECT_EQ(value.Hour(), c.time.hour());
        EXPECT_EQ(value.Minute(), c.time.minute());
        EXPECT_EQ(value.Second(), c.time.second());
    }
}

TEST(DateTimeTest, PartsBuildTheDayCount) {
    for (const auto& c : kCalendarCases) {
        SCOPED_TRACE(c.name);
        DateTime built = DateTime::FromParts(c.date.year(), c.date.month(), c.date.day(), c.time.hour(),
                                             c.time.minute(), c.time.second());
        // The row for -0.25 is skipped here because FromParts gives the positive form 0.25. The
        // comparison below still holds for it, as equality looks at the moment and not at the raw
        // number.
        if (c.builtByParts) {
            EXPECT_DOUBLE_EQ(built.Days(), c.days);
        }
        EXPECT_EQ(built, DateTime(c.days));
        EXPECT_EQ(built.Date(), c.date);
        EXPECT_EQ(built.Time(), c.time);
    }
}

TEST(DateTimeTest, DateAndTimeAloneBuildTheirParts) {
    EXPECT_DOUBLE_EQ(DateTime::FromDate(QDate(2026, 12, 19)).Days(), 46375.0);
    EXPECT_DOUBLE_EQ(DateTime::FromDate(QDate(1899, 12, 29)).Days(), -1.0);
    EXPECT_DOUBLE_EQ(DateTime::FromTime(QTime(18, 0)).Days(), 0.75);
    EXPECT_DOUBLE_EQ(DateTime::FromTime(QTime(0, 0, 0, 1)).Days(), 1.0 / kMsPerDay);
    // An invalid QDate or QTime is accepted and yields zero instead of an error.
    EXPECT_TRUE(DateTime::FromDate(QDate()).IsZero());
    EXPECT_TRUE(DateTime::FromTime(QTime()).IsZero());
}

// Parts out of range are not carried over: February 30 does not become March 2, hour 24 does not
// become the next day, and minute 60 does not become the next hour.
TEST(DateTimeTest, PartsThatDoNotExistGiveTheEmptyDateTime) {
    EXPECT_TRUE(DateTime::FromParts(2026, 2, 30).IsZero());
    EXPECT_TRUE(DateTime::FromParts(2026, 13, 1).IsZero());
    EXPECT_TRUE(DateTime::FromParts(2026, 12, 19, 24, 0).IsZero());
    EXPECT_TRUE(DateTime::FromParts(2026, 12, 19, 12, 60).IsZero());
}

TEST(DateTimeTest, MillisecondsAreKept) {
    DateTime value = DateTime::FromParts(2026, 12, 19, 13, 30, 5, 250);
    EXPECT_EQ(value.Time(), QTime(13, 30, 5, 250));
    // Milliseconds count forward from midnight before the epoch too, so this must not come back as
    // a time just short of 06:00.
    DateTime before = DateTime::FromParts(1899, 12, 29, 6, 0, 0, 999);
    EXPECT_EQ(before.Date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.Time(), QTime(6, 0, 0, 999));
}

struct RoundingCase {
    const char* name;
    double days;
    QDate date;
    QTime time;
};

TEST(DateTimeTest, MillisecondRoundingNearMidnightMovesToTheNextDay) {
    const RoundingCase cases[] = {
        {"just under half a millisecond before midnight", 46375.0 + (kMsPerDay - 0.4) / kMsPerDay, QDate(2026, 12, 20),
         QTime(0, 0)},
        {"more than half a millisecond before midnight", 46375.0 + (kMsPerDay - 0.6) / kMsPerDay, QDate(2026, 12, 19),
         QTime(23, 59, 59, 999)},
        {"the last millisecond of the day", 46375.0 + (kMsPerDay - 1.0) / kMsPerDay, QDate(2026, 12, 19),
         QTime(23, 59, 59, 999)},
        {"before the epoch, rounding up", -1.0 - (kMsPerDay - 0.4) / kMsPerDay, QDate(1899, 12, 30), QTime(0, 0)},
        {"before the epoch, last millisecond", -1.0 - (kMsPerDay - 1.0) / kMsPerDay, QDate(1899, 12, 29),
         QTime(23, 59, 59, 999)},
        {"the epoch day's second form, rounding up", -(kMsPerDay - 0.4) / kMsPerDay, QDate(1899, 12, 31), QTime(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DateTime value(c.days);
        // A QTime of 24:00 is invalid, so a carry that is not taken ends the test here, before the
        // comparisons.
        ASSERT_TRUE(value.Time().isValid());
        EXPECT_EQ(value.Date(), c.date);
        EXPECT_EQ(value.Time(), c.time);
        EXPECT_LT(value.Hour(), 24);
        // The split parts have to carry in the same way as Date and Time, or they would describe a
        // moment a day away from the one shown.
        EXPECT_EQ(value.DatePart(), DateTime::FromDate(c.date));
        EXPECT_EQ(value.TimePart(), DateTime::FromTime(c.time));
    }
}

TEST(DateTimeTest, DatePartAndTimePartSplitTheValue) {
    const DateTime afternoon(Days(46375, 13, 30, 5));
    EXPECT_DOUBLE_EQ(afternoon.DatePart().Days(), 46375.0);
    // The tolerance of 1e-12 days is less than a tenth of a microsecond, far finer than the
    // millisecond the class keeps.
    EXPECT_NEAR(afternoon.TimePart().Days(), (13 * 3600 + 30 * 60 + 5) / 86'400.0, 1e-12);
    // -1.25 splits into -1 and a positive 0.25. Adding the two parts as plain numbers would give
    // -0.75, another moment, so they cannot be joined that way before the epoch.
    const DateTime before(-1.25);
    EXPECT_DOUBLE_EQ(before.DatePart().Days(), -1.0);
    EXPECT_DOUBLE_EQ(before.TimePart().Days(), 0.25);
}

TEST(DateTimeTest, DayOfWeekCountsFromSunday) {
    const struct {
        QDate date;
        int expected;
    } cases[] = {
        {QDate(2026, 12, 20), 1},  // Sunday
        {QDate(2026, 12, 21), 2},  // Monday
        {QDate(2026, 12, 23), 4},  // Wednesday
        {QDate(2026, 12, 19), 7},  // Saturday
        {QDate(1899, 12, 30), 7},  // the epoch was a Saturday
        {QDate(1899, 12, 29), 6},  // Friday, before the epoch
        {QDate(1800, 1, 1), 4},    // Wednesday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateTime::FromDate(c.date).DayOfWeek(), c.expected);
        // 23 hours later is still the same day. For 1899-12-29 the raw value goes from -1 to about
        // -1.958, so a weekday found by rounding down would slip to the day before.
        EXPECT_EQ(DateTime::FromDate(c.date).AddSeconds(23 * 3600).DayOfWeek(), c.expected);
    }
}

struct ArithmeticCase {
    const char* name;
    DateTime start;
    double addSeconds;
    QDate date;
    QTime time;
};

TEST(DateTimeTest, AddingTimeMovesTheMomentOnBothSidesOfTheEpoch) {
    const ArithmeticCase cases[] = {
        {"an afternoon plus 90 seconds", DateTime(Days(46375, 12, 0)), 90, QDate(2026, 12, 19), QTime(12, 1, 30)},
        {"over midnight", DateTime(Days(46375, 23, 0)), 2 * 3600, QDate(2026, 12, 20), QTime(1, 0)},
        {"back over midnight", DateTime(46376.0), -1, QDate(2026, 12, 19), QTime(23, 59, 59)},
        {"an hour later before the epoch", DateTime(-1.25), 3600, QDate(1899, 12, 29), QTime(7, 0)},
        {"an hour earlier before the epoch", DateTime(-1.25), -3600, QDate(1899, 12, 29), QTime(5, 0)},
        {"a day later across the epoch", DateTime(-1.25), 86'400, QDate(1899, 12, 30), QTime(6, 0)},
        {"a day earlier across the epoch", DateTime(0.25), -86'400, QDate(1899, 12, 29), QTime(6, 0)},
        {"from the epoch day's second form", DateTime(-0.25), 86'400, QDate(1899, 12, 31), QTime(6, 0)},
        {"into the time before the epoch", DateTime(0.25), -8 * 3600, QDate(1899, 12, 29), QTime(22, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DateTime moved = c.start.AddSeconds(c.addSeconds);
        EXPECT_EQ(moved.Date(), c.date);
        EXPECT_EQ(moved.Time(), c.time);
        // AddDays takes fractions of a day and must land on the same moment; minus eight hours
        // goes in as minus one third.
        DateTime byDays = c.start.AddDays(c.addSeconds / 86'400.0);
        EXPECT_EQ(byDays.Date(), c.date);
        EXPECT_EQ(byDays.Time(), c.time);
    }
}

TEST(DateTimeTest, ComparisonFollowsTheMoments) {
    // Raw day counts before the epoch grow in the wrong direction within a day.
    std::vector<DateTime> values = {DateTime(1.5),  DateTime(-1.75), DateTime(-0.25), DateTime(-1.25),
                                    DateTime(-2.0), DateTime(0.0),   DateTime(-1.0),  DateTime(46375.5)};
    std::sort(values.begin(), values.end());
    // In order of time these are midnight of December 28, then midnight, 06:00 and 18:00 of
    // December 29, then midnight and 06:00 of the epoch day. Sorting keeps the raw form, so -0.25
    // is still expected as it was put in.
    std::vector<double> expected = {-2.0, -1.0, -1.25, -1.75, 0.0, -0.25, 1.5, 46375.5};
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_DOUBLE_EQ(values[i].Days(), expected[i]) << i;

    EXPECT_EQ(DateTime(-0.25), DateTime(0.25));
    EXPECT_LT(DateTime(-1.25), DateTime(-1.75));
    EXPECT_GT(DateTime(46375.5), DateTime(46375.25));
    EXPECT_NE(DateTime(46375.5), DateTime(46375.25));
}

TEST(DateTimeTest, ValuesThatAreNoDateReadAsTheEpoch) {
    // 1e300 is finite but far beyond what a date can hold, so checking for NaN and infinity alone
    // would not cover it.
    for (double days : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(days);
        EXPECT_EQ(DateTime(days).Date(), QDate(1899, 12, 30));
        EXPECT_EQ(DateTime(days).Time(), QTime(0, 0));
    }
}

// Local time follows the zone the test environment sets.
class DateTimeLocalTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a wrong zone gives one clear
    // message instead of a list of shifted hours.
    void SetUp() override {
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"))
            << "these cases need TZ=Europe/Berlin, as the test environment sets it";
    }
};

TEST_F(DateTimeLocalTest, LocalTimeRoundTrips) {
    const struct {
        const char* name;
        QDate date;
        QTime time;
    } cases[] = {
        {"winter", QDate(2026, 12, 19), QTime(13, 30, 5)},
        {"summer", QDate(2026, 7, 1), QTime(12, 0)},
        {"milliseconds", QDate(2026, 12, 19), QTime(23, 59, 59, 999)},
        {"midnight", QDate(2026, 12, 20), QTime(0, 0)},
        {"the hour that repeats when the clocks go back", QDate(2026, 10, 25), QTime(2, 30)},
        {"before the epoch", QDate(1899, 12, 29), QTime(6, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime local(c.date, c.time, Qt::LocalTime);
        DateTime value = DateTime::FromLocal(local);
        EXPECT_EQ(value.Date(), c.date);
        EXPECT_EQ(value.Time(), c.time);
        // The day count holds wall clock time without an offset. 02:30 on 2026-10-25 happens
        // twice, so the way back promises the same date and time but not which of the two instants
        // was meant.
        QDateTime back = value.ToLocal();
        EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(back.date(), c.date);
        EXPECT_EQ(back.time(), c.time);
        EXPECT_EQ(DateTime::FromLocal(back), value);
    }
}

// Berlin is one hour ahead of UTC in winter and two in summer, so 12:30:05 becomes 13:30:05 and
// 10:00 becomes 12:00.
TEST_F(DateTimeLocalTest, OtherTimeSpecsAreConvertedToLocalTime) {
    EXPECT_EQ(DateTime::FromLocal(QDateTime(QDate(2026, 12, 19), QTime(12, 30, 5), Qt::UTC)),
              DateTime::FromParts(2026, 12, 19, 13, 30, 5));
    EXPECT_EQ(DateTime::FromLocal(QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC)),
              DateTime::FromParts(2026, 7, 1, 12, 0));
    // 23:30 in New York is 04:30 UTC on the next day and 05:30 in Berlin, so the date and the year
    // change along with the hour.
    EXPECT_EQ(DateTime::FromLocal(QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone("America/New_York"))),
              DateTime::FromParts(2027, 1, 1, 5, 30));
    EXPECT_TRUE(DateTime::FromLocal(QDateTime()).IsZero());
}

TEST_F(DateTimeLocalTest, TimeInTheSpringGapMovesPastIt) {
    // On 2026-03-29 the clocks go from 02:00 to 03:00; 02:30 does not exist.
    QDateTime local = DateTime::FromParts(2026, 3, 29, 2, 30).ToLocal();
    ASSERT_TRUE(local.isValid());
    EXPECT_EQ(local.date(), QDate(2026, 3, 29));
    EXPECT_EQ(local.time(), QTime(3, 30));
    // 03:30 summer time is two hours ahead of UTC, which makes it 01:30 UTC. That is also what
    // 02:30 gives under the winter offset, so the gap is passed by keeping the offset from before
    // the change.
    EXPECT_EQ(local.toUTC().time(), QTime(1, 30));
}

}  // namespace
}  // namespace horvik
