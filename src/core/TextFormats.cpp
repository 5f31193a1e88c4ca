/*
 * Turns dates and times into text, in fixed forms for files and in the locale's forms for display.
 * A ParsedFormat splits its format into parts on construction and adds up the longest text they
 * can give. Later Text calls fill an array of field values, from which Compose writes the parts
 * into one buffer of that size; formats and values outside the parser's reach go to QLocale
 * instead. DisplayFormats keeps one parsed date format and one parsed time format and puts plain
 * blanks into their results.
 */
#include "core/TextFormats.h"

#include <algorithm>
#include <utility>

namespace horvik {

namespace {

// The long time form without its time-zone name ("t" outside quotes), as the workstation's long time
// shows hours, minutes, seconds and the day half only.
QString WithoutZoneName(const QString& format) {
    // "h:mm:ss AP t" becomes "h:mm:ss AP": dropping the "t" leaves a blank at the end, which
    // simplified() removes. It also shrinks runs of blanks inside the format to one. A doubled
    // quote flips the flag twice and so changes nothing.
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.simplified();
}

// Newer regional data separates the day half with narrow or non-breaking blanks; texts that go into
// records and files keep to the plain blank, as the workstation's own settings write it.
QString WithPlainBlanks(QString text) {
    const auto isWideBlank = [](QChar c) { return c.unicode() == 0x202F || c.unicode() == 0x00A0; };
    std::replace_if(text.begin(), text.end(), isWideBlank, QLatin1Char(' '));
    return text;
}

// A quoted literal as QLocale reads it: '' is a quote, inside quotes or outside, and a quote left open
// runs to the end of the format.
QString ReadQuoted(const QString& format, qsizetype& i) {
    // On entry i stands on the opening quote, on return just behind the literal, where Parse goes
    // on. "'o''clock'" gives o'clock: the quote after "o" is followed by another, so one is kept
    // and reading continues, while the last one ends the loop.
    ++i;
    if (i == format.size()) return {};
    if (format.at(i) == QLatin1Char('\'')) {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    while (i < format.size()) {
        if (format.at(i) == QLatin1Char('\'')) {
            ++i;
            if (i == format.size() || format.at(i) != QLatin1Char('\'')) break;
        }
        text += format.at(i++);
    }
    return text;
}

qsizetype RunLength(const QString& format, qsizetype i) {
    qsizetype end = i + 1;
    while (end < format.size() && format.at(end) == format.at(i)) ++end;
    return end - i;
}

// Only these letters can stand for fields. Letters of other scripts, such as the year sign in
// "yyyy年", are copied as text, so QChar::isLetter() would be too wide a test here.
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsP(QChar c) { return c == QLatin1Char('p') || c == QLatin1Char('P'); }

// Widest digits of a number part: four for the year, two for everything else.
constexpr qsizetype kMaxDigits = 4;

}  // namespace

QString FileDateText(DateTime value) { return value.Date().toString(QStringLiteral("yyyy.MM.dd")); }

// "hh" counts to 24 because the format has no day half: seven seconds past three in the afternoon
// gives "15.00.07".
QString FileTimeText(DateTime value) { return value.Time().toString(QStringLiteral("hh.mm.ss")); }

QString FileDateTimeText(DateTime value) { return FileDateText(value) + QLatin1Char(' ') + FileTimeText(value); }

// The zero digit is asked of the member m_locale, so m_locale has to stay declared before
// m_zeroDigit.
ParsedFormat::ParsedFormat(const QLocale& locale, QString format, Kind kind)
    : m_locale(locale), m_format(std::move(format)), m_kind(kind), m_zeroDigit(m_locale.zeroDigit()) {
    Parse();
    // A parse that gave up midway leaves the parts read so far. They are dropped, since Text then
    // hands every value to QLocale.
    if (!m_parsed) m_parts.clear();
}

// Walks the format once, each branch moving i past what it took, and returns early, with m_parsed
// still false, at the first letter it cannot read. "dd.MM.yyyy" gives day, ".", month, "." and
// year, with a capacity of 2 + 1 + 2 + 1 + 4 = 10 for digits of one code unit.
void ParsedFormat::Parse() {
    // A digit outside the basic plane takes two code units; anything else is left to QLocale.
    if (m_zeroDigit.size() != 1 && !(m_zeroDigit.size() == 2 && m_zeroDigit.at(0).isHighSurrogate())) return;
    bool hasDayHalf = false;
    qsizetype i = 0;
    while (i < m_format.size()) {
        const QChar c = m_format.at(i);
        if (c == QLatin1Char('\'')) {
            AppendText(ReadQuoted(m_format, i));
            continue;
        }
        if (!IsAsciiLetter(c.unicode())) {
            AppendText(QString(c));
            ++i;
            continue;
        }
        const qsizetype run = RunLength(m_format, i);
        Part part;
        // The day half is taken by letter and not by run, because its two letters differ. In a
        // date format "a" falls through to ReadNumber, which refuses it.
        if (m_kind == Kind::Time && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
            const bool pair = i + 1 < m_format.size() && IsP(m_format.at(i + 1));
            part = DayHalf(c, pair ? m_format.at(i + 1) : QChar());
            hasDayHalf = true;
            i += pair ? 2 : 1;
        } else if (m_kind == Kind::Date && (c == QLatin1Char('M') || c == QLatin1Char('d')) && (run == 3 || run == 4)) {
            part = Names(c, run);
            i += run;
        } else {
            if (!ReadNumber(c, run, part)) return;
            // Capacity counts code units, so digits made of surrogate pairs count double. The full
            // two digits are reserved even for "d" or "h", whose values may need them.
            m_capacity += (part.field == Part::Field::Year ? kMaxDigits : 2) * m_zeroDigit.size();
            i += run;
        }
        m_parts.push_back(std::move(part));
    }
    // "h" counts to twelve only in a format that shows the day half.
    if (!hasDayHalf) {
        // Done after the loop because the day half may come behind the hour. At 15:07 "h:mm" has
        // to give "15:07", but "h:mm ap" starts with "3:07".
        for (Part& part : m_parts) {
            if (part.field == Part::Field::Hour12) part.field = Part::Field::Hour24;
        }
    }
    m_parsed = true;
}

bool ParsedFormat::ReadNumber(QChar letter, qsizetype run, Part& part) const {
    using Field = Part::Field;
    Field field = Field::Text;
    switch (letter.unicode()) {
        case u'd':
            field = Field::Day;
            break;
        case u'M':
            field = Field::Month;
            break;
        case u'y':
            field = Field::Year;
            break;
        case u'h':
            field = Field::Hour12;
            break;
        case u'H':
            field = Field::Hour24;
            break;
        case u'm':
            field = Field::Minute;
            break;
        case u's':
            field = Field::Second;
            break;
        default:
            return false;
    }
    const bool dateLetter = field == Field::Day || field == Field::Month || field == Field::Year;
    // A minute in a date format or a month in a time format fails the whole parse, as the value
    // passed to Text has no such field.
    if (dateLetter != (m_kind == Kind::Date)) return false;
    // Runs of d and M beyond four, "y", "yyy" and longer years QLocale reads its own way.
    if (field == Field::Year) {
        if (run != 2 && run != 4) return false;
        // A separate field, as the two forms need different numbers: 2007 is written as 2007 for
        // "yyyy" but as 7, padded to "07", for "yy".
        if (run == 2) field = Field::YearOfCentury;
    } else if (run > 2) {
        return false;
    }
    part.field = field;
    // The run length is the least number of digits: day 5 is "5" for "d" and "05" for "dd".
    part.width = static_cast<int>(run);
    return true;
}

ParsedFormat::Part ParsedFormat::Names(QChar letter, qsizetype run) {
    const QLocale::FormatType form = run == 4 ? QLocale::LongFormat : QLocale::ShortFormat;
    const bool months = letter == QLatin1Char('M');
    Part part;
    part.field = months ? Part::Field::MonthName : Part::Field::DayName;
    // A filler at index 0, so that month and weekday numbers, which start at 1, index the list
    // directly.
    part.names.emplace_back();
    qsizetype widest = 0;
    for (int n = 1; n <= (months ? 12 : 7); ++n) {
        part.names.push_back(months ? m_locale.monthName(n, form) : m_locale.dayName(n, form));
        widest = std::max(widest, part.names.back().size());
    }
    m_capacity += widest;
    return part;
}

ParsedFormat::Part ParsedFormat::DayHalf(QChar letter, QChar next) {
    // "A"/"AP" upper-case the day half, "a"/"ap" lower-case it, "Ap"/"aP" keep the locale's case.
    QString am = m_locale.amText();
    QString pm = m_locale.pmText();
    const bool pair = !next.isNull();
    if (letter == QLatin1Char('A') && (!pair || next == QLatin1Char('P'))) {
        am = am.toUpper();
        pm = pm.toUpper();
    } else if (letter == QLatin1Char('a') && (!pair || next == QLatin1Char('p'))) {
        am = am.toLower();
        pm = pm.toLower();
    }
    Part part;
    part.field = Part::Field::DayHalf;
    // Only one half is ever written, so the longer one is enough. The sizes must be read before
    // the texts are moved away below.
    m_capacity += std::max(am.size(), pm.size());
    part.text = std::move(am);
    part.pmText = std::move(pm);
    return part;
}

// Literals next to each other join into one part, so the characters of ", " cost a single copy in
// Compose. The size is added before the text can be moved from.
void ParsedFormat::AppendText(QString text) {
    m_capacity += text.size();
    if (!m_parts.empty() && m_parts.back().field == Part::Field::Text) {
        m_parts.back().text += text;
        return;
    }
    Part part;
    part.text = std::move(text);
    m_parts.push_back(std::move(part));
}

// Takes the digits from the low end, then writes the padding and the digits in reverse, and
// returns the position behind the last one. For 7 with width 2 one zero goes first, giving "07";
// the do loop makes 0 yield one digit. The value must not be negative and has to fit into four
// digits, which Text sees to by its year check.
QChar* ParsedFormat::WriteNumber(QChar* out, int value, int width) const {
    char16_t digits[kMaxDigits] = {};
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(value % 10);
        value /= 10;
    } while (value > 0 && count < kMaxDigits);
    // For digits outside the basic plane the ten digits share the first surrogate, so only the
    // second unit is counted up from zero.
    const QChar lead = m_zeroDigit.at(0);
    const char16_t zero = m_zeroDigit.back().unicode();
    const bool pair = m_zeroDigit.size() == 2;
    auto writeDigit = [&](char16_t digit) {
        if (pair) *out++ = lead;
        *out++ = QChar(static_cast<char16_t>(zero + digit));
    };
    for (int pad = count; pad < width; ++pad) writeDigit(0);
    while (count > 0) writeDigit(digits[--count]);
    return out;
}

// Writes into one allocation sized at parse time: appending piece by piece costs more than the
// numbers themselves.
QString ParsedFormat::Compose(const FieldValues& values, bool afternoon) const {
    QString out(m_capacity, Qt::Uninitialized);
    QChar* const begin = out.data();
    QChar* end = begin;
    for (const Part& part : m_parts) {
        switch (part.field) {
            case Part::Field::Text:
                end = std::copy_n(part.text.constData(), part.text.size(), end);
                break;
            case Part::Field::DayHalf: {
                const QString& text = afternoon ? part.pmText : part.text;
                end = std::copy_n(text.constData(), text.size(), end);
                break;
            }
            case Part::Field::MonthName:
            case Part::Field::DayName: {
                // The enumerator of the field is also its index in the value array, so month 3
                // comes from the MonthName slot and picks names[3]. A new field needs its slot
                // filled in Text before it is used here.
                const auto number = static_cast<std::size_t>(values[static_cast<std::size_t>(part.field)]);
                const QString& name = part.names[number];
                end = std::copy_n(name.constData(), name.size(), end);
                break;
            }
            default:
                end = WriteNumber(end, values[static_cast<std::size_t>(part.field)], part.width);
                break;
        }
    }
    Q_ASSERT(end - begin <= m_capacity);
    // The capacity is an upper bound: "d" reserves two digits but writes one for day 5. The
    // unwritten rest is uninitialized and has to be cut off.
    out.truncate(end - begin);
    return out;
}

// Sets the value of every date field, whether the format shows it or not, and Compose picks what
// its parts name. An invalid date goes to QLocale before the array is filled.
QString ParsedFormat::Text(const QDate& date) const {
    Q_ASSERT(m_kind == Kind::Date);
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Years of other than four digits are signed or padded differently; QLocale knows how.
    if (!m_parsed || !date.isValid() || year < 1 || year > 9999) return m_locale.toString(date, m_format);
    FieldValues values{};
    values[static_cast<std::size_t>(Part::Field::Day)] = day;
    values[static_cast<std::size_t>(Part::Field::Month)] = month;
    values[static_cast<std::size_t>(Part::Field::Year)] = year;
    values[static_cast<std::size_t>(Part::Field::YearOfCentury)] = year % 100;
    values[static_cast<std::size_t>(Part::Field::MonthName)] = month;
    // Monday is 1 and Sunday 7, the same numbering that QLocale::dayName() took when the names
    // were read.
    values[static_cast<std::size_t>(Part::Field::DayName)] = date.dayOfWeek();
    return Compose(values, false);
}

QString ParsedFormat::Text(const QTime& time) const {
    Q_ASSERT(m_kind == Kind::Time);
    if (!m_parsed || !time.isValid()) return m_locale.toString(time, m_format);
    const int hour = time.hour();
    FieldValues values{};
    values[static_cast<std::size_t>(Part::Field::Hour24)] = hour;
    // Midnight and noon both show as 12: hour 0 gives 12, 12 stays, and 15 gives 3.
    values[static_cast<std::size_t>(Part::Field::Hour12)] = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    values[static_cast<std::size_t>(Part::Field::Minute)] = time.minute();
    values[static_cast<std::size_t>(Part::Field::Second)] = time.second();
    // Noon itself already belongs to the afternoon half.
    return Compose(values, hour >= 12);
}

// The parameter is moved from first, so both formats ask the member m_locale, which has to stay
// declared ahead of them.
DisplayFormats::DisplayFormats(QLocale locale)
    : m_locale(std::move(locale)),
      m_shortDate(m_locale, m_locale.dateFormat(QLocale::ShortFormat), ParsedFormat::Kind::Date),
      m_longTime(m_locale, WithoutZoneName(m_locale.timeFormat(QLocale::LongFormat)), ParsedFormat::Kind::Time) {}

// Blanks are replaced in the finished text, which also covers names from the locale and texts that
// came from QLocale itself.
QString DisplayFormats::ShortDate(DateTime value) const { return WithPlainBlanks(m_shortDate.Text(value.Date())); }

QString DisplayFormats::LongTime(DateTime value) const { return WithPlainBlanks(m_longTime.Text(value.Time())); }

QString DisplayFormats::DateAndTime(DateTime value) const {
    QString text = ShortDate(value);
    const QTime time = value.Time();
    // Compared in milliseconds, so half a second past midnight still shows its time. An invalid
    // time counts as 0 too and leaves the date alone.
    if (time.msecsSinceStartOfDay() == 0) return text;
    const QString timeText = WithPlainBlanks(m_longTime.Text(time));
    text.reserve(text.size() + 1 + timeText.size());
    text += QLatin1Char(' ');
    text += timeText;
    return text;
}

}  // namespace horvik
