/*
 * Checks how a Value reports its kind, converts to other forms, compares, and keeps its contents
 * when copied or moved. The kind and conversion checks are tables: a row holds a value with the
 * results expected of it, and one loop runs the same checks on each row under SCOPED_TRACE, so
 * that a failure names its row. Conversions are expected to give a defined result even where the
 * source has no such form, for example 0 as the integer of the text abc. The tests share no state
 * and can run in any order.
 */
#include "core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace horvik {
namespace {

TEST(ValueTest, EachConstructorGivesItsKind) {
    // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit number, so a constructor
    // that narrowed its argument would fail the ToInteger check after the loop.
    const qint64 bigCount = 5'000'000'000;
    const struct {
        const char* name;
        Value value;
        ValueKind kind;
    } cases[] = {
        {"default", Value(), ValueKind::Empty},
        {"null", Value::Null(), ValueKind::Null},
        {"int", Value(7), ValueKind::Integer},
        {"int64", Value(std::int64_t{7}), ValueKind::Integer},
        {"qint64", Value(bigCount), ValueKind::Integer},
        {"double", Value(2.5), ValueKind::Number},
        {"money", Value(Money::FromUnits(1)), ValueKind::Money},
        {"date-time", Value(DateTime(1.0)), ValueKind::DateTime},
        {"bool", Value(false), ValueKind::Boolean},
        {"text", Value(QStringLiteral("a")), ValueKind::String},
        {"literal", Value("a"), ValueKind::String},
        {"bytes", Value(QByteArray("a")), ValueKind::Bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.Kind(), c.kind);
        // Empty and Null are separate states: a null value must not report itself as empty, nor an
        // empty one as null.
        EXPECT_EQ(c.value.IsEmpty(), c.kind == ValueKind::Empty);
        EXPECT_EQ(c.value.IsNull(), c.kind == ValueKind::Null);
    }
    EXPECT_EQ(Value(bigCount).ToInteger(), bigCount);
}

// A value and what it must convert to. The number column serves twice, for ToNumber and for the
// days of ToDateTime. Money is counted in ten-thousandths, so 42 becomes 420000 units.
struct ConversionCase {
    const char* name;
    Value value;
    std::int64_t integer;
    double number;
    std::int64_t moneyUnits;
    bool boolean;
    const char* text;
};

TEST(ValueTest, ConversionsBetweenKinds) {
    // Money rounds a half unit away from zero: 12.34565 is 123456.5 units and gives 123457, and
    // the text 0.00005 is half a unit and gives 1. Money as text has two decimals, so 123456
    // units, or 12.3456, read 12.35. Blanks around a number are ignored when it is converted, but
    // ToString keeps them. The texts Yes and TRUE are true as booleans though their number is 0.
    const ConversionCase cases[] = {
        {"empty", Value(), 0, 0.0, 0, false, ""},
        {"null", Value::Null(), 0, 0.0, 0, false, ""},
        {"integer", Value(42), 42, 42.0, 420000, true, "42"},
        {"negative integer", Value(-3), -3, -3.0, -30000, true, "-3"},
        {"zero", Value(0), 0, 0.0, 0, false, "0"},
        {"number truncates toward zero", Value(-2.75), -2, -2.75, -27500, true, "-2.75"},
        {"number below one", Value(0.5), 0, 0.5, 5000, true, "0.5"},
        {"sum that is not exact in binary", Value(0.1 + 0.2), 0, 0.1 + 0.2, 3000, true, "0.3"},
        {"number with a fifth decimal", Value(12.34565), 12, 12.34565, 123457, true, "12.34565"},
        {"money", Value(Money::FromUnits(123456)), 12, 12.3456, 123456, true, "12.35"},
        {"negative money", Value(Money::FromUnits(-5000)), 0, -0.5, -5000, true, "-0.50"},
        {"date-time", Value(DateTime(46375.5)), 46375, 46375.5, 463755000, true, "46375.5"},
        {"true", Value(true), 1, 1.0, 10000, true, "Yes"},
        {"false", Value(false), 0, 0.0, 0, false, "No"},
        {"text of a number", Value("12.7"), 12, 12.7, 127000, true, "12.7"},
        {"text with blanks", Value(" -3 "), -3, -3.0, -30000, true, " -3 "},
        {"text of a fifth decimal", Value("0.00005"), 0, 0.00005, 1, true, "0.00005"},
        {"text zero", Value("0"), 0, 0.0, 0, false, "0"},
        {"text yes", Value("Yes"), 0, 0.0, 0, true, "Yes"},
        {"text true", Value("TRUE"), 0, 0.0, 0, true, "TRUE"},
        {"text no", Value("No"), 0, 0.0, 0, false, "No"},
        {"text that is no number", Value("abc"), 0, 0.0, 0, false, "abc"},
        {"empty text", Value(""), 0, 0.0, 0, false, ""},
        {"bytes", Value(QByteArray("7")), 0, 0.0, 0, false, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.ToInteger(), c.integer);
        // The comparison allows a few units in the last place, since the expected doubles are not
        // all exact in binary.
        EXPECT_DOUBLE_EQ(c.value.ToNumber(), c.number);
        EXPECT_EQ(c.value.ToMoney().Units(), c.moneyUnits);
        EXPECT_EQ(c.value.ToBool(), c.boolean);
        EXPECT_EQ(c.value.ToString(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(c.value.ToDateTime().Days(), c.number);
    }
}

TEST(ValueTest, WholeNumbersInTextKeepAllTheirDigits) {
    // This number is 2^53 + 1, the first whole number a double cannot hold. A conversion that went
    // through double would give 9007199254740992.
    EXPECT_EQ(Value("9007199254740993").ToInteger(), 9'007'199'254'740'993);
    EXPECT_EQ(Value(std::int64_t{9'007'199'254'740'993}).ToString(), QStringLiteral("9007199254740993"));
}

TEST(ValueTest, NumbersNoIntegerCanHoldStayDefined) {
    // Casting NaN or a number out of range to an integer is undefined in C++, so the conversion
    // has to settle these cases before it casts: NaN gives 0, and numbers too large or too small
    // give the nearest limit.
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).ToInteger(), 0);
    EXPECT_EQ(Value(1e300).ToInteger(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(-1e300).ToInteger(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Value("1e300").ToInteger(), std::numeric_limits<std::int64_t>::max());
    // The text nan is not taken as a number, although common parsing functions accept it.
    EXPECT_EQ(Value("nan").ToNumber(), 0.0);
    // Money would need 10,000 times the largest 64-bit integer here, so the units must stop at the
    // limit instead of wrapping round.
    EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::max()).ToMoney().Units(),
              std::numeric_limits<std::int64_t>::max());
}

TEST(ValueTest, DateTimeAndBytesKeepTheirOwnForm) {
    // Exact comparison is right here, because -1.25 has an exact binary form.
    EXPECT_EQ(Value(DateTime(-1.25)).ToDateTime().Days(), -1.25);
    EXPECT_EQ(Value("46375.25").ToDateTime(), DateTime(46375.25));

    // The length is passed because the first byte is zero: a length found by searching for the
    // terminator would be 0. The value must keep all three bytes.
    const QByteArray blob("\x00\x01\xFF", 3);
    EXPECT_EQ(Value(blob).ToBytes(), blob);
    // Text becomes bytes as UTF-8 and bytes are read back the same way: the one character U+00FC
    // is the two bytes C3 BC.
    EXPECT_EQ(Value(QStringLiteral("Z\u00FCrich")).ToBytes(), QByteArray("Z\xC3\xBCrich"));
    EXPECT_EQ(Value(QByteArray("Z\xC3\xBCrich")).ToString(), QStringLiteral("Z\u00FCrich"));
    EXPECT_EQ(Value(12).ToBytes(), QByteArray("12"));
}

TEST(ValueTest, EqualityComparesKindAndValue) {
    EXPECT_EQ(Value(1), Value(std::int64_t{1}));
    // Equal numbers of different kinds are not equal values: the integer 1 differs from the number
    // 1.0 and from true, though all three convert to 1.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_EQ(Value::Null(), Value::Null());
    EXPECT_NE(Value(), Value::Null());
    EXPECT_EQ(Value(QStringLiteral("a")), Value("a"));
    EXPECT_NE(Value("a"), Value("A"));
    EXPECT_EQ(Value(Money::FromUnits(5)), Value(Money::FromUnits(5)));
    EXPECT_EQ(Value(DateTime(46375.5)), Value(DateTime(46375.5)));
    EXPECT_NE(Value(DateTime(46375.5)), Value(46375.5));
}

// Copies and moves between every pair of kinds leave the target equal to the source, the source of a
// copy unchanged, a moved-from value empty, and texts and bytes shared without being freed early.
TEST(ValueTest, CopiesAndMovesBetweenKindsKeepTheirContents) {
    // One value or more of each kind, with a null QString and bytes that begin with zero among
    // them, so that the pairs below cover kinds that own storage as well as those that do not.
    const std::vector<Value> kinds = {Value(),
                                      Value::Null(),
                                      Value(7),
                                      Value(2.5),
                                      Value(Money::FromUnits(125)),
                                      Value(DateTime(46375.5)),
                                      Value(true),
                                      Value(QStringLiteral("text that is not short")),
                                      Value(QString()),
                                      Value(QByteArray("\x00\x01", 2))};
    // The pairs include a kind with itself, where the old and the new contents are of the same
    // type.
    for (std::size_t from = 0; from < kinds.size(); ++from) {
        for (std::size_t to = 0; to < kinds.size(); ++to) {
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            // The target already holds a value of another kind, so the assignment has to release
            // the old contents before it builds the new ones.
            Value target = kinds[to];
            target = kinds[from];
            EXPECT_EQ(target, kinds[from]);

            Value source = kinds[from];
            Value moved = kinds[to];
            moved = std::move(source);
            EXPECT_EQ(moved, kinds[from]);
            EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move)

            // The move constructor starts with no old contents, unlike the move assignment above,
            // and must also leave its source empty.
            Value constructed(std::move(moved));
            EXPECT_EQ(constructed, kinds[from]);
            EXPECT_TRUE(moved.IsEmpty());  // NOLINT(bugprone-use-after-move)

            Value& self = target;
            // An assignment that released the target's contents before reading the source would
            // lose them here, where both are one object.
            target = self;
            EXPECT_EQ(target, kinds[from]);
        }
    }
    // A vector that grows moves its values: the texts survive the move of their storage.
    std::vector<Value> grown;
    // No room is reserved, so the vector has to reallocate while it fills. The texts differ per
    // index: 7 gives twenty sevens and 42 gives forty characters, so mixed-up contents would show.
    for (int i = 0; i < 100; ++i) grown.emplace_back(QString::number(i).repeated(20));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(grown[static_cast<std::size_t>(i)].ToString(), QString::number(i).repeated(20));
    // StringIf gives a null pointer for a value that holds no text; it does not convert the
    // integer.
    EXPECT_EQ(Value(5).StringIf(), nullptr);
}

}  // namespace
}  // namespace horvik
