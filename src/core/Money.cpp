#include "core/Money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace horvik {

namespace {

constexpr int kDecimals = 4;
constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max();

// Reads a plain decimal text exactly (no binary fraction in between): an optional sign, digits with
// grouping commas, an optional point and more digits. Decimals past the fourth round half away from zero.
std::optional<std::int64_t> ParseUnits(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::uint64_t units = 0;
    int digits = 0;
    int decimals = 0;
    bool roundUp = false;
    bool seenPoint = false;
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(kMaxUnits);
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char(',') && !seenPoint) continue;
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c.unicode() - u'0');
        ++digits;
        if (seenPoint && decimals >= kDecimals) {
            // Only the first dropped digit decides the rounding.
            if (decimals == kDecimals) roundUp = digit >= 5;
            ++decimals;
            continue;
        }
        if (seenPoint) ++decimals;
        if (units > (kLimit - digit) / 10) return std::nullopt;
        units = units * 10 + digit;
    }
    if (digits == 0) return std::nullopt;
    for (int d = std::min(decimals, kDecimals); d < kDecimals; ++d) {
        if (units > kLimit / 10) return std::nullopt;
        units *= 10;
    }
    if (roundUp) {
        if (units == kLimit) return std::nullopt;
        ++units;
    }
    auto signedUnits = static_cast<std::int64_t>(units);
    return negative ? -signedUnits : signedUnits;
}

}  // namespace

Money Money::FromDouble(double value) {
    if (!std::isfinite(value)) return Money();
    // The shortest text that reads back as the same double is the decimal the value stands for, so
    // 1.00005 rounds up although its binary form lies a little below.
    auto units = ParseUnits(QString::number(value, 'f', QLocale::FloatingPointShortest));
    if (units) return Money(*units);
    return Money(value < 0 ? -kMaxUnits : kMaxUnits);
}

Money Money::Parse(const QString& text, bool* ok) {
    QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok != nullptr) *ok = true;
        return Money();
    }
    auto units = ParseUnits(t);
    if (ok != nullptr) *ok = units.has_value();
    return units ? Money(*units) : Money();
}

Money Money::Times(double factor) const {
    double product = static_cast<double>(m_units) * factor;
    if (!std::isfinite(product)) return Money();
    if (std::fabs(product) >= static_cast<double>(kMaxUnits)) return Money(product < 0 ? -kMaxUnits : kMaxUnits);
    return Money(static_cast<std::int64_t>(std::llround(product)));
}

QString Money::ToString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > kDecimals) decimals = kDecimals;
    std::uint64_t divisor = 1;
    for (int i = decimals; i < kDecimals; ++i) divisor *= 10;
    // Unsigned magnitude, so the most negative amount has one too.
    std::uint64_t magnitude =
        m_units < 0 ? 0 - static_cast<std::uint64_t>(m_units) : static_cast<std::uint64_t>(m_units);
    std::uint64_t rounded = magnitude / divisor + (divisor > 1 && magnitude % divisor >= divisor / 2 ? 1 : 0);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    QString out = QString::number(rounded / scale);
    if (decimals > 0) {
        out += QLatin1Char('.') + QStringLiteral("%1").arg(rounded % scale, decimals, 10, QLatin1Char('0'));
    }
    if (m_units < 0 && rounded != 0) out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace horvik
