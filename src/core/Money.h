#pragma once

#include <QString>

#include <compare>
#include <cstdint>

namespace horvik {

// Fixed-point currency with 4 decimal places; conversions from floating point round half away from zero,
// taking a double as the shortest decimal that it stands for. Amounts beyond the range saturate.
class Money {
public:
    static constexpr std::int64_t kScale = 10'000;

    constexpr Money() = default;
    static constexpr Money FromUnits(std::int64_t units) { return Money(units); }
    static Money FromDouble(double value);
    // Reads "12.5", "-3", "1,234.56" (grouping commas ignored) exactly, rounding past the fourth decimal
    // half away from zero. An empty text is 0; any other text that is no amount gives 0 with *ok false.
    static Money Parse(const QString& text, bool* ok);

    [[nodiscard]] constexpr std::int64_t Units() const { return m_units; }
    [[nodiscard]] double ToDouble() const { return static_cast<double>(m_units) / static_cast<double>(kScale); }
    [[nodiscard]] bool IsZero() const { return m_units == 0; }
    // Point decimal separator, the given number of decimals (0 to 4), rounded half away from zero.
    [[nodiscard]] QString ToString(int decimals = 2) const;

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o) {
        m_units -= o.m_units;
        return *this;
    }
    // Multiplication by a quantity (hours, a factor), rounded to the fourth decimal.
    [[nodiscard]] Money Times(double factor) const;

    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

}  // namespace horvik
