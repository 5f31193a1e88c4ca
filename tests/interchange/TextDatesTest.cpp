/*
 * Checks how ReadShortDate and ReadClockTime turn typed text into a date or a time, or refuse it.
 * Each table row gives a text and the expected value, and an invalid QDate or QTime stands for a
 * refusal, which the functions report as an empty optional. The locale and the reference date are
 * fixed, so the results do not depend on the machine or the day.
 */
#include "interchange/TextDates.h"

#include <gtest/gtest.h>

#include <string>

namespace horvik::test {
namespace {

struct DateCase {
    const char* name;
    const char* format;
    const char* text;
    QDate expected;  // invalid: the text is refused
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class ShortDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(ShortDates, FollowTheFormatsOrderAndTheFiftyYearWindow) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The last argument is the reference date for two-digit years. Fifty years after 2026 is 2076,
    // so 76 is read as 2076, while 77 would lie beyond it and becomes 1977.
    const std::optional<QDate> d = ReadShortDate(us, QString::fromLatin1(GetParam().format),
                                                 QString::fromLatin1(GetParam().text), QDate(2026, 12, 21));
    if (!GetParam().expected.isValid()) {
        EXPECT_FALSE(d.has_value());
        return;
    }
    // Reading an empty optional is undefined, so the test must stop here if a good text was
    // refused.
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, GetParam().expected);
}

// The format decides the order of the parts, not their width: 1/5/2027 under M/d and 5/1/2027
// under dd/MM are both 5 January, and one digit is enough for dd. A year of three digits, a day
// the month lacks and a text of two parts are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortDates,
    ::testing::Values(DateCase{"MonthFirstTwoDigitYear", "M/d/yy", "12/15/26", QDate(2026, 12, 15)},
                      DateCase{"OneDigitDayAndMonth", "M/d/yyyy", "1/5/2027", QDate(2027, 1, 5)},
                      DateCase{"DayFirst", "dd/MM/yyyy", "5/1/2027", QDate(2027, 1, 5)},
                      DateCase{"YearFirst", "yyyy-MM-dd", "2026-12-15", QDate(2026, 12, 15)},
                      DateCase{"TwoDigitsJustWithinTheWindow", "M/d/yy", "1/1/76", QDate(2076, 1, 1)},
                      DateCase{"TwoDigitsPastTheWindow", "M/d/yy", "1/1/77", QDate(1977, 1, 1)},
                      DateCase{"ThreeDigitYear", "M/d/yy", "1/1/202", QDate()},
                      DateCase{"NoSuchDay", "M/d/yyyy", "2/30/2026", QDate()},
                      DateCase{"TwoParts", "M/d/yyyy", "2/3", QDate()},
                      DateCase{"Words", "M/d/yyyy", "today", QDate()}),
    [](const ::testing::TestParamInfo<DateCase>& param) { return std::string(param.param.name); });

struct TimeCase {
    const char* name;
    const char* text;
    // A default QTime is invalid and marks a text that must be refused.
    QTime expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class ClockTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ClockTimes, ReadTwentyFourHoursOrTheDayHalf) {
    const std::optional<QTime> t =
        ReadClockTime(QLocale(QLocale::English, QLocale::UnitedStates), QString::fromLatin1(GetParam().text));
    if (!GetParam().expected.isValid()) {
        EXPECT_FALSE(t.has_value());
        return;
    }
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, GetParam().expected);
}

// With PM, 4:30 becomes 16:30 but 12:10 stays 12:10, and 12:10 am becomes 0:10. An hour over 12
// together with PM is refused, as are 24:00, an hour without minutes and a suffix other than the
// day half.
INSTANTIATE_TEST_SUITE_P(Cases, ClockTimes,
                         ::testing::Values(TimeCase{"HoursAndMinutes", "7:05", QTime(7, 5)},
                                           TimeCase{"WithSeconds", "16:30:15", QTime(16, 30, 15)},
                                           TimeCase{"Afternoon", "4:30 PM", QTime(16, 30)},
                                           TimeCase{"MidnightHour", "12:10 am", QTime(0, 10)},
                                           TimeCase{"NoonHour", "12:10 PM", QTime(12, 10)},
                                           TimeCase{"ThirteenPm", "13:00 PM", QTime()},
                                           TimeCase{"NoMinutes", "7", QTime()},
                                           TimeCase{"PastTheDay", "24:00", QTime()},
                                           TimeCase{"OtherSuffix", "7:00 h", QTime()}),
                         [](const ::testing::TestParamInfo<TimeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace horvik::test
