#pragma once

#include "core/DateTime.h"
#include "core/TextFormats.h"
#include "store/schema/TimesTables.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace horvik {

class Record;

// The time arithmetic shared by the time clock, the clocked-in list and the formula functions: the
// length of a period in hours or seconds, the first day of a week and the hours text. The Current
// location's HoursFormat, HoursPlaces and SOW are passed in, so that one rule serves every caller.

// The hours display and the start of the work week of a location record.
[[nodiscard]] HoursDisplay HoursDisplayOf(const Record& location);
// SOW, 0 Sunday to 6 Saturday; a value above 6 counts as Sunday.
[[nodiscard]] int StartOfWeekOf(const Record& location);

// Hours from start to end; 0 when either is not above 0 or start is later than end. Rounded: to
// places decimals, an exact half to the even neighbour.
[[nodiscard]] double HoursBetween(DateTime end, DateTime start, bool rounded, int places);
// Whole seconds from start to end (half a second up), 0 under the same conditions; the Short format
// rounds further to whole minutes, 30 seconds and more up.
[[nodiscard]] std::int64_t SecondsBetween(DateTime end, DateTime start, HoursFormat format);

// The first day of the week that holds d (midnight), for a week that starts on day sow (0 Sunday).
// A date at or below 0 comes back as its whole days.
[[nodiscard]] DateTime WeekStart(DateTime d, int sow);

// Seconds as hours text: "h:mm" (Short, rounded to whole minutes first), "h:mm:ss" (Long), both with
// the locale's time separator and hours without leading zeros, or decimal hours with the places
// (Decimal, the locale's decimal separator). A negative value is its absolute value with "-" in front.
[[nodiscard]] QString HoursText(std::int64_t seconds, const HoursDisplay& display,
                                const QLocale& locale = QLocale::system());
// The same rule for many values: the locale's separators are looked up once.
class HoursTextForm {
public:
    HoursTextForm(const HoursDisplay& display, const QLocale& locale);
    [[nodiscard]] QString Text(std::int64_t seconds) const;

private:
    HoursDisplay m_display;
    QLocale m_numbers;
    QString m_separator;
};
// The heading of an hours column: "Hours (hh:mm)", "Hours (hh:mm:ss)" or "Hours (decimal)".
[[nodiscard]] QString HoursCaption(HoursFormat format);
// The character between hours and minutes in the locale's short time format.
[[nodiscard]] QString TimeSeparator(const QLocale& locale);

// The name of an hours type ("Regular", "Lunch" ...); empty for a number outside the list.
[[nodiscard]] QString HoursTypeName(std::int64_t type);
// A time of day as the lists show it: the long time format when HoursFormat is Long, else the short one,
// with plain blanks.
[[nodiscard]] QString ListTimeText(DateTime t, HoursFormat format, const DisplayFormats& formats);
// The same rule for many times: the locale's short time format is looked up once.
class ListTimeForm {
public:
    ListTimeForm(HoursFormat format, const DisplayFormats& formats);
    [[nodiscard]] QString Text(DateTime t) const;

private:
    bool m_long;
    const DisplayFormats& m_formats;
    std::optional<ParsedFormat> m_short;
};

// The seconds step of punch times and of the list's "now": unless the format is Long, the seconds of
// the time of day become 0 (its milliseconds stay).
[[nodiscard]] DateTime WithSecondsStep(DateTime t, HoursFormat format);

}  // namespace horvik
