/*
 * Pins down the arithmetic and column rules of the payroll text helpers. Clock times become
 * PayrollHours, a whole number of ticks with a count of decimal places, so 800 ticks at 2 places
 * are 8.00 hours. Those are then turned into two-decimal text or hundredths, and separate helpers
 * fit text into columns.
 */
#include "interchange/payroll/PayrollText.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

// Every time falls on the same day, so an out time with a smaller hour really does run backwards.
DateTime At(int hour, int minute, int second = 0, int msec = 0) {
    return DateTime::FromParts(2026, 12, 7, hour, minute, second, msec);
}

TEST(PayrollHoursTest, RoundsEachRecordHalvesToEven) {
    // At 0 places 2.5 hours give 2 and 3.5 give 4, both the even neighbour. 15:59:59.640 is 7.9999
    // hours and rounds to 8.000, or 8000 ticks.
    struct Case {
        DateTime in;
        DateTime out;
        int places;
        std::int64_t ticks;
    } const cases[] = {
        {At(8, 0), At(16, 0), 2, 800},
        {At(8, 0), At(8, 7, 30), 2, 12},   // 0.125: the half goes to the even 0.12
        {At(8, 0), At(8, 22, 30), 2, 38},  // 0.375: up to the even 0.38
        {At(8, 0), At(15, 59, 59, 640), 3, 8000},
        {At(8, 0), At(10, 30), 0, 2},
        {At(8, 0), At(11, 30), 0, 4},
        {At(9, 0), At(8, 0), 2, 0},    // runs backwards
        {DateTime(), At(8, 0), 2, 0},  // not clocked in
        {At(8, 0), DateTime(), 2, 0},  // not clocked out
    };
    for (const Case& c : cases) {
        const PayrollHours h = RecordHours(c.in, c.out, c.places);
        EXPECT_EQ(h.ticks, c.ticks) << c.in.ToLocal().toString().toStdString() << " - "
                                    << c.out.ToLocal().toString().toStdString() << " at " << c.places;
        EXPECT_EQ(h.places, c.places);
    }
}

TEST(PayrollTextTest, WritesAmountsWithTwoDecimalsAndAPoint) {
    // Going down to two decimals, halves move away from zero, unlike the rounding of records: 5
    // ticks at 3 places are 0.005 and give 0.01, not 0.00. Fewer places scale up, so 3 at 0 places
    // is 300 hundredths.
    struct Case {
        PayrollHours hours;
        const char* text;
        std::int64_t hundredths;
    } const cases[] = {
        {{800, 2}, "8.00", 800},  {{250, 2}, "2.50", 250},  {{-250, 2}, "-2.50", -250},
        {{8000, 3}, "8.00", 800}, {{7995, 3}, "8.00", 800}, {{5, 3}, "0.01", 1},
        {{3, 0}, "3.00", 300},    {{0, 2}, "0.00", 0},      {{123456, 2}, "1234.56", 123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoDecimals(c.hours), QString::fromLatin1(c.text)) << c.hours.ticks << "/" << c.hours.places;
        // Text and hundredths are checked on the same input because both must round alike.
        EXPECT_EQ(Hundredths(c.hours), c.hundredths) << c.hours.ticks << "/" << c.hours.places;
    }
    EXPECT_EQ(TwoDecimals(12.5 * 8), QStringLiteral("100.00"));
    EXPECT_EQ(TwoDecimals(-0.5), QStringLiteral("-0.50"));
}

TEST(PayrollTextTest, PadsAndCutsOnlyWhereTheRuleSays) {
    // RightIn and LeftIn only pad, so text that is too long keeps its full length and widens the
    // column.
    EXPECT_EQ(RightIn(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    EXPECT_EQ(RightIn(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    EXPECT_EQ(LeftIn(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(LeftIn(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    // FixedTo guarantees the width by cutting as well as padding, and a null string becomes all
    // blanks.
    EXPECT_EQ(FixedTo(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(FixedTo(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(FixedTo(QString(), 3), QStringLiteral("   "));
}

}  // namespace
}  // namespace horvik::test
