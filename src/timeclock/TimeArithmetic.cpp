/*
 * Computes the lengths of periods, the first day of a week and the texts that show hours and
 * times. HoursDisplayOf and StartOfWeekOf bring the location's settings into range, and the other
 * functions take such values as arguments. HoursTextForm and ListTimeForm keep what they looked up
 * from the locale, so a loop builds one of them and calls Text for each value, while HoursText and
 * ListTimeText serve a single value.
 */
#include "timeclock/TimeArithmetic.h"

#include "core/TextFormats.h"
#include "store/Record.h"
#include "store/schema/LocTable.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace horvik {

namespace {

constexpr int kMaxPlaces = 9;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;

// Weekday of a day count, 0 Sunday to 6 Saturday.
int WeekdayOf(double days) { return DateTime(days).DayOfWeek() - 1; }

QString TwoDigits(std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

HoursDisplay HoursDisplayOf(const Record& location) {
    HoursDisplay display;
    const std::int64_t format = location.Int(Loc::HoursFormat);
    // The range is checked before the cast, so the switches over HoursFormat get a value they
    // handle; a number outside 0 to 2 counts as Short.
    display.format = format >= 0 && format <= 2 ? static_cast<HoursFormat>(format) : HoursFormat::Short;
    display.places = static_cast<int>(std::clamp<std::int64_t>(location.Int(Loc::HoursPlaces), 0, kMaxPlaces));
    return display;
}

int StartOfWeekOf(const Record& location) {
    const std::int64_t sow = location.Int(Loc::SOW);
    return sow < 0 || sow > 6 ? 0 : static_cast<int>(sow);
}

double HoursBetween(DateTime end, DateTime start, bool rounded, int places) {
    // PeriodHours takes the start first, the reverse of this function's own order.
    if (rounded) return schema::PeriodHours(start, end, places);
    if (start <= DateTime() || end <= DateTime() || start > end) return 0.0;
    // The difference is in days: 08:00 to 16:45 is about 0.364583 days, and times 24 gives 8.75
    // hours.
    return (end.LinearDays() - start.LinearDays()) * 24.0;
}

std::int64_t SecondsBetween(DateTime end, DateTime start, HoursFormat format) {
    return static_cast<std::int64_t>(schema::PeriodSeconds(start, end, format));
}

DateTime WeekStart(DateTime d, int sow) {
    if (sow < 0 || sow > 6) sow = 0;
    // Raw day steps, as the day count runs: a step below the epoch ends the walk.
    double days = d.Days();
    while (days > 0.0 && WeekdayOf(days) != sow) days -= 1.0;
    // At most six steps back reach the start day, and trunc then drops the time of day. With sow
    // 1, Wednesday 15:00 goes back two days to Monday 15:00 and becomes Monday 00:00.
    return DateTime(std::trunc(days));
}

QString TimeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format.at(i) != QLatin1Char('h') && format.at(i) != QLatin1Char('H')) ++i;
    while (i < format.size() && (format.at(i) == QLatin1Char('h') || format.at(i) == QLatin1Char('H'))) ++i;
    QString separator;
    // The separator is what stands between the hour letters and the next letter, without quote
    // marks: "h:mm" gives ":" and "HH.mm" gives ".".
    for (; i < format.size() && !format.at(i).isLetter(); ++i) {
        if (format.at(i) != QLatin1Char('\'')) separator += format.at(i);
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

HoursTextForm::HoursTextForm(const HoursDisplay& display, const QLocale& locale)
    : m_display(display), m_numbers(locale), m_separator(TimeSeparator(locale)) {
    // Thousands stay unmarked, so 1234.5 hours does not show as 1,234.5.
    m_numbers.setNumberOptions(m_numbers.numberOptions() | QLocale::OmitGroupSeparator);
    m_display.places = std::clamp(m_display.places, 0, kMaxPlaces);
}

QString HoursTextForm::Text(std::int64_t seconds) const {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    std::int64_t s = std::llabs(seconds);
    switch (m_display.format) {
        case HoursFormat::Short: {
            const std::int64_t remainder = s % kSecondsPerMinute;
            // Rounds to the minute, half up: 5430 seconds has remainder 30, so 30 is added and
            // 5460 shows as 1:31. Long shows the same value as 1:30:30, Decimal with two places as
            // 1.51.
            s += remainder >= 30 ? kSecondsPerMinute - remainder : -remainder;
            return sign + QString::number(s / kSecondsPerHour) + m_separator +
                   TwoDigits(s % kSecondsPerHour / kSecondsPerMinute);
        }
        case HoursFormat::Long:
            return sign + QString::number(s / kSecondsPerHour) + m_separator +
                   TwoDigits(s % kSecondsPerHour / kSecondsPerMinute) + m_separator + TwoDigits(s % kSecondsPerMinute);
        case HoursFormat::Decimal:
            return sign + m_numbers.toString(static_cast<double>(s) / static_cast<double>(kSecondsPerHour), 'f',
                                             m_display.places);
    }
    return QString();
}

QString HoursText(std::int64_t seconds, const HoursDisplay& display, const QLocale& locale) {
    return HoursTextForm(display, locale).Text(seconds);
}

QString HoursCaption(HoursFormat format) {
    switch (format) {
        case HoursFormat::Short:
            return QStringLiteral("Hours (hh:mm)");
        case HoursFormat::Long:
            return QStringLiteral("Hours (hh:mm:ss)");
        case HoursFormat::Decimal:
            return QStringLiteral("Hours (decimal)");
    }
    return QString();
}

DateTime WithSecondsStep(DateTime t, HoursFormat format) {
    if (format == HoursFormat::Long) return t;
    const QDate date = t.Date();
    const QTime time = t.Time();
    // A time whose seconds are already 0 comes back without being rebuilt.
    if (time.second() == 0) return t;
    return DateTime::FromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0, time.msec());
}

QString HoursTypeName(std::int64_t type) {
    // Split once, at the first call; the position in the list is the type number.
    static const QStringList names = QString::fromLatin1(schema::kHoursTypeList).split(QLatin1Char(','));
    return type >= 0 && type < names.size() ? names.at(static_cast<qsizetype>(type)) : QString();
}

namespace {

// Regional time texts go into a plain list: the narrow and non-breaking blanks of newer regional data
// become plain ones.
QString WithPlainBlanks(QString text) {
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

}  // namespace

QString ListTimeText(DateTime t, HoursFormat format, const DisplayFormats& formats) {
    if (format == HoursFormat::Long) return formats.LongTime(t);
    return WithPlainBlanks(formats.Locale().toString(t.Time(), QLocale::ShortFormat));
}

// Keeps a reference to formats, which must outlive this object.
ListTimeForm::ListTimeForm(HoursFormat format, const DisplayFormats& formats)
    : m_long(format == HoursFormat::Long), m_formats(formats) {
    if (!m_long) {
        // Filled only for the short form; Text may dereference m_short because it tests m_long
        // first.
        m_short.emplace(formats.Locale(), formats.Locale().timeFormat(QLocale::ShortFormat), ParsedFormat::Kind::Time);
    }
}

QString ListTimeForm::Text(DateTime t) const {
    return m_long ? m_formats.LongTime(t) : WithPlainBlanks(m_short->Text(t.Time()));
}

}  // namespace horvik
