#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace horvik {

enum class ValueKind { Empty, Null, Integer, Number, Money, DateTime, Boolean, String, Bytes };

// A tagged value: a field of a record image, or a formula result. Empty is "no value yet"; Null is the
// formula language's explicit null. Accessors convert where the system does (a number read as text
// gives its digits, a text that reads as a number gives that number, anything else 0) and never throw.
// Numbers become integers by truncation toward zero.
class Value {
public:
    struct NullTag {};

    Value() noexcept {}
    static Value Null() { return Value(NullTag{}); }
    Value(std::int64_t v) : m_kind(ValueKind::Integer) { m_integer = v; }  // NOLINT(google-explicit-constructor)
    Value(int v) : Value(static_cast<std::int64_t>(v)) {}               // NOLINT(google-explicit-constructor)
    // qint64 is long long, which is not std::int64_t everywhere.
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>) Value(T v)
        : Value(static_cast<std::int64_t>(v)) {}                            // NOLINT(google-explicit-constructor)
    Value(double v) : m_kind(ValueKind::Number) { m_number = v; }      // NOLINT(google-explicit-constructor)
    Value(Money v) : m_kind(ValueKind::Money) { m_money = v; }         // NOLINT(google-explicit-constructor)
    Value(DateTime v) : m_kind(ValueKind::DateTime) { m_dateTime = v; }  // NOLINT(google-explicit-constructor)
    Value(bool v) : m_kind(ValueKind::Boolean) { m_bool = v; }         // NOLINT(google-explicit-constructor)
    Value(const QString& v) : m_kind(ValueKind::String) { new (&m_string) QString(v); }  // NOLINT
    Value(QString&& v) : m_kind(ValueKind::String) { new (&m_string) QString(std::move(v)); }  // NOLINT
    Value(const char* v) : Value(QString::fromUtf8(v)) {}                // NOLINT(google-explicit-constructor)
    Value(const QByteArray& v) : m_kind(ValueKind::Bytes) { new (&m_bytes) QByteArray(v); }  // NOLINT

    Value(const Value& other) : m_kind(other.m_kind) { CopyFrom(other); }
    // Qt's strings and byte arrays may be moved by their bytes, so a move is a copy of the storage.
    Value(Value&& other) noexcept : m_kind(other.m_kind) {
        std::memcpy(static_cast<void*>(&m_storage), &other.m_storage, sizeof m_storage);
        other.m_kind = ValueKind::Empty;
    }
    Value& operator=(const Value& other) {
        if (this != &other) {
            if (!HoldsShared() && !other.HoldsShared()) {
                m_kind = other.m_kind;
                std::memcpy(static_cast<void*>(&m_storage), &other.m_storage, sizeof m_storage);
            } else {
                Value copy(other);
                *this = std::move(copy);
            }
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Destroy();
            m_kind = other.m_kind;
            std::memcpy(static_cast<void*>(&m_storage), &other.m_storage, sizeof m_storage);
            other.m_kind = ValueKind::Empty;
        }
        return *this;
    }
    ~Value() { Destroy(); }

    [[nodiscard]] ValueKind Kind() const { return m_kind; }
    [[nodiscard]] bool IsEmpty() const { return Kind() == ValueKind::Empty; }
    [[nodiscard]] bool IsNull() const { return Kind() == ValueKind::Null; }

    // The kind a value holds is read in place; the conversions are out of line.
    [[nodiscard]] std::int64_t ToInteger() const { return m_kind == ValueKind::Integer ? m_integer : ConvertedInteger(); }
    [[nodiscard]] double ToNumber() const { return m_kind == ValueKind::Number ? m_number : ConvertedNumber(); }
    [[nodiscard]] Money ToMoney() const { return m_kind == ValueKind::Money ? m_money : ConvertedMoney(); }
    [[nodiscard]] DateTime ToDateTime() const {
        return m_kind == ValueKind::DateTime ? m_dateTime : DateTime(ConvertedNumber());
    }
    [[nodiscard]] bool ToBool() const { return m_kind == ValueKind::Boolean ? m_bool : ConvertedBool(); }
    [[nodiscard]] QString ToString() const { return m_kind == ValueKind::String ? m_string : ConvertedString(); }
    [[nodiscard]] QByteArray ToBytes() const;

    // The text a value holds, without a copy; none when it holds another kind.
    [[nodiscard]] const QString* StringIf() const { return m_kind == ValueKind::String ? &m_string : nullptr; }

    // Equal when both hold the same kind and the same contents (1 and 1.0 differ).
    friend bool operator==(const Value& a, const Value& b);

    // The order of two values read as the kind (-1, 0, 1): texts by their characters with case counting,
    // bytes by their bytes, the others by their numbers. Values that hold that kind compare in place,
    // so sorting and searching copy nothing; others through their conversions.
    [[nodiscard]] static int CompareAs(ValueKind kind, const Value& a, const Value& b) {
        if (a.m_kind == kind && b.m_kind == kind) {
            switch (kind) {
                case ValueKind::String:
                    return Sign(a.m_string.compare(b.m_string, Qt::CaseSensitive));
                case ValueKind::Integer:
                    return ThreeWay(a.m_integer, b.m_integer);
                case ValueKind::Number:
                    return ThreeWay(a.m_number, b.m_number);
                case ValueKind::DateTime:
                    return ThreeWay(a.m_dateTime, b.m_dateTime);
                case ValueKind::Money:
                    return ThreeWay(a.m_money, b.m_money);
                case ValueKind::Boolean:
                    return ThreeWay(a.m_bool, b.m_bool);
                case ValueKind::Bytes:
                    return ThreeWay(a.m_bytes, b.m_bytes);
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

    explicit Value(NullTag) : m_kind(ValueKind::Null) {}

    [[nodiscard]] std::int64_t ConvertedInteger() const;
    [[nodiscard]] double ConvertedNumber() const;
    [[nodiscard]] Money ConvertedMoney() const;
    [[nodiscard]] bool ConvertedBool() const;
    [[nodiscard]] QString ConvertedString() const;

    [[nodiscard]] bool HoldsShared() const { return m_kind == ValueKind::String || m_kind == ValueKind::Bytes; }
    void CopyFrom(const Value& other) {
        if (other.m_kind == ValueKind::String) {
            new (&m_string) QString(other.m_string);
        } else if (other.m_kind == ValueKind::Bytes) {
            new (&m_bytes) QByteArray(other.m_bytes);
        } else {
            std::memcpy(static_cast<void*>(&m_storage), &other.m_storage, sizeof m_storage);
        }
    }
    void Destroy() {
        if (m_kind == ValueKind::String) {
            m_string.~QString();
        } else if (m_kind == ValueKind::Bytes) {
            m_bytes.~QByteArray();
        }
    }

    // A hand-made union rather than std::variant: records copy, move and free millions of values, and
    // the kinds other than texts and bytes are copied by their bytes.
    union {
        std::int64_t m_integer;
        double m_number;
        Money m_money;
        DateTime m_dateTime;
        bool m_bool;
        QString m_string;
        QByteArray m_bytes;
        unsigned char m_storage[sizeof(QString) > sizeof(QByteArray) ? sizeof(QString) : sizeof(QByteArray)];
    };
    ValueKind m_kind = ValueKind::Empty;
};

}  // namespace horvik
