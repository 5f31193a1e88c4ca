/*
 * Pins down the free functions that turn times into hours, seconds, week starts and display text.
 * Most tests run a table of literal inputs and expected results through one function, with no
 * fixture and no state shared between them. The last test reads the same display and week settings
 * from a location record. The functions differ in how they treat an exact half, so the tables keep
 * cases on both sides of it.
 */
#include "timeclock/TimeArithmetic.h"
#include "timeclock/TimeclockRecords.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

TEST(HoursBetween, PeriodsInHoursRoundedOrNot) {
    struct Case {
        const char* label;
        DateTime start;
        DateTime end;
        bool rounded;
        int places;
        double hours;
    };
    // A missing or reversed period counts as 0 hours. 08:00 to 15:20 is 440 minutes, 7.333 hours,
    // and 7.33 at two places. At no places an exact half goes to the even number: 2.5 gives 2 and
    // 3.5 gives 4.
    const Case cases[] = {
        {"half a day's work", Dec(14, 8, 0), Dec(14, 16, 30), true, 2, 8.5},
        {"start after end", Dec(14, 16, 30), Dec(14, 8, 0), false, 2, 0.0},
        {"no start", DateTime(), Dec(14, 8, 0), false, 2, 0.0},
        {"no end", Dec(14, 8, 0), DateTime(), true, 2, 0.0},
        {"seven twenty to two places", Dec(14, 8, 0), Dec(14, 15, 20), true, 2, 7.33},
        {"seven twenty unrounded", Dec(14, 8, 0), Dec(14, 15, 20), false, 2, 7.0 + 1.0 / 3.0},
        {"an exact half to the even neighbour, down", Dec(14, 8, 0), Dec(14, 10, 30), true, 0, 2.0},
        {"an exact half to the even neighbour, up", Dec(14, 8, 0), Dec(14, 11, 30), true, 0, 4.0},
        {"over midnight", Dec(14, 22, 0), Dec(15, 6, 15), true, 2, 8.25},
    };
    for (const Case& c : cases) {
        // The end comes first in the call, although the table lists the start first. The tolerance
        // is there because a third of an hour has no exact double.
        EXPECT_NEAR(HoursBetween(c.end, c.start, c.rounded, c.places), c.hours, 1e-9) << c.label;
    }
}

TEST(SecondsBetween, WholeSecondsAndTheShortFormatsMinutes) {
    struct Case {
        const char* label;
        DateTime start;
        DateTime end;
        HoursFormat format;
        std::int64_t seconds;
    };
    // Halves go up here, unlike in HoursBetween: 10.5 seconds give 11, where the even neighbour
    // would be 10. The short format then rounds to whole minutes, so 28829 seconds drop to 28800
    // and 28830 rise to 28860; the other formats keep the seconds.
    const Case cases[] = {
        {"short: below half a minute drops", Dec(14, 8, 0), Dec(14, 16, 0, 29), HoursFormat::Short, 28800},
        {"short: half a minute rounds up", Dec(14, 8, 0), Dec(14, 16, 0, 30), HoursFormat::Short, 28860},
        {"long keeps the seconds", Dec(14, 8, 0), Dec(14, 16, 0, 29), HoursFormat::Long, 28829},
        {"decimal keeps the seconds", Dec(14, 8, 0), Dec(14, 16, 0, 30), HoursFormat::Decimal, 28830},
        {"half a second rounds up", Dec(14, 8, 0), Dec(14, 8, 0, 10, 500), HoursFormat::Long, 11},
        {"end before start", Dec(14, 9, 0), Dec(14, 8, 0), HoursFormat::Long, 0},
        {"no start", DateTime(), Dec(14, 8, 0), HoursFormat::Long, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsBetween(c.end, c.start, c.format), c.seconds) << c.label;
}

TEST(WeekStart, FirstDayOfTheWeekByTheLocationsStartOfWeek) {
    struct Case {
        const char* label;
        DateTime d;
        int sow;
        DateTime start;
    };
    // The start is found by stepping back a day at a time until the weekday matches, with 0 for
    // Sunday. Wednesday the 16th with Thursday weeks goes back six days to the 10th. A date below
    // zero is not walked: -3.25 loses its fraction towards zero and gives -3, not -4.
    const Case cases[] = {
        {"Monday weeks: a Sunday belongs to the Monday six days before", Dec(13, 17, 45), 1, Dec(7, 0, 0)},
        {"Monday weeks: the Monday itself, at midnight", Dec(14, 8, 0), 1, Dec(14, 0, 0)},
        {"Sunday weeks: a Saturday", Dec(19, 23, 59, 59), 0, Dec(13, 0, 0)},
        {"Thursday weeks: a Wednesday", Dec(16, 12, 0), 4, Dec(10, 0, 0)},
        {"a start of week above 6 counts as Sunday", Dec(16, 12, 0), 9, Dec(13, 0, 0)},
        {"a walk that steps below the epoch ends there", DateTime(0.75), 1, DateTime(0.0)},
        {"before the epoch: whole days at once", DateTime(-3.25), 1, DateTime(-3.0)},
    };
    for (const Case& c : cases) EXPECT_EQ(WeekStart(c.d, c.sow), c.start) << c.label;
}

TEST(HoursText, EachFormat) {
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* label;
        std::int64_t seconds;
        HoursDisplay display;
        QLocale locale;
        const char* text;
    };
    // In the short format 3570 seconds are 59.5 minutes and round to 60, which must become 1:00
    // and not 0:60. The minus is written in front of the whole text, since in -0:01:01 the hours
    // are zero and could not carry it. The German case would read 1.234,0 if grouping were left
    // on.
    const Case cases[] = {
        {"short: two and a half hours", 9000, {HoursFormat::Short, 2}, c, "2:30"},
        {"short: 29 seconds round down", 2 * 3600 + 29 * 60 + 29, {HoursFormat::Short, 2}, c, "2:29"},
        {"short: 31 seconds round up", 2 * 3600 + 29 * 60 + 31, {HoursFormat::Short, 2}, c, "2:30"},
        {"short: rounding carries into the hour", 3570, {HoursFormat::Short, 2}, c, "1:00"},
        {"short: hours without leading zero, minutes two digits", 65, {HoursFormat::Short, 2}, c, "0:01"},
        {"short: a hundred hours", 360000, {HoursFormat::Short, 2}, c, "100:00"},
        {"long", 2 * 3600 + 29 * 60 + 31, {HoursFormat::Long, 2}, c, "2:29:31"},
        {"decimal with two places", 5400, {HoursFormat::Decimal, 2}, c, "1.50"},
        {"decimal with no places", 5400, {HoursFormat::Decimal, 0}, c, "2"},
        {"decimal in the locale's form", 5400, {HoursFormat::Decimal, 2}, german, "1,50"},
        {"decimal without grouping", 3600 * 1234, {HoursFormat::Decimal, 1}, german, "1234,0"},
        {"negative short", -5400, {HoursFormat::Short, 2}, c, "-1:30"},
        {"negative long", -61, {HoursFormat::Long, 2}, c, "-0:01:01"},
        {"negative decimal", -5400, {HoursFormat::Decimal, 2}, c, "-1.50"},
        {"zero", 0, {HoursFormat::Short, 2}, c, "0:00"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(HoursText(k.seconds, k.display, k.locale), QString::fromUtf8(k.text)) << k.label;
    }
}

TEST(HoursText, TheLocalesTimeSeparator) {
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    const QString separator = TimeSeparator(finnish);
    // Stops the test here because an empty separator would pass the next check: a string contains
    // the empty one.
    ASSERT_FALSE(separator.isEmpty());
    EXPECT_TRUE(finnish.timeFormat(QLocale::ShortFormat).contains(separator));
    // The expected text is built from the separator found, not from a literal, so it holds
    // whatever form the installed locale data gives.
    EXPECT_EQ(HoursText(9000, {HoursFormat::Short, 2}, finnish),
              QStringLiteral("2") + separator + QStringLiteral("30"));
    EXPECT_EQ(HoursText(9001, {HoursFormat::Long, 2}, finnish),
              QStringLiteral("2") + separator + QStringLiteral("30") + separator + QStringLiteral("01"));
    EXPECT_EQ(TimeSeparator(QLocale::c()), QStringLiteral(":"));
}

TEST(HoursCaption, OnePerFormat) {
    EXPECT_EQ(HoursCaption(HoursFormat::Short), QStringLiteral("Hours (hh:mm)"));
    EXPECT_EQ(HoursCaption(HoursFormat::Long), QStringLiteral("Hours (hh:mm:ss)"));
    EXPECT_EQ(HoursCaption(HoursFormat::Decimal), QStringLiteral("Hours (decimal)"));
}

TEST(SecondsStep, SecondsGoUnlessTheFormatIsLong) {
    struct Case {
        const char* label;
        DateTime t;
        HoursFormat format;
        DateTime expected;
    };
    // Only the seconds field is cleared. That the 250 milliseconds stay is why a punch of
    // 08:07:27.400 without a grid is stored as 08:07:00.400.
    const Case cases[] = {
        {"short drops the seconds, keeps the milliseconds", Dec(14, 8, 3, 27, 250), HoursFormat::Short,
         Dec(14, 8, 3, 0, 250)},
        {"decimal drops them too", Dec(14, 8, 3, 59), HoursFormat::Decimal, Dec(14, 8, 3, 0)},
        {"long keeps them", Dec(14, 8, 3, 27, 250), HoursFormat::Long, Dec(14, 8, 3, 27, 250)},
    };
    for (const Case& c : cases) EXPECT_EQ(WithSecondsStep(c.t, c.format), c.expected) << c.label;
}

TEST(LocationSettings, HoursDisplayAndStartOfWeekFromTheRecord) {
    Record loc(&LocDef());
    // Settings are stored as plain numbers: 2 has to come back as Decimal.
    loc.Set(Loc::HoursFormat, 2);
    loc.Set(Loc::HoursPlaces, 3);
    loc.Set(Loc::SOW, 1);
    const HoursDisplay display = HoursDisplayOf(loc);
    EXPECT_EQ(display.format, HoursFormat::Decimal);
    EXPECT_EQ(display.places, 3);
    EXPECT_EQ(StartOfWeekOf(loc), 1);
    // A stored start of week outside 0 to 6 is read as Sunday, in line with what WeekStart does
    // with 9.
    loc.Set(Loc::SOW, 8);
    EXPECT_EQ(StartOfWeekOf(loc), 0);
}

}  // namespace
}  // namespace horvik::test
