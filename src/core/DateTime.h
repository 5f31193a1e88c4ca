#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <compare>
#include <cstdint>

namespace horvik {

// A date-time as a day count since 1899-12-30 with the time of day as the fraction (0.5 is noon).
// Values before the epoch keep the date in the integer part and the time in the magnitude of the
// fraction, so -1.25 is 1899-12-29 06:00. Parts are read with millisecond rounding; a time that rounds
// up to midnight belongs to the next day. Arithmetic and comparison follow the moments in time, so
// they stay right on both sides of the epoch.
class DateTime {
public:
    static constexpr std::int64_t kMsPerDay = 86'400'000;
    static constexpr double kSecondsPerDay = 86'400.0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : m_days(days) {}

    static DateTime FromDate(const QDate& date);
    static DateTime FromTime(const QTime& time);
    // A calendar date or time that does not exist gives the empty date-time 0.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
    // Local calendar time; a QDateTime in another time spec is converted to local time first.
    static DateTime FromLocal(const QDateTime& local);
    // Days on one continuous scale (-0.75 for -1.25) and back; the form used for arithmetic.
    static DateTime FromLinearDays(double linear);
    [[nodiscard]] constexpr double LinearDays() const {
        if (!(m_days < 0.0) || m_days < -kMaxMagnitude) return m_days;
        const auto whole = static_cast<double>(static_cast<std::int64_t>(m_days));
        return whole + (whole - m_days);
    }

    [[nodiscard]] constexpr double Days() const { return m_days; }
    [[nodiscard]] bool IsZero() const { return m_days == 0.0; }

    [[nodiscard]] QDate Date() const;
    [[nodiscard]] QTime Time() const;
    // Whole days only (the date part), and the fraction only (the time part).
    [[nodiscard]] DateTime DatePart() const;
    [[nodiscard]] DateTime TimePart() const;
    // The local wall-clock time; a time that falls into a daylight-saving gap is moved forward by the gap.
    [[nodiscard]] QDateTime ToLocal() const;

    [[nodiscard]] int Year() const { return Date().year(); }
    [[nodiscard]] int Month() const { return Date().month(); }
    [[nodiscard]] int Day() const { return Date().day(); }
    [[nodiscard]] int Hour() const { return Time().hour(); }
    [[nodiscard]] int Minute() const { return Time().minute(); }
    [[nodiscard]] int Second() const { return Time().second(); }
    // 1 = Sunday ... 7 = Saturday, as the system's day-of-week functions count.
    [[nodiscard]] int DayOfWeek() const;

    [[nodiscard]] DateTime AddDays(double days) const { return FromLinearDays(LinearDays() + days); }
    [[nodiscard]] DateTime AddSeconds(double seconds) const { return AddDays(seconds / kSecondsPerDay); }

    // By moment: -0.25 and 0.25 are both 1899-12-30 06:00.
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.LinearDays() <=> b.LinearDays(); }
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.LinearDays() == b.LinearDays(); }

private:
    // Far beyond any calendar date; keeps the millisecond arithmetic inside 64 bits.
    static constexpr double kMaxMagnitude = 1.0e10;

    // Milliseconds since the epoch as a signed total, rounded, with the pre-epoch sign rule applied.
    [[nodiscard]] std::int64_t TotalMs() const;

    double m_days = 0.0;
};

}  // namespace horvik
