#pragma once

#include "core/Value.h"
#include "store/TableDef.h"

#include <vector>

namespace horvik {

// A record image: the definition it belongs to and one value per field in definition order, each held
// in its field kind's own value kind (texts as String, whole numbers as Integer, Float as Number ...).
class Record {
public:
    Record() = default;
    explicit Record(const TableDef* def);
    // A record of values already in their fields' kinds and widths, one per field (a row as the table
    // reads it); nothing is converted.
    Record(const TableDef* def, std::vector<Value> values);

    [[nodiscard]] const TableDef& Def() const { return *m_def; }
    [[nodiscard]] bool IsBound() const { return m_def != nullptr; }
    [[nodiscard]] int Size() const { return static_cast<int>(m_values.size()); }

    // All members zero, empty text, false, date-time 0.
    void Clear();

    [[nodiscard]] const Value& Get(int field) const { return m_values[static_cast<std::size_t>(field)]; }
    // Stores the value converted to the field's kind; texts longer than the field are cut to its width.
    void Set(int field, const Value& value);
    void Set(const QString& fieldName, const Value& value);

    [[nodiscard]] QString Text(int field) const { return Get(field).ToString(); }
    // The text of a text field where the record holds it, for reading without a copy; an empty text
    // for a field of another kind.
    [[nodiscard]] const QString& TextRef(int field) const;
    [[nodiscard]] std::int64_t Int(int field) const { return Get(field).ToInteger(); }
    [[nodiscard]] bool Bool(int field) const { return Get(field).ToBool(); }
    [[nodiscard]] double Float(int field) const { return Get(field).ToNumber(); }
    [[nodiscard]] horvik::Money MoneyValue(int field) const { return Get(field).ToMoney(); }
    [[nodiscard]] horvik::DateTime Date(int field) const { return Get(field).ToDateTime(); }
    [[nodiscard]] QByteArray Bytes(int field) const { return Get(field).ToBytes(); }

    // Field lookups by name ignore case; an unknown name reads as an empty value.
    [[nodiscard]] Value ByName(const QString& fieldName) const;

    friend bool operator==(const Record& a, const Record& b) { return a.m_values == b.m_values; }

    // The empty value of a field kind.
    static Value EmptyValueOf(const FieldDef& field);
    // A value converted to the kind a field stores.
    static Value Normalize(const FieldDef& field, const Value& value);

private:
    const TableDef* m_def = nullptr;
    std::vector<Value> m_values;
};

}  // namespace horvik
