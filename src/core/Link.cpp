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

namespace {

// Upper-case hexadecimal digits, zero-padded to the width: every insert makes a link.
void WriteHex(QChar* out, std::uint32_t value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(kDigits[value & 0xFu]);
        value >>= 4;
    }
}

}  // namespace

QString Link::Prefix(std::uint32_t location) {
    Q_ASSERT(location <= kMaxLocation);
    QString prefix(4, Qt::Uninitialized);
    WriteHex(prefix.data(), location & kMaxLocation, 4);
    return prefix;
}

QString Link::Make(std::uint32_t location, std::uint32_t counter) {
    Q_ASSERT(location <= kMaxLocation);
    QString link(kLength, Qt::Uninitialized);
    WriteHex(link.data(), location & kMaxLocation, 4);
    WriteHex(link.data() + 4, counter, 8);
    return link;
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
