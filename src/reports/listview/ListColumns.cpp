/*
 * Turns the values of a report list into cell text and puts them in order. A column's kind comes
 * from a letter or from a value; AsColumnKind then fits numbers to it, and CellText writes the
 * cell. Numbers in a Real column go on to FormatNumber, which reads the chosen section of the
 * picture into a Picture. CompareCells works on the values and not on the text, so a column's
 * format has no effect on its order.
 */
#include "reports/listview/ListColumns.h"

#include "core/DateTime.h"
#include "core/TextFormats.h"
#include "reports/formula/DateText.h"

#include <QStringList>

#include <cmath>

namespace horvik {

std::optional<RVKind> KindOfLetter(QChar letter) {
    switch (letter.toUpper().unicode()) {
        case 'B':
            return RVKind::Boolean;
        case 'D':
            return RVKind::DateTime;
        case 'F':
            return RVKind::Real;
        case 'I':
            return RVKind::Integer;
        case 'S':
            return RVKind::String;
        default:
            return std::nullopt;
    }
}

RVKind KindOfValue(FKind kind) {
    switch (kind) {
        case FKind::Integer:
            return RVKind::Integer;
        case FKind::Number:
            return RVKind::Real;
        case FKind::DateTime:
            return RVKind::DateTime;
        case FKind::Boolean:
            return RVKind::Boolean;
        case FKind::Empty:
        case FKind::Null:
        case FKind::String:
            return RVKind::String;
    }
    return RVKind::String;
}

RVAlign RVColumn::Align() const {
    switch (kind) {
        case RVKind::Real:
        case RVKind::Integer:
            return RVAlign::Right;
        case RVKind::DateTime:
        case RVKind::Boolean:
            return RVAlign::Center;
        case RVKind::String:
            return RVAlign::Left;
    }
    return RVAlign::Left;
}

FValue AsColumnKind(FValue value, RVKind kind) {
    if (kind == RVKind::Real && value.kind == FKind::Integer) return FValue::Number(value.Real());
    // llround has no defined result for NaN or infinity, so such a value stays a Number. Halves:
    // 2.5 becomes 3 and -2.5 becomes -3.
    if (kind == RVKind::Integer && value.kind == FKind::Number && std::isfinite(value.d)) {
        return FValue::Integer(static_cast<std::int64_t>(std::llround(value.d)), 64);
    }
    return value;
}

namespace {

// One section of a number picture, read once per call: the literal text around the placeholders.
struct Picture {
    QString prefix;
    QString suffix;
    // Counts the 0 placeholders left of the point. With none, a zero integer part is left out: 0.5
    // under "#.00" becomes ".50".
    int minInteger = 0;
    // The place of the last 0 after the point, not the count of zeros: "0.0#" gives 1 of 2
    // decimals, "0.#0" gives 2 of 2.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// Splits at semicolons outside quotes.
QStringList Sections(const QString& picture) {
    // One empty section to begin with, so back() here and front() in FormatNumber are valid for an
    // empty picture too.
    QStringList out(QString{});
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out.back() += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            // The quote marks stay in the section, because ReadPicture needs them to tell literal
            // text from placeholders.
            out.back() += c;
        } else if (c == QLatin1Char(';')) {
            out << QString();
        } else {
            out.back() += c;
        }
    }
    return out;
}

Picture ReadPicture(const QString& section) {
    Picture p;
    bool seenDigit = false;
    bool afterPoint = false;
    // Text goes to the prefix until the first digit placeholder, then to the suffix: "(#,##0.00)"
    // gives "(" and ")".
    QString* literal = &p.prefix;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else {
                *literal += c;
            }
            continue;
        }
        switch (c.unicode()) {
            case '"':
            case '\'':
                quote = c;
                break;
            case '0':
            case '#':
                seenDigit = true;
                literal = &p.suffix;
                if (afterPoint) {
                    ++p.maxDecimals;
                    if (c == QLatin1Char('0')) p.minDecimals = p.maxDecimals;
                } else if (c == QLatin1Char('0')) {
                    ++p.minInteger;
                }
                break;
            case '.':
                afterPoint = true;
                break;
            case ',':
                if (!afterPoint) p.thousands = true;
                break;
            default:
                *literal += c;
                break;
        }
    }
    if (!seenDigit) p.minInteger = 0;
    return p;
}

}  // namespace

QString FormatNumber(double value, const QString& picture, const QLocale& locale) {
    if (!std::isfinite(value)) return QString::number(value);
    const QStringList sections = Sections(picture);
    const Picture positive = ReadPicture(sections.front());
    const double scale = std::pow(10.0, positive.maxDecimals);
    // Rounded as written, so a value that shows as zero takes the zero section.
    double rounded = std::round(std::abs(value) * scale) / scale;
    // With two decimals -0.004 rounds to 0, so it does not count as negative and gets no minus
    // sign or brackets.
    const bool negative = value < 0 && rounded != 0;
    Picture p = positive;
    bool minus = negative;
    if (rounded == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        p = ReadPicture(sections.at(2));
    } else if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        p = ReadPicture(sections.at(1));
        // The negative section shows the sign in its own way: -1234.5 under "#,##0.00;(#,##0.00)"
        // becomes "(1,234.50)" in a locale with comma and point.
        minus = false;
    }
    // QString::number writes a point whatever the locale, so the split below can rely on it; the
    // locale's separators come in afterwards.
    QString digits = QString::number(rounded, 'f', p.maxDecimals);
    QString integer = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1, 1);
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (integer == QStringLiteral("0") && p.minInteger == 0) integer.clear();
    while (integer.size() < p.minInteger) integer.prepend(QLatin1Char('0'));
    if (p.thousands) {
        const QString group = locale.groupSeparator();
        // Works from right to left, so an insertion does not shift the positions still to come:
        // 1234567 gets separators at 4 and then at 1.
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3) integer.insert(i, group);
    }
    QString text = p.prefix + integer;
    if (!fraction.isEmpty()) text += locale.decimalPoint() + fraction;
    text += p.suffix;
    return minus ? QStringLiteral("-") + text : text;
}

QString CellText(const RVColumn& column, const FValue& value, const DisplayFormats& formats, CellStyle style) {
    switch (value.kind) {
        case FKind::Empty:
        case FKind::Null:
            return QString();
        case FKind::String:
            return value.s;
        case FKind::Boolean:
            if (style == CellStyle::Screen) return QString();
            return value.b ? QStringLiteral("Yes") : QStringLiteral("No");
        case FKind::DateTime:
            if (value.d == 0) return QString();
            if (!column.format.isEmpty() && style == CellStyle::Screen)
                return FormatPicture(DateTime(value.d), column.format, formats.Locale());
            return style == CellStyle::Screen ? formats.DateAndTime(DateTime(value.d)) : PlainText(value);
        case FKind::Integer:
            // An Integer in a Real column leaves the switch to be written by the picture, so 7
            // becomes "7.00" with the default one; in other columns it is plain digits.
            if (column.kind == RVKind::Real) break;
            return QString::number(value.i);
        case FKind::Number:
            if (column.kind != RVKind::Real) return PlainText(value);
            break;
    }
    const QString picture = column.format.isEmpty() ? QString::fromLatin1(kRealColumnFormat) : column.format;
    return FormatNumber(value.Real(), picture, formats.Locale());
}

namespace {

int KindRank(FKind kind) {
    switch (kind) {
        case FKind::Empty:
        case FKind::Null:
            return 0;
        case FKind::Integer:
        case FKind::Number:
        // Date-times share the rank of numbers, so the two compare by value; the ranks must match
        // the case labels in CompareCells.
        case FKind::DateTime:
            return 1;
        case FKind::Boolean:
            return 2;
        case FKind::String:
            return 3;
    }
    return 3;
}

}  // namespace

int CompareCells(const FValue& a, const FValue& b) {
    const int ra = KindRank(a.kind);
    const int rb = KindRank(b.kind);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case 1: {
            // Two whole numbers are compared as such, since double cannot tell 9007199254740993
            // from 9007199254740992.
            if (a.kind == FKind::Integer && b.kind == FKind::Integer) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
            const double x = a.Real();
            const double y = b.Real();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 2:
            return a.b == b.b ? 0 : (a.b ? 1 : -1);
        case 3: {
            // The result may be any negative or positive number, so callers must go by its sign; 0
            // means identical text, case included.
            const int folded = a.s.compare(b.s, Qt::CaseInsensitive);
            return folded != 0 ? folded : a.s.compare(b.s);
        }
        default:
            return 0;
    }
}

}  // namespace horvik
