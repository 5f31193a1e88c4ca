#include "core/Value.h"

#include <cmath>
#include <limits>

namespace horvik {

namespace {

// Truncation toward zero that stays defined for values no integer can hold.
std::int64_t TruncatedInteger(double v) {
    if (std::isnan(v)) return 0;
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

std::int64_t Value::ToInteger() const {
    switch (Kind()) {
        case ValueKind::Integer:
            return std::get<std::int64_t>(m_data);
        case ValueKind::Number:
            return TruncatedInteger(std::get<double>(m_data));
        case ValueKind::Money:
            return std::get<Money>(m_data).Units() / Money::kScale;
        case ValueKind::DateTime:
            return TruncatedInteger(std::get<DateTime>(m_data).Days());
        case ValueKind::Boolean:
            return std::get<bool>(m_data) ? 1 : 0;
        case ValueKind::String: {
            // Whole numbers exactly, beyond the 53 bits a double holds; others through the number.
            bool ok = false;
            std::int64_t v = std::get<QString>(m_data).trimmed().toLongLong(&ok);
            return ok ? v : TruncatedInteger(TextNumber(std::get<QString>(m_data)));
        }
        default:
            return 0;
    }
}

double Value::ToNumber() const {
    switch (Kind()) {
        case ValueKind::Integer:
            return static_cast<double>(std::get<std::int64_t>(m_data));
        case ValueKind::Number:
            return std::get<double>(m_data);
        case ValueKind::Money:
            return std::get<Money>(m_data).ToDouble();
        case ValueKind::DateTime:
            return std::get<DateTime>(m_data).Days();
        case ValueKind::Boolean:
            return std::get<bool>(m_data) ? 1.0 : 0.0;
        case ValueKind::String:
            return TextNumber(std::get<QString>(m_data));
        default:
            return 0.0;
    }
}

Money Value::ToMoney() const {
    switch (Kind()) {
        case ValueKind::Money:
            return std::get<Money>(m_data);
        case ValueKind::Integer: {
            std::int64_t v = std::get<std::int64_t>(m_data);
            constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / Money::kScale;
            if (v > kLimit || v < -kLimit) return Money::FromDouble(static_cast<double>(v));
            return Money::FromUnits(v * Money::kScale);
        }
        // Through the number: a double converts by its shortest decimal, so text rounds as it is written.
        default:
            return Money::FromDouble(ToNumber());
    }
}

DateTime Value::ToDateTime() const {
    if (Kind() == ValueKind::DateTime) return std::get<DateTime>(m_data);
    return DateTime(ToNumber());
}

bool Value::ToBool() const {
    switch (Kind()) {
        case ValueKind::Boolean:
            return std::get<bool>(m_data);
        case ValueKind::String: {
            const QString s = std::get<QString>(m_data).trimmed();
            if (s.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0 ||
                s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
                return true;
            }
            return TextNumber(s) != 0.0;
        }
        default:
            return ToNumber() != 0.0;
    }
}

QString Value::ToString() const {
    switch (Kind()) {
        case ValueKind::String:
            return std::get<QString>(m_data);
        case ValueKind::Integer:
            return QString::number(std::get<std::int64_t>(m_data));
        case ValueKind::Number:
            return QString::number(std::get<double>(m_data), 'g', 15);
        case ValueKind::Money:
            return std::get<Money>(m_data).ToString(2);
        case ValueKind::DateTime:
            return QString::number(std::get<DateTime>(m_data).Days(), 'g', 15);
        case ValueKind::Boolean:
            return std::get<bool>(m_data) ? QStringLiteral("Yes") : QStringLiteral("No");
        case ValueKind::Bytes:
            return QString::fromUtf8(std::get<QByteArray>(m_data));
        default:
            return QString();
    }
}

int Value::CompareConverted(ValueKind kind, const Value& a, const Value& b) {
    switch (kind) {
        case ValueKind::String: {
            // A value that holds text is read in place; only the other one is converted.
            const QString* at = std::get_if<QString>(&a.m_data);
            const QString* bt = std::get_if<QString>(&b.m_data);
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
    if (Kind() == ValueKind::Bytes) return std::get<QByteArray>(m_data);
    return ToString().toUtf8();
}

}  // namespace horvik
