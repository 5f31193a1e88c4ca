#include "timeclock/TimeArithmetic.h"

#include "store/Record.h"
#include "store/schema/LocTable.h"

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
    display.format = format >= 0 && format <= 2 ? static_cast<HoursFormat>(format) : HoursFormat::Short;
    display.places = static_cast<int>(std::clamp<std::int64_t>(location.Int(Loc::HoursPlaces), 0, kMaxPlaces));
    return display;
}

int StartOfWeekOf(const Record& location) {
    const std::int64_t sow = location.Int(Loc::SOW);
    return sow < 0 || sow > 6 ? 0 : static_cast<int>(sow);
}

double HoursBetween(DateTime end, DateTime start, bool rounded, int places) {
    if (rounded) return schema::PeriodHours(start, end, places);
    if (start <= DateTime() || end <= DateTime() || start > end) return 0.0;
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
    return DateTime(std::trunc(days));
}

QString TimeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format.at(i) != QLatin1Char('h') && format.at(i) != QLatin1Char('H')) ++i;
    while (i < format.size() && (format.at(i) == QLatin1Char('h') || format.at(i) == QLatin1Char('H'))) ++i;
    QString separator;
    for (; i < format.size() && !format.at(i).isLetter(); ++i) {
        if (format.at(i) != QLatin1Char('\'')) separator += format.at(i);
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

QString HoursText(std::int64_t seconds, const HoursDisplay& display, const QLocale& locale) {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    std::int64_t s = std::llabs(seconds);
    switch (display.format) {
        case HoursFormat::Short: {
            const std::int64_t remainder = s % kSecondsPerMinute;
            s += remainder >= 30 ? kSecondsPerMinute - remainder : -remainder;
            return sign + QString::number(s / kSecondsPerHour) + TimeSeparator(locale) +
                   TwoDigits(s % kSecondsPerHour / kSecondsPerMinute);
        }
        case HoursFormat::Long: {
            const QString separator = TimeSeparator(locale);
            return sign + QString::number(s / kSecondsPerHour) + separator +
                   TwoDigits(s % kSecondsPerHour / kSecondsPerMinute) + separator + TwoDigits(s % kSecondsPerMinute);
        }
        case HoursFormat::Decimal: {
            QLocale plain = locale;
            plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
            const int places = std::clamp(display.places, 0, kMaxPlaces);
            return sign + plain.toString(static_cast<double>(s) / static_cast<double>(kSecondsPerHour), 'f', places);
        }
    }
    return QString();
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
    if (time.second() == 0) return t;
    return DateTime::FromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0, time.msec());
}

}  // namespace horvik
