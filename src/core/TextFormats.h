#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace horvik {

// Fixed texts for file names and log lines, independent of the regional settings.
QString FileDateText(DateTime value);      // "yyyy.mm.dd"
QString FileTimeText(DateTime value);      // "hh.nn.ss"
QString FileDateTimeText(DateTime value);  // date, a space, time

// A date or time format of a locale, read once into its parts, so that formatting appends numbers and
// texts instead of reading the format again. A format with a part it does not read (month and day
// names, zone names, unknown letters) leaves every value to QLocale: the text is always the one
// QLocale::toString gives for the same format.
class ParsedFormat {
public:
    enum class Kind : std::uint8_t { Date, Time };

    ParsedFormat(const QLocale& locale, QString format, Kind kind);

    // Text(QDate) for a date format, Text(QTime) for a time format.
    [[nodiscard]] QString Text(const QDate& date) const;
    [[nodiscard]] QString Text(const QTime& time) const;
    [[nodiscard]] const QString& Format() const { return m_format; }
    // False when the format was left to QLocale.
    [[nodiscard]] bool IsParsed() const { return m_parsed; }

private:
    struct Part {
        enum class Field : std::uint8_t {
            Text,
            Day,
            Month,
            Year,
            YearOfCentury,
            Hour24,
            Hour12,
            Minute,
            Second,
            DayHalf,
            MonthName,
            DayName,
            Count
        };
        Field field = Field::Text;
        int width = 1;               // digits a number is zero-padded to
        QString text;                // the literal, or the morning text of a day half
        QString pmText;              // the afternoon text of a day half
        std::vector<QString> names;  // a month's or weekday's name by its number, from 1
    };

    void Parse();
    // A run of one letter as a number part; false for unknown letters and the other kind's letters.
    [[nodiscard]] bool ReadNumber(QChar letter, qsizetype run, Part& part) const;
    // "MMM", "MMMM", "ddd" and "dddd": the locale's month and weekday names, short and long.
    [[nodiscard]] Part Names(QChar letter, qsizetype run);
    // The day half of "a", "A", "ap", "AP", "Ap" or "aP" (next: the "p" or "P", or null).
    [[nodiscard]] Part DayHalf(QChar letter, QChar next);
    void AppendText(QString text);
    using FieldValues = std::array<int, static_cast<std::size_t>(Part::Field::Count)>;
    [[nodiscard]] QString Compose(const FieldValues& values, bool afternoon) const;
    QChar* WriteNumber(QChar* out, int value, int width) const;

    QLocale m_locale;
    QString m_format;
    Kind m_kind;
    bool m_parsed = false;
    QString m_zeroDigit;  // one code unit, or a surrogate pair for digits outside the basic plane
    qsizetype m_capacity = 0;
    std::vector<Part> m_parts;
};

// Regional display forms of the workstation: short date, long time and the two combined.
class DisplayFormats {
public:
    explicit DisplayFormats(QLocale locale = QLocale::system());

    [[nodiscard]] QString ShortDate(DateTime value) const;
    [[nodiscard]] QString LongTime(DateTime value) const;
    // The date alone when the time is midnight, else date and time, as the regional combined form does.
    [[nodiscard]] QString DateAndTime(DateTime value) const;
    [[nodiscard]] const QLocale& Locale() const { return m_locale; }
    // The short date format, and the long time format without its zone name.
    [[nodiscard]] const ParsedFormat& ShortDateFormat() const { return m_shortDate; }
    [[nodiscard]] const ParsedFormat& LongTimeFormat() const { return m_longTime; }

private:
    QLocale m_locale;
    // Asked of the locale and parsed once: the system locale answers each question anew, and every
    // punch's status text formats several dates and times.
    ParsedFormat m_shortDate;
    ParsedFormat m_longTime;
};

}  // namespace horvik
