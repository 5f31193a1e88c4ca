/*
 * Names the kinds of formula values and renders a value as one line of text, keeping no state
 * between calls.
 */
#include "reports/formula/FormulaValue.h"

#include "core/DateTime.h"

#include <cmath>

namespace horvik {

QString FKindName(FKind kind) {
    switch (kind) {
        case FKind::Empty: return QStringLiteral("Empty");
        case FKind::Null: return QStringLiteral("Null");
        case FKind::Integer: return QStringLiteral("Integer");
        case FKind::Number: return QStringLiteral("Number");
        case FKind::DateTime: return QStringLiteral("DateTime");
        case FKind::Boolean: return QStringLiteral("Boolean");
        case FKind::String: return QStringLiteral("String");
    }
    return QString();
}

QString PlainText(const FValue& v) {
    switch (v.kind) {
        case FKind::String: return v.s;
        case FKind::Integer: return QString::number(v.i);
        // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3.
        case FKind::Number: return QString::number(v.d, 'g', 15);
        case FKind::Boolean: return v.b ? QStringLiteral("True") : QStringLiteral("False");
        case FKind::DateTime: {
            // Rounding comes before the split into date and time so that a carry reaches the date:
            // 23:59:59.6 prints as 00:00:00 of the next day, where rounding the time alone would
            // keep the old date.
            const double seconds = std::round(DateTime(v.d).LinearDays() * DateTime::kSecondsPerDay);
            const DateTime t = DateTime::FromLinearDays(seconds / DateTime::kSecondsPerDay);
            return t.Date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                   t.Time().toString(QStringLiteral("HH:mm:ss"));
        }
        default: return QString();
    }
}

}  // namespace horvik
