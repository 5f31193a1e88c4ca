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

private:
    explicit Value(NullTag) : m_data(NullTag{}) {}
    friend bool operator==(NullTag, NullTag) { return true; }

    std::variant<std::monostate, NullTag, std::int64_t, double, Money, DateTime, bool, QString, QByteArray> m_data;
};

}  // namespace horvik
