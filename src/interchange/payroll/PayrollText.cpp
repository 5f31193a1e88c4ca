/*
 * Turns clock times into payroll hours and amounts into text, on integers wherever an hour total
 * is involved. RecordHours reduces a time span to whole ticks of 10^-places hours, Hundredths
 * rescales those ticks, and TwoDecimals prints the result. The three width functions pad finished
 * text for fixed columns.
 */
#include "interchange/payroll/PayrollText.h"

#include <cmath>
#include <cstdlib>

namespace horvik {

namespace {

constexpr std::int64_t kMsPerHour = 3'600'000;

std::int64_t PowerOfTen(int places) {
    std::int64_t p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    return p;
}

// numerator / denominator (denominator > 0) rounded halves to even.
std::int64_t DivideHalfEven(std::int64_t numerator, std::int64_t denominator) {
    // C++ division truncates toward zero, so a negative remainder is moved up and the quotient
    // down to get the floor. The tie test below relies on a remainder from 0 to denominator - 1.
    std::int64_t q = numerator / denominator;
    std::int64_t r = numerator % denominator;
    if (r < 0) {
        r += denominator;
        --q;
    }
    // At 2 places, 18 seconds is exactly half a tick and stays 0, while 54 seconds is 1.5 ticks
    // and becomes 2.
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
    return q;
}

// Halves away from zero.
std::int64_t DivideHalfUp(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t magnitude = std::llabs(numerator);
    const std::int64_t q = (magnitude + denominator / 2) / denominator;
    return numerator < 0 ? -q : q;
}

QString WithTwoDecimals(std::int64_t hundredths) {
    // The sign is set apart because -5 / 100 is 0 and would lose it; -5 prints as -0.05.
    const std::int64_t magnitude = std::llabs(hundredths);
    QString text = QString::number(magnitude / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace

PayrollHours RecordHours(DateTime in, DateTime out, int places) {
    PayrollHours hours{0, places};
    if (in.Days() <= 0 || out.Days() <= 0 || out < in) return hours;
    const std::int64_t ms =
        std::llround((out.LinearDays() - in.LinearDays()) * static_cast<double>(DateTime::kMsPerDay));
    hours.ticks = DivideHalfEven(ms * PowerOfTen(places), kMsPerHour);
    return hours;
}

std::int64_t Hundredths(const PayrollHours& hours) {
    if (hours.places <= 2) return hours.ticks * PowerOfTen(2 - hours.places);
    // With 3 places, 1125 ticks (1.125 hours) become (1125 + 5) / 10 = 113, printed as 1.13.
    return DivideHalfUp(hours.ticks, PowerOfTen(hours.places - 2));
}

QString TwoDecimals(const PayrollHours& hours) { return WithTwoDecimals(Hundredths(hours)); }

QString TwoDecimals(double value) { return WithTwoDecimals(static_cast<std::int64_t>(std::llround(value * 100.0))); }

QString RightIn(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' '), false); }

QString LeftIn(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), false); }

QString FixedTo(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

}  // namespace horvik
