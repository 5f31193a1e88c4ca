#include "core/DateTime.h"

#include <cmath>

namespace horvik {

namespace {

const QDate kEpoch(1899, 12, 30);

}  // namespace

std::int64_t DateTime::TotalMs() const {
    // A value that is no date at all reads as the epoch rather than overflowing.
    if (!std::isfinite(m_days) || std::fabs(m_days) > kMaxMagnitude) return 0;
    // Days before the epoch count backwards while their time still runs forwards.
    double whole = std::trunc(m_days);
    double frac = std::fabs(m_days - whole);
    auto dayMs = static_cast<std::int64_t>(whole) * kMsPerDay;
    auto timeMs = static_cast<std::int64_t>(std::llround(frac * static_cast<double>(kMsPerDay)));
    return dayMs + timeMs;
}

DateTime DateTime::FromDate(const QDate& date) {
    if (!date.isValid()) return DateTime();
    return DateTime(static_cast<double>(kEpoch.daysTo(date)));
}

DateTime DateTime::FromTime(const QTime& time) {
    if (!time.isValid()) return DateTime();
    return DateTime(static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(kMsPerDay));
}

DateTime DateTime::FromLinearDays(double linear) {
    if (!(linear < 0.0)) return DateTime(linear);
    double whole = std::floor(linear);
    return DateTime(whole - (linear - whole));
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int msec) {
    QDate date(year, month, day);
    QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) return DateTime();
    std::int64_t dayCount = kEpoch.daysTo(date);
    std::int64_t timeMs = time.msecsSinceStartOfDay();
    double frac = static_cast<double>(timeMs) / static_cast<double>(kMsPerDay);
    double days = static_cast<double>(dayCount);
    return DateTime(dayCount >= 0 ? days + frac : days - frac);
}

DateTime DateTime::FromLocal(const QDateTime& local) {
    if (!local.isValid()) return DateTime();
    QDateTime l = local.timeSpec() == Qt::LocalTime ? local : local.toLocalTime();
    return FromParts(l.date().year(), l.date().month(), l.date().day(), l.time().hour(), l.time().minute(),
                     l.time().second(), l.time().msec());
}

QDate DateTime::Date() const {
    std::int64_t ms = TotalMs();
    std::int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return kEpoch.addDays(day);
}

QTime DateTime::Time() const {
    std::int64_t ms = TotalMs();
    std::int64_t rem = ms % kMsPerDay;
    if (rem < 0) rem += kMsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(rem));
}

DateTime DateTime::DatePart() const { return FromDate(Date()); }

DateTime DateTime::TimePart() const { return FromTime(Time()); }

QDateTime DateTime::ToLocal() const {
    QDate date = Date();
    QTime time = Time();
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) return local;
    // The wall-clock time does not exist (the clocks were put forward): read it with the offset that
    // held a day earlier, which lands as far past the gap as the time lies inside it.
    int offset = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    return QDateTime(date, time, Qt::UTC).addSecs(-offset).toLocalTime();
}

int DateTime::DayOfWeek() const { return Date().dayOfWeek() % 7 + 1; }

}  // namespace horvik
