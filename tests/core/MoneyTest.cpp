/*
 * Checks fixed-point money in which one unit is a ten-thousandth, so 123456 units read as 12.3456.
 * Tables drive text output, parsing, conversion from double and multiplication by a factor, and
 * they compare exact units or exact text, not nearly equal doubles. The rule they share is
 * rounding half away from zero, on both signs. Parsing reports unusable text through a flag and
 * gives 0 units, while FromDouble has no flag and gives 0 for NaN and infinity and the largest
 * magnitude for finite numbers that are too big.
 */
#include "core/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace horvik {
namespace {

struct ToStringCase {
    std::int64_t units;
    int decimals;
    const char* expected;
};

// At two decimals one shown step is 100 units: 123450 lies on the half and gives 12.35, 123449
// gives 12.34. A negative amount that rounds to nothing loses its sign, so -49 gives 0.00.
// Decimals outside 0 to 4 act like the nearest end of that range. The smallest 64-bit value is
// included because its magnitude does not fit the signed type, so simply negating it before
// formatting would overflow.
TEST(MoneyTest, ToStringRoundsHalfAwayFromZero) {
    const ToStringCase cases[] = {
        {123450, 2, "12.35"},
        {123449, 2, "12.34"},
        {-123450, 2, "-12.35"},
        {-123449, 2, "-12.34"},
        {-50, 2, "-0.01"},
        {-49, 2, "0.00"},
        {49, 2, "0.00"},
        {50, 2, "0.01"},
        {5000, 0, "1"},
        {-5000, 0, "-1"},
        {4999, 0, "0"},
        {-4999, 0, "0"},
        {123456, 4, "12.3456"},
        {-123456, 4, "-12.3456"},
        {123455, 3, "12.346"},
        {-123455, 3, "-12.346"},
        {99995, 2, "10.00"},
        {-99995, 1, "-10.0"},
        {0, 2, "0.00"},
        {10'000'000'000, 2, "1000000.00"},
        {123456, 9, "12.3456"},  // more decimals than kept
        {123456, -1, "12"},
        {std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808"},
        {std::numeric_limits<std::int64_t>::max(), 4, "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Money::FromUnits(c.units).ToString(c.decimals), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(Money::FromUnits(123456).ToString(), QStringLiteral("12.35"));
}

struct ParseCase {
    const char* text;
    bool ok;
    std::int64_t units;
};

TEST(MoneyTest, ParseReadsDecimalTextExactly) {
    const ParseCase cases[] = {
        {"12.5", true, 125000},
        {"-3", true, -30000},
        {"+2", true, 20000},
        {"1,234.56", true, 12345600},
        {"  7.25 ", true, 72500},
        {"", true, 0},
        {"   ", true, 0},
        {".5", true, 5000},
        {"12.", true, 120000},
        {"0.00005", true, 1},
        {"-0.00005", true, -1},
        {"0.000049", true, 0},
        {"1.00005", true, 10001},
        {"2.99995", true, 30000},
        {"0.123449999", true, 1234},
        {"922337203685477.5807", true, std::numeric_limits<std::int64_t>::max()},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"1.2.3", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {",", false, 0},
        {"1.5,0", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
        {"99999999999999999999", false, 0},
        {"922337203685477.5808", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag starts as the opposite of the expected result, so a Parse that never sets it
        // fails the test.
        bool ok = !c.ok;
        Money m = Money::Parse(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(m.Units(), c.units);
    }
    EXPECT_EQ(Money::Parse(QStringLiteral("4.5"), nullptr).Units(), 45000);
}

// Rounding follows the decimal number as written, not its binary neighbour: 0.00015 is 1.5 units
// and must give 2 although the stored double is slightly less. In the same way 0.1 + 0.2 gives
// 3000. Too large a negative number stops at minus the maximum, one above the smallest 64-bit
// value.
TEST(MoneyTest, FromDoubleTakesTheDecimalTheDoubleStandsFor) {
    const struct {
        double value;
        std::int64_t units;
    } cases[] = {
        {12.5, 125000},
        {1.00005, 10001},
        {0.00015, 2},  // its binary form lies a little below the half
        {-0.00145, -15},
        {12.34565, 123457},
        {0.1 + 0.2, 3000},
        {12.34567, 123457},
        {-12.34564, -123456},
        {0.00004, 0},
        {-0.0, 0},
        {1e-300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, -std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Money::FromDouble(c.value).Units(), c.units);
    }
    EXPECT_DOUBLE_EQ(Money::FromUnits(123456).ToDouble(), 12.3456);
}

TEST(MoneyTest, TimesRoundsToTheFourthDecimal) {
    const struct {
        std::int64_t units;
        double factor;
        std::int64_t expected;
    } cases[] = {
        {150000, 8.5, 1275000},  // 15.00 an hour for 8.5 hours
        {123456, 1.5, 185184},   // overtime factor
        {123450, 0.1, 12345},
        {100000, -0.25, -25000},
        {1, 0.5, 1},  // half a unit rounds away from zero
        {-1, 0.5, -1},
        {3, 0.5, 2},
        {1, 0.49, 0},
        {100000, 0.0, 0},
        {100000, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.units << " * " << c.factor);
        EXPECT_EQ(Money::FromUnits(c.units).Times(c.factor).Units(), c.expected);
    }
}

TEST(MoneyTest, ArithmeticAndComparisonWorkOnUnits) {
    Money a = Money::FromUnits(123456);
    Money b = Money::FromUnits(-23456);
    EXPECT_EQ((a + b).Units(), 100000);
    EXPECT_EQ((a - b).Units(), 146912);
    EXPECT_EQ((-a).Units(), -123456);
    // A default Money is zero, so it can start a sum: 0 + 123456 - 3456 leaves 120000.
    Money sum;
    EXPECT_TRUE(sum.IsZero());
    sum += a;
    sum -= Money::FromUnits(3456);
    EXPECT_EQ(sum.Units(), 120000);
    EXPECT_FALSE(sum.IsZero());
    EXPECT_LT(b, a);
    EXPECT_EQ(Money::Parse(QStringLiteral("12.0000"), nullptr), Money::FromUnits(120000));
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace horvik
