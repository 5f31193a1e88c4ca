#pragma once

#include "core/DateTime.h"

#include <QString>

#include <cstdint>

namespace horvik {

// Hours of a payroll line as whole steps of 10^-places hours, so that grouped sums add exactly what
// each record shows.
struct PayrollHours {
    std::int64_t ticks = 0;
    int places = 2;

    PayrollHours& operator+=(const PayrollHours& other) {
        ticks += other.ticks;
        return *this;
    }
    [[nodiscard]] bool IsAboveZero() const { return ticks > 0; }
    // The hours as a number, for products with a rate.
    [[nodiscard]] double Value() const {
        double scale = 1;
        for (int i = 0; i < places; ++i) scale *= 10;
        return static_cast<double>(ticks) / scale;
    }
};

// (out - in) x 24 rounded to places decimals, halves to even; 0 unless both dates are set and in is not
// after out. Computed from whole milliseconds, so a half is a half and not its nearest double.
[[nodiscard]] PayrollHours RecordHours(DateTime in, DateTime out, int places);

// The amount with exactly two decimals and a point, no padding (0:2); more places round half away
// from zero.
[[nodiscard]] QString TwoDecimals(const PayrollHours& hours);
// The amount x 100 rounded to a whole number (half away from zero).
[[nodiscard]] std::int64_t Hundredths(const PayrollHours& hours);
// A double amount (money products, production) as 0:2.
[[nodiscard]] QString TwoDecimals(double value);

// Filled with spaces on the left (right) to width; a longer text is written whole.
[[nodiscard]] QString RightIn(const QString& text, int width);
[[nodiscard]] QString LeftIn(const QString& text, int width);
// Filled on the right and cut to exactly width.
[[nodiscard]] QString FixedTo(const QString& text, int width);

}  // namespace horvik
