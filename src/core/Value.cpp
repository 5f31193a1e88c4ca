#include "core/Value.h"

#include <cmath>

namespace horvik {

std::int64_t Value::ToInteger() const {
    switch (Kind()) {
        case ValueKind::Integer: return std::get<std::int64_t>(m_data);
        case ValueKind::Number: return static_cast<std::int64_t>(std::trunc(std::get<double>(m_data)));
        case ValueKind::Money: return std::get<Money>(m_data).Units() / Money::kScale;
        case ValueKind::DateTime: return static_cast<std::int64_t>(std::trunc(std::get<DateTime>(m_data).Days()));
        case ValueKind::Boolean: return std::get<bool>(m_data) ? 1 : 0;
        case ValueKind::String: return std::get<QString>(m_data).trimmed().toLongLong();
        default: return 0;
    }
}

double Value::ToNumber() const {
    switch (Kind()) {
        case ValueKind::Integer: return static_cast<double>(std::get<std::int64_t>(m_data));
        case ValueKind::Number: return std::get<double>(m_data);
        case ValueKind::Money: return std::get<Money>(m_data).ToDouble();
        case ValueKind::DateTime: return std::get<DateTime>(m_data).Days();
        case ValueKind::Boolean: return std::get<bool>(m_data) ? 1.0 : 0.0;
        case ValueKind::String: return std::get<QString>(m_data).trimmed().toDouble();
        default: return 0.0;
    }
}

Money Value::ToMoney() const {
    switch (Kind()) {
        case ValueKind::Money: return std::get<Money>(m_data);
        case ValueKind::Integer: return Money::FromUnits(std::get<std::int64_t>(m_data) * Money::kScale);
        default: return Money::FromDouble(ToNumber());
    }
}

DateTime Value::ToDateTime() const {
    if (Kind() == ValueKind::DateTime) return std::get<DateTime>(m_data);
    return DateTime(ToNumber());
}

bool Value::ToBool() const {
    switch (Kind()) {
        case ValueKind::Boolean: return std::get<bool>(m_data);
        case ValueKind::String: {
            const QString& s = std::get<QString>(m_data);
            return s.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0 ||
                   s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("1");
        }
        default: return ToNumber() != 0.0;
    }
}

QString Value::ToString() const {
    switch (Kind()) {
        case ValueKind::String: return std::get<QString>(m_data);
        case ValueKind::Integer: return QString::number(std::get<std::int64_t>(m_data));
        case ValueKind::Number: return QString::number(std::get<double>(m_data), 'g', 15);
        case ValueKind::Money: return std::get<Money>(m_data).ToString(2);
        case ValueKind::DateTime: return QString::number(std::get<DateTime>(m_data).Days(), 'g', 15);
        case ValueKind::Boolean: return std::get<bool>(m_data) ? QStringLiteral("Yes") : QStringLiteral("No");
        case ValueKind::Bytes: return QString::fromUtf8(std::get<QByteArray>(m_data));
        default: return QString();
    }
}

QByteArray Value::ToBytes() const {
    if (Kind() == ValueKind::Bytes) return std::get<QByteArray>(m_data);
    return ToString().toUtf8();
}

}  // namespace horvik
