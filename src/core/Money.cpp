#include "core/Money.h"

#include <cmath>
#include <cstdlib>

namespace horvik {

Money Money::FromDouble(double value) {
    return Money(static_cast<std::int64_t>(std::llround(value * static_cast<double>(kScale))));
}

Money Money::Parse(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool good = false;
    double v = t.isEmpty() ? 0.0 : t.toDouble(&good);
    if (t.isEmpty()) good = true;
    if (ok != nullptr) *ok = good && std::isfinite(v);
    return (good && std::isfinite(v)) ? FromDouble(v) : Money();
}

Money Money::Times(double factor) const {
    return Money(static_cast<std::int64_t>(std::llround(static_cast<double>(m_units) * factor)));
}

QString Money::ToString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    std::int64_t divisor = 1;
    for (int i = decimals; i < 4; ++i) divisor *= 10;
    std::int64_t magnitude = std::llabs(m_units);
    std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    QString out = QString::number(rounded / scale);
    if (decimals > 0) {
        out += QLatin1Char('.') + QStringLiteral("%1").arg(rounded % scale, decimals, 10, QLatin1Char('0'));
    }
    if (m_units < 0 && rounded != 0) out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace horvik
