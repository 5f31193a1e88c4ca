#pragma once

#include <QString>

#include <cstdint>

namespace horvik {

// The kinds a formula yields. Integers keep their width (16, 32 or 64 bits): STR and the empty value of
// a field read it. Money fields read as Number.
enum class FKind : std::uint8_t { Empty, Null, Integer, Number, DateTime, Boolean, String };

[[nodiscard]] QString FKindName(FKind kind);

// One formula value: a small tagged struct, cheap to copy, that the reader passes by value.
struct FValue {
    FKind kind = FKind::Empty;
    std::uint8_t width = 32;  // bits of an Integer
    std::int64_t i = 0;
    double d = 0.0;  // Number, or the day count of a DateTime
    bool b = false;
    QString s;

    static FValue Integer(std::int64_t v, int bits = 32) {
        FValue r;
        r.kind = FKind::Integer;
        r.i = v;
        r.width = static_cast<std::uint8_t>(bits);
        return r;
    }
    static FValue Number(double v) {
        FValue r;
        r.kind = FKind::Number;
        r.d = v;
        return r;
    }
    static FValue Date(double days) {
        FValue r;
        r.kind = FKind::DateTime;
        r.d = days;
        return r;
    }
    static FValue Boolean(bool v) {
        FValue r;
        r.kind = FKind::Boolean;
        r.b = v;
        return r;
    }
    static FValue String(QString v) {
        FValue r;
        r.kind = FKind::String;
        r.s = std::move(v);
        return r;
    }
    static FValue MakeNull() {
        FValue r;
        r.kind = FKind::Null;
        return r;
    }

    [[nodiscard]] bool IsNumeric() const { return kind == FKind::Integer || kind == FKind::Number; }
    // Integer, Number or the day count of a DateTime as a real number.
    [[nodiscard]] double Real() const { return kind == FKind::Integer ? static_cast<double>(i) : d; }
};

// One line of text for a value: a String as it is, an Integer in decimal, a Number with up to 15
// significant digits and a point, a DateTime as "YYYY-MM-DD hh:mm:ss" (nearest second), a Boolean True
// or False, Empty and Null nothing.
[[nodiscard]] QString PlainText(const FValue& v);

}  // namespace horvik
