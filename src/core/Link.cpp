/*
 * Builds record links from a location and a counter, takes them apart again and converts them to
 * and from the decimal form that people read and type. Make and Prefix write fixed-width hex
 * through WriteHex; LocationOf and CounterOf read it back through ParseHex, which refuses bad
 * digits. Display falls back on the stored text where parsing fails, while FromEntry turns
 * unusable parts into 0.
 */
#include "core/Link.h"

#include <cstdio>

namespace horvik {

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Read in place: exports turn every record's links into their display form.
std::optional<std::uint32_t> ParseHex(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    std::uint64_t v = 0;
    for (QChar c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value is at most 32 bits wide before the next
        // multiplication and cannot overflow 64 bits.
        if (v > 0xFFFFFFFFULL) return std::nullopt;
    }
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
    // Fills from the right, lowest four bits first: 420 at width 8 gives "000001A4".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(kDigits[value & 0xFu]);
        value >>= 4;
    }
}

}  // namespace

QString Link::Prefix(std::uint32_t location) {
    Q_ASSERT(location <= kMaxLocation);
    QString prefix(4, Qt::Uninitialized);
    // The mask keeps the prefix at four digits where the assertion is compiled out.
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
    return ParseHex(QStringView(link).first(4));
}

std::optional<std::uint32_t> Link::CounterOf(const QString& link) {
    if (link.size() != kLength) return std::nullopt;
    return ParseHex(QStringView(link).sliced(4));
}

QString Link::Display(const QString& stored) {
    if (stored.size() != kLength) return stored;
    const std::optional<std::uint32_t> location = LocationOf(stored);
    const std::optional<std::uint32_t> counter = CounterOf(stored);
    if (!location || !counter) return stored;
    // The all-zero link means no link, so it shows as empty and not as "0-0".
    if (*location == 0 && *counter == 0) return QString();
    // The longest result, "65535-4294967295", has 16 characters and fits with its terminator.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%u-%u", static_cast<unsigned>(*location),
                                     static_cast<unsigned>(*counter));
    return QString::fromLatin1(text, length);
}

// "1-420" becomes "0001000001A4". In "1-2-3" the right part is "2-3", which is no number, so the
// counter is 0. When both parts fail, the result is the all-zero link that IsEmpty accepts.
QString Link::FromEntry(const QString& typed) {
    qsizetype dash = typed.indexOf(QLatin1Char('-'));
    if (dash < 0) return typed;
    return Make(DecimalOrZero(typed.left(dash), kMaxLocation), DecimalOrZero(typed.mid(dash + 1), 0xFFFFFFFFULL));
}

}  // namespace horvik
