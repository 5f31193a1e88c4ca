/*
 * Turns statement text, error codes and values into the forms a PostgreSQL server takes, and reads
 * column values back, keeping no state between calls. TranslatePlaceholders walks a statement
 * once, copying quoted and commented stretches whole and numbering the placeholders between them.
 * On the way out, ParamFor converts by the value's kind, and the parameter's type then decides
 * between text and raw bytes. On the way in, the From readers choose by column type, and a number
 * that cannot be parsed becomes 0 instead of an error. NumberText and ParseNumber share the
 * spelling of the special values, so they must change together.
 */
#include "store/engine/postgres/PgSql.h"

#include <libpq-fe.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace horvik::pg {

namespace {

// "$" counts because PostgreSQL allows it inside a name after the first character: in a$b$c it
// opens no quote.
bool IsIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The tag of a dollar quote starting at i ("$$" or "$tag$"), or an empty string when there is none.
QString DollarTag(const QString& sql, qsizetype i) {
    // Expects sql[i] to be the "$". For "$$" the loop below does not move, and the two characters
    // are the whole tag.
    qsizetype j = i + 1;
    if (j < sql.size() && sql[j].isDigit()) return QString();  // $1 is a parameter
    while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
    if (j < sql.size() && sql[j] == QLatin1Char('$')) return sql.mid(i, j - i + 1);
    return QString();
}

// Drops the fraction towards zero (-12.7 gives -12) and clamps, since casting a NaN or an
// out-of-range double to an integer is undefined. The limit lies a little under 2^63 (about
// 9.223e18), so values from 9.2e18 up already become the maximum.
std::int64_t Truncated(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kLimit = 9.2e18;
    if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(v));
}

bool IsWholeNumberType(unsigned t) {
    return t == type::kInt8 || t == type::kInt4 || t == type::kInt2 || t == type::kOid;
}

Param TextParam(QByteArray data) { return Param{std::move(data), false, false}; }
// Binary form hands bytea its bytes as they are; in text form the server would read backslashes in
// them as escapes.
Param BinaryParam(QByteArray data) { return Param{std::move(data), false, true}; }

Param IntegerParam(std::int64_t v, unsigned t) {
    if (t == type::kBool) return TextParam(v != 0 ? "t" : "f");
    QByteArray digits = QByteArray::number(static_cast<qlonglong>(v));
    return t == type::kBytea ? BinaryParam(digits) : TextParam(digits);
}

Param NumberParam(double v, unsigned t) {
    if (t == type::kBool) return TextParam(v != 0.0 ? "t" : "f");
    if (IsWholeNumberType(t)) return TextParam(QByteArray::number(static_cast<qlonglong>(Truncated(v))));
    return t == type::kBytea ? BinaryParam(NumberText(v)) : TextParam(NumberText(v));
}

double ParseNumber(const QByteArray& text, bool* ok) {
    // The server spells the special values its own way; Qt reads only its own spelling.
    if (text == "NaN") {
        *ok = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == "Infinity") {
        *ok = true;
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-Infinity") {
        *ok = true;
        return -std::numeric_limits<double>::infinity();
    }
    return text.toDouble(ok);
}

// The length comes from libpq and not from a terminator, because the decoded bytes may contain
// zeros. The buffer belongs to libpq, so it is copied and then released with PQfreemem.
QByteArray Unescaped(const char* text) {
    std::size_t size = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    if (raw == nullptr) return QByteArray();
    QByteArray out(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size));
    PQfreemem(raw);
    return out;
}

}  // namespace

TranslatedSql TranslatePlaceholders(const QString& sql) {
    TranslatedSql out;
    out.sql.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies from i up to end and moves i there, so each branch consumes what it copies and the
    // loop always advances.
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('?')) {
            out.sql += QLatin1Char('$') + QString::number(++out.parameters);
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // E'...' strings take backslash escapes; everywhere else a doubled quote is the escape,
            // which the scan meets as a close and a reopen.
            const bool escapes = c == QLatin1Char('\'') && i > 0 &&
                                 (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !IsIdentifierChar(sql[i - 2]));
            // An escaped character is skipped together with its backslash, so the quote in E'a\'?'
            // does not close the literal. That step can carry j past the end, hence the std::min
            // below, which also copies an unterminated literal to the end of the text.
            qsizetype j = i + 1;
            while (j < n && sql[j] != c) j += (escapes && sql[j] == QLatin1Char('\\')) ? 2 : 1;
            copyUntil(std::min(j + 1, n));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // Block comments nest.
            int depth = 0;
            qsizetype j = i;
            while (j < n) {
                if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else if (sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/')) {
                    j += 2;
                    if (--depth == 0) break;
                } else {
                    ++j;
                }
            }
            copyUntil(std::min(j, n));
        } else if (c == QLatin1Char('$') && (i == 0 || !IsIdentifierChar(sql[i - 1]))) {
            const QString tag = DollarTag(sql, i);
            if (tag.isEmpty()) {
                copyUntil(i + 1);
            } else {
                // The search starts behind the opening tag, which would otherwise match itself.
                // Only the same tag closes the body, so a "$$" inside $f$...$f$ is plain text.
                qsizetype end = sql.indexOf(tag, i + tag.size());
                copyUntil(end < 0 ? n : end + tag.size());
            }
        } else if (IsIdentifierChar(c)) {
            // A word is copied whole, so that a "$" inside it never starts a quote.
            qsizetype j = i;
            while (j < n && IsIdentifierChar(sql[j])) ++j;
            copyUntil(j);
        } else {
            copyUntil(i + 1);
        }
    }
    return out;
}

// "42P01" is 6844177 in base 36 and becomes 6944177; the largest code, "ZZZZZ", still fits an int.
// A wrong length or a character outside 0-9 and A-Z gives 0, as does "00000".
int SqlStateNumber(const QByteArray& sqlState) {
    if (sqlState.size() != 5) return 0;
    bool digits = true;
    int base36 = 0;
    for (char ch : sqlState) {
        int d = 0;
        if (ch >= '0' && ch <= '9') {
            d = ch - '0';
        } else if (ch >= 'A' && ch <= 'Z') {
            d = ch - 'A' + 10;
            digits = false;
        } else {
            return 0;
        }
        base36 = base36 * 36 + d;
    }
    return digits ? sqlState.toInt() : 100000 + base36;
}

QByteArray SqlStateOf(int number) {
    if (number <= 0) return QByteArray();
    // Padding restores leading zeros lost in the number: 1007 becomes "01007".
    if (number < 100000) return QByteArray::number(number).rightJustified(5, '0');
    int v = number - 100000;
    QByteArray out(5, '0');
    // Digits come out lowest first, so the text is filled from the right; unused places keep their
    // '0'.
    for (int k = 4; k >= 0; --k) {
        const int d = v % 36;
        out[k] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        v /= 36;
    }
    return out;
}

Param ParamFor(const Value& value, unsigned t) {
    switch (value.Kind()) {
        case ValueKind::Empty:
        case ValueKind::Null:
            // A default Param is already null, so both kinds are sent as SQL NULL.
            return Param{};
        case ValueKind::Integer:
            return IntegerParam(value.ToInteger(), t);
        case ValueKind::Boolean:
            return IntegerParam(value.ToBool() ? 1 : 0, t);
        case ValueKind::Money:
            return IntegerParam(value.ToMoney().Units(), t);
        case ValueKind::Number:
        case ValueKind::DateTime:
            return NumberParam(value.ToNumber(), t);
        case ValueKind::String: {
            QByteArray utf8 = value.ToString().toUtf8();
            return t == type::kBytea ? BinaryParam(utf8) : TextParam(utf8);
        }
        case ValueKind::Bytes:
            return t == type::kBytea ? BinaryParam(value.ToBytes()) : TextParam(value.ToBytes());
    }
    return Param{};
}

QByteArray NumberText(double v) {
    if (std::isnan(v)) return QByteArrayLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

std::int64_t IntegerFrom(const char* text, int len, unsigned t) {
    if (t == type::kBool) return len > 0 && text[0] == 't' ? 1 : 0;
    const QByteArray raw = t == type::kBytea ? Unescaped(text) : QByteArray::fromRawData(text, len);
    bool ok = false;
    // Whole numbers are tried first because a double holds integers exactly only up to 2^53. Text
    // such as "12.7" or "1e3" fails here and goes through ParseNumber, giving 12 and 1000.
    const qlonglong whole = raw.trimmed().toLongLong(&ok);
    if (ok) return whole;
    const double number = ParseNumber(raw.trimmed(), &ok);
    return ok ? Truncated(number) : 0;
}

double NumberFrom(const char* text, int len, unsigned t) {
    if (t == type::kBool) return len > 0 && text[0] == 't' ? 1.0 : 0.0;
    // fromRawData does not copy, so the caller's buffer must stay valid until this returns.
    const QByteArray raw = t == type::kBytea ? Unescaped(text) : QByteArray::fromRawData(text, len);
    bool ok = false;
    const double number = ParseNumber(raw.trimmed(), &ok);
    return ok ? number : 0.0;
}

QString TextFrom(const char* text, int len, unsigned t) {
    if (t == type::kBool) return len > 0 && text[0] == 't' ? QStringLiteral("1") : QStringLiteral("0");
    if (t == type::kBytea) return QString::fromUtf8(Unescaped(text));
    return QString::fromUtf8(text, len);
}

QByteArray BytesFrom(const char* text, int len, unsigned t) {
    if (t == type::kBool) return len > 0 && text[0] == 't' ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    if (t == type::kBytea) return Unescaped(text);
    return QByteArray(text, len);
}

// The limit counts UTF-8 bytes, not characters. The suffix is always 9 bytes, "~" and eight padded
// hex digits, which leaves 54 for the head: a 70-letter ASCII name keeps its first 54 letters.
// Another hash or suffix would give a long name a different result than before.
QString ObjectName(const QString& name) {
    constexpr qsizetype kMaxBytes = 63;
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= kMaxBytes) return name;
    // FNV-1a: the same on every workstation and in every run, unlike qHash.
    std::uint32_t hash = 2166136261u;
    for (char ch : utf8) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
    }
    const QString suffix = QLatin1Char('~') + QString::number(hash, 16).rightJustified(8, QLatin1Char('0'));
    QString head = name;
    // Chopping removes one UTF-16 unit at a time and may split a surrogate pair; the second
    // condition then drops the half left behind.
    while (head.toUtf8().size() + suffix.size() > kMaxBytes || (!head.isEmpty() && head.back().isHighSurrogate())) {
        head.chop(1);
    }
    return head + suffix;
}

}  // namespace horvik::pg
