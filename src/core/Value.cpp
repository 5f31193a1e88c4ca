/*
 * Converts a tagged value to other kinds, and tests two values for equality or order. The
 * Converted methods switch on the stored kind and fall back to zero, false or empty text where it
 * has no counterpart; text that is no number counts as zero. Money and booleans go through
 * ToNumber for kinds they don't treat themselves. Equality never converts, while CompareConverted
 * brings both sides to the given kind first.
 */
#include "core/Value.h"

#include <cmath>
#include <limits>

namespace horvik {

namespace {

// Truncation toward zero that stays defined for values no integer can hold.
std::int64_t TruncatedInteger(double v) {
    // NaN fails both limit tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // Slightly below the 64-bit limit of about 9.223e18, so whatever passes both tests fits the
    // cast. Values from here on go to the end of the range, and -2.7 gives -2.
    constexpr double kLimit = 9.2e18;
    if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(v));
}

double TextNumber(const QString& text) {
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace

std::int64_t Value::ConvertedInteger() const {
    switch (Kind()) {
        case ValueKind::Integer:
            return m_integer;
        case ValueKind::Number:
            return TruncatedInteger(m_number);
        case ValueKind::Money:
            // Integer division cuts toward zero, as TruncatedInteger does for numbers: -1.75 gives
            // -1.
            return m_money.Units() / Money::kScale;
        case ValueKind::DateTime:
            return TruncatedInteger(m_dateTime.Days());
        case ValueKind::Boolean:
            return m_bool ? 1 : 0;
        case ValueKind::String: {
            // Whole numbers exactly, beyond the 53 bits a double holds; others through the number.
            bool ok = false;
            std::int64_t v = m_string.trimmed().toLongLong(&ok);
            // "12.7" is no whole number and gives 12 by way of the double. Digits too many for 64
            // bits take the same way and end at the limit.
            return ok ? v : TruncatedInteger(TextNumber(m_string));
        }
        default:
            return 0;
    }
}

double Value::ConvertedNumber() const {
    switch (Kind()) {
        case ValueKind::Integer:
            return static_cast<double>(m_integer);
        case ValueKind::Number:
            return m_number;
        case ValueKind::Money:
            return m_money.ToDouble();
        case ValueKind::DateTime:
            return m_dateTime.Days();
        case ValueKind::Boolean:
            return m_bool ? 1.0 : 0.0;
        case ValueKind::String:
            return TextNumber(m_string);
        default:
            return 0.0;
    }
}

Money Value::ConvertedMoney() const {
    switch (Kind()) {
        case ValueKind::Money:
            return m_money;
        case ValueKind::Integer: {
            std::int64_t v = m_integer;
            constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / Money::kScale;
            // Tested before multiplying, since signed overflow is undefined. Larger amounts take
            // the route through the double.
            if (v > kLimit || v < -kLimit) return Money::FromDouble(static_cast<double>(v));
            return Money::FromUnits(v * Money::kScale);
        }
        // Through the number: a double converts by its shortest decimal, so text rounds as it is written.
        default:
            return Money::FromDouble(ToNumber());
    }
}

bool Value::ConvertedBool() const {
    switch (Kind()) {
        case ValueKind::Boolean:
            return m_bool;
        case ValueKind::String: {
            const QString s = m_string.trimmed();
            if (s.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0 ||
                s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
                return true;
            }
            // "-2.5" is true; "No", blank text and other words read as 0 and are false.
            return TextNumber(s) != 0.0;
        }
        default:
            return ToNumber() != 0.0;
    }
}

QString Value::ConvertedString() const {
    switch (Kind()) {
        case ValueKind::String:
            return m_string;
        case ValueKind::Integer:
            return QString::number(m_integer);
        case ValueKind::Number:
            // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3". Reading the
            // text back may therefore give a slightly different double.
            return QString::number(m_number, 'g', 15);
        case ValueKind::Money:
            return m_money.ToString(2);
        case ValueKind::DateTime:
            return QString::number(m_dateTime.Days(), 'g', 15);
        case ValueKind::Boolean:
            // ConvertedBool takes both words back: "Yes" by name, "No" because it is no number.
            return m_bool ? QStringLiteral("Yes") : QStringLiteral("No");
        case ValueKind::Bytes:
            return QString::fromUtf8(m_bytes);
        default:
            return QString();
    }
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must agree first, so the integer 1 differs from the number 1.0, and Empty differs from
    // Null.
    if (a.m_kind != b.m_kind) return false;
    switch (a.m_kind) {
        case ValueKind::Empty:
        case ValueKind::Null:
            return true;
        case ValueKind::Integer:
            return a.m_integer == b.m_integer;
        case ValueKind::Number:
            return a.m_number == b.m_number;
        case ValueKind::Money:
            return a.m_money == b.m_money;
        case ValueKind::DateTime:
            return a.m_dateTime == b.m_dateTime;
        case ValueKind::Boolean:
            return a.m_bool == b.m_bool;
        case ValueKind::String:
            return a.m_string == b.m_string;
        case ValueKind::Bytes:
            return a.m_bytes == b.m_bytes;
    }
    return false;
}

// The given kind decides the outcome: 2.7 and 2 are equal as Integer but not as Number. Text is
// ordered with regard to case. Empty and Null as the kind make any two values equal.
int Value::CompareConverted(ValueKind kind, const Value& a, const Value& b) {
    switch (kind) {
        case ValueKind::String: {
            // A value that holds text is read in place; only the other one is converted.
            const QString* at = a.StringIf();
            const QString* bt = b.StringIf();
            const QString ac = at == nullptr ? a.ToString() : QString();
            const QString bc = bt == nullptr ? b.ToString() : QString();
            return Sign((at != nullptr ? *at : ac).compare(bt != nullptr ? *bt : bc, Qt::CaseSensitive));
        }
        case ValueKind::Integer:
            return ThreeWay(a.ToInteger(), b.ToInteger());
        case ValueKind::Number:
            return ThreeWay(a.ToNumber(), b.ToNumber());
        case ValueKind::DateTime:
            return ThreeWay(a.ToDateTime(), b.ToDateTime());
        case ValueKind::Money:
            return ThreeWay(a.ToMoney(), b.ToMoney());
        case ValueKind::Boolean:
            return ThreeWay(a.ToBool(), b.ToBool());
        case ValueKind::Bytes:
            return ThreeWay(a.ToBytes(), b.ToBytes());
        default:
            return 0;
    }
}

QByteArray Value::ToBytes() const {
    // Stored bytes are returned directly, because a detour through text would replace sequences
    // that are not valid UTF-8.
    if (Kind() == ValueKind::Bytes) return m_bytes;
    return ToString().toUtf8();
}

}  // namespace horvik
