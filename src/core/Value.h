#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <type_traits>
#include <variant>

namespace horvik {

enum class ValueKind { Empty, Null, Integer, Number, Money, DateTime, Boolean, String, Bytes };

// A tagged value: a field of a record image, or a formula result. Empty is "no value yet"; Null is the
// formula language's explicit null. Accessors convert where the system does (a number read as text
// gives its digits, a text that reads as a number gives that number, anything else 0) and never throw.
// Numbers become integers by truncation toward zero.
class Value {
public:
    struct NullTag {};

    Value() = default;
    static Value Null() { return Value(NullTag{}); }
    Value(std::int64_t v) : m_data(v) {}                    // NOLINT(google-explicit-constructor)
    Value(int v) : m_data(static_cast<std::int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    // qint64 is long long, which is not std::int64_t everywhere.
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>) Value(T v)
        : m_data(static_cast<std::int64_t>(v)) {}           // NOLINT(google-explicit-constructor)
    Value(double v) : m_data(v) {}                          // NOLINT(google-explicit-constructor)
    Value(Money v) : m_data(v) {}                           // NOLINT(google-explicit-constructor)
    Value(DateTime v) : m_data(v) {}                        // NOLINT(google-explicit-constructor)
    Value(bool v) : m_data(v) {}                            // NOLINT(google-explicit-constructor)
    Value(const QString& v) : m_data(v) {}                  // NOLINT(google-explicit-constructor)
    Value(const char* v) : m_data(QString::fromUtf8(v)) {}  // NOLINT(google-explicit-constructor)
    Value(const QByteArray& v) : m_data(v) {}               // NOLINT(google-explicit-constructor)

    [[nodiscard]] ValueKind Kind() const { return static_cast<ValueKind>(m_data.index()); }
    [[nodiscard]] bool IsEmpty() const { return Kind() == ValueKind::Empty; }
    [[nodiscard]] bool IsNull() const { return Kind() == ValueKind::Null; }

    [[nodiscard]] std::int64_t ToInteger() const;
    [[nodiscard]] double ToNumber() const;
    [[nodiscard]] Money ToMoney() const;
    [[nodiscard]] DateTime ToDateTime() const;
    [[nodiscard]] bool ToBool() const;
    [[nodiscard]] QString ToString() const;
    [[nodiscard]] QByteArray ToBytes() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

    // The order of two values read as the kind (-1, 0, 1): texts by their characters with case counting,
    // bytes by their bytes, the others by their numbers. Values that hold that kind compare in place,
    // so sorting and searching copy nothing; others through their conversions.
    [[nodiscard]] static int CompareAs(ValueKind kind, const Value& a, const Value& b) {
        if (a.m_data.index() == b.m_data.index() && a.Kind() == kind) {
            switch (kind) {
                case ValueKind::String:
                    return Sign(std::get<QString>(a.m_data).compare(std::get<QString>(b.m_data), Qt::CaseSensitive));
                case ValueKind::Integer:
                    return ThreeWay(std::get<std::int64_t>(a.m_data), std::get<std::int64_t>(b.m_data));
                case ValueKind::Number:
                    return ThreeWay(std::get<double>(a.m_data), std::get<double>(b.m_data));
                case ValueKind::DateTime:
                    return ThreeWay(std::get<DateTime>(a.m_data), std::get<DateTime>(b.m_data));
                case ValueKind::Money:
                    return ThreeWay(std::get<Money>(a.m_data), std::get<Money>(b.m_data));
                case ValueKind::Boolean:
                    return ThreeWay(std::get<bool>(a.m_data), std::get<bool>(b.m_data));
                case ValueKind::Bytes:
                    return ThreeWay(std::get<QByteArray>(a.m_data), std::get<QByteArray>(b.m_data));
                default:
                    break;
            }
        }
        return CompareConverted(kind, a, b);
    }

private:
    template <typename T>
    static int ThreeWay(const T& a, const T& b) {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    static int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }
    static int CompareConverted(ValueKind kind, const Value& a, const Value& b);

    explicit Value(NullTag) : m_data(NullTag{}) {}
    friend bool operator==(NullTag, NullTag) { return true; }

    std::variant<std::monostate, NullTag, std::int64_t, double, Money, DateTime, bool, QString, QByteArray> m_data;
};

}  // namespace horvik
