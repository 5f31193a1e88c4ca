#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace horvik {

// Dates and times typed by people or other programs in the workstation's regional forms. A date
// follows the day, month and year order of the short date format: day and month of one or two digits,
// the year of two or four; a two-digit year is the one within 50 years of today. Formats that name
// months or days by their names are read as the locale reads them.
std::optional<QDate> ReadShortDate(const QLocale& locale, const QString& shortFormat, const QString& text, QDate today);
// h:mm or h:mm:ss, in 24 hours or followed by the locale's (or the English) morning or afternoon text.
std::optional<QTime> ReadClockTime(const QLocale& locale, const QString& text);
// A date, blanks and a time as above; a date alone is midnight.
std::optional<QDateTime> ReadShortDateTime(const QLocale& locale, const QString& shortFormat, const QString& text,
                                           QDate today);

}  // namespace horvik
