#pragma once

#include "core/DateTime.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace horvik {

// Dates and times as formulas read and write them, by the regional settings.

// Day, month and year in the order of the locale's short date format, separated by any of blank, "-",
// "." and "/" (or the format's own separator); day and month of one or two digits, four-digit years as
// written, shorter years in the current century. A month name is not read. None for anything else.
[[nodiscard]] std::optional<DateTime> ReadDateText(const QString& text, const QLocale& locale);
// Hours and minutes, seconds optional, separated by ":" or the locale's time separator, with an optional
// AM/PM marker; none for anything else.
[[nodiscard]] std::optional<DateTime> ReadTimeText(const QString& text, const QLocale& locale);

// A date-time written by a picture of the report language: d dd ddd dddd ddddd (short date) dddddd
// (long date), m mm mmm mmmm (minutes after h or hh), yy yyyy, h hh, n nn, s ss, z zzz, t (short time),
// tt (long time), c (short date and long time, the time left out at midnight), am/pm, a/p, ampm, "/" the
// date separator, ":" the time separator, and quoted literal text; other characters stand for themselves.
[[nodiscard]] QString FormatPicture(DateTime value, const QString& picture, const QLocale& locale);

// The locale's short date, short time and long time formats in that notation's meaning.
[[nodiscard]] QString ShortDateText(DateTime value, const QLocale& locale);
[[nodiscard]] QString ShortTimeText(DateTime value, const QLocale& locale);
[[nodiscard]] QString LongTimeText(DateTime value, const QLocale& locale);

}  // namespace horvik
