#pragma once

#include "core/Value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The pieces of the PostgreSQL engine that need no connection: statement text, error numbers and the
// conversion of values to and from the server's text forms.
namespace horvik::pg {

// The server's fixed type numbers (pg_type OIDs) of the types the conversions know.
namespace type {
inline constexpr unsigned kBool = 16;
inline constexpr unsigned kBytea = 17;
inline constexpr unsigned kName = 19;
inline constexpr unsigned kInt8 = 20;
inline constexpr unsigned kInt2 = 21;
inline constexpr unsigned kInt4 = 23;
inline constexpr unsigned kText = 25;
inline constexpr unsigned kOid = 26;
inline constexpr unsigned kFloat4 = 700;
inline constexpr unsigned kFloat8 = 701;
inline constexpr unsigned kUnknown = 705;
inline constexpr unsigned kVarchar = 1043;
inline constexpr unsigned kNumeric = 1700;
}  // namespace type

// "?" placeholders numbered $1..$n in order. A "?" inside a quoted literal or identifier, a
// dollar-quoted body or a comment is text, not a placeholder.
struct TranslatedSql {
    QString sql;
    int parameters = 0;
};
[[nodiscard]] TranslatedSql TranslatePlaceholders(const QString& sql);

// SQLSTATE codes as error numbers: five digits read as that number ("23505" is 23505); a code with
// letters is 100000 plus its value in base 36, so every code has a number of its own and back.
[[nodiscard]] int SqlStateNumber(const QByteArray& sqlState);
[[nodiscard]] QByteArray SqlStateOf(int number);

// A bound value as it goes to the server: text form, or raw bytes for bytea; null when empty.
struct Param {
    QByteArray data;
    bool isNull = true;
    bool binary = false;
};
// The value converted for a parameter of the given type. The value first becomes what the embedded
// engine stores for its kind (Boolean 0/1, Money its units, date-times their day count), so both
// engines keep the same numbers; a whole-number parameter takes a number's whole part.
[[nodiscard]] Param ParamFor(const Value& value, unsigned type);

// Readers of a column value in the server's text form (NUL-terminated, len bytes), giving what the
// embedded engine gives for the same stored value.
[[nodiscard]] std::int64_t IntegerFrom(const char* text, int len, unsigned type);
[[nodiscard]] double NumberFrom(const char* text, int len, unsigned type);
[[nodiscard]] QString TextFrom(const char* text, int len, unsigned type);
[[nodiscard]] QByteArray BytesFrom(const char* text, int len, unsigned type);

// The shortest text that reads back as the same double, in the server's spelling of the special values.
[[nodiscard]] QByteArray NumberText(double value);

// A PostgreSQL name (at most 63 bytes) for an index name of any length: longer names keep their start
// and end with a hash of the whole, so that two long names never meet in the truncated part.
[[nodiscard]] QString ObjectName(const QString& name);

}  // namespace horvik::pg
