#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace horvik {

// A record number: 12 upper-case hex digits, 4 for the location that created the record and 8 for a
// counter per table and location. The empty text, "000000000000" and any text shorter than 12
// characters mean "no link".
class Link {
public:
    static constexpr int kLength = 12;
    // Location numbers fit the 4 hex digits of the prefix.
    static constexpr std::uint32_t kMaxLocation = 0xFFFF;

    static bool IsEmpty(const QString& link);
    static QString Make(std::uint32_t location, std::uint32_t counter);
    // The 4-digit location prefix of a location number.
    static QString Prefix(std::uint32_t location);
    static std::optional<std::uint32_t> LocationOf(const QString& link);
    static std::optional<std::uint32_t> CounterOf(const QString& link);

    // "1-420" for 0001000001A4; an empty link shows empty, other texts (already containing "-",
    // or not 12 hex digits) show as stored.
    static QString Display(const QString& stored);
    // Text typed into a link field: with "-" it is location-counter in decimal, split at the first "-"
    // (a part that is not a number, or too large for its digits, counts as 0); without "-" it is stored
    // as typed.
    static QString FromEntry(const QString& typed);
};

}  // namespace horvik
