#include "core/Link.h"

namespace horvik {

namespace {

bool IsHexDigits(const QString& text) {
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> ParseHex(const QString& text) {
    if (text.isEmpty() || !IsHexDigits(text)) return std::nullopt;
    bool ok = false;
    auto v = text.toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFFFFULL) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// A part of a typed link; one that is no number, or too large for its digits, counts as 0.
std::uint32_t DecimalOrZero(const QString& text, std::uint64_t maximum) {
    bool ok = false;
    auto v = text.trimmed().toULongLong(&ok, 10);
    return ok && v <= maximum ? static_cast<std::uint32_t>(v) : 0;
}

}  // namespace

bool Link::IsEmpty(const QString& link) { return link.size() < kLength || link == QStringLiteral("000000000000"); }

QString Link::Prefix(std::uint32_t location) {
    Q_ASSERT(location <= kMaxLocation);
    return QStringLiteral("%1").arg(location & kMaxLocation, 4, 16, QLatin1Char('0')).toUpper();
}

QString Link::Make(std::uint32_t location, std::uint32_t counter) {
    return Prefix(location) + QStringLiteral("%1").arg(counter, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> Link::LocationOf(const QString& link) {
    if (link.size() != kLength) return std::nullopt;
    return ParseHex(link.left(4));
}

std::optional<std::uint32_t> Link::CounterOf(const QString& link) {
    if (link.size() != kLength) return std::nullopt;
    return ParseHex(link.mid(4));
}

QString Link::Display(const QString& stored) {
    if (stored.contains(QLatin1Char('-'))) return stored;
    if (stored.size() != kLength || !IsHexDigits(stored)) return stored;
    if (IsEmpty(stored)) return QString();
    return QString::number(*LocationOf(stored)) + QLatin1Char('-') + QString::number(*CounterOf(stored));
}

QString Link::FromEntry(const QString& typed) {
    qsizetype dash = typed.indexOf(QLatin1Char('-'));
    if (dash < 0) return typed;
    return Make(DecimalOrZero(typed.left(dash), kMaxLocation), DecimalOrZero(typed.mid(dash + 1), 0xFFFFFFFFULL));
}

}  // namespace horvik
