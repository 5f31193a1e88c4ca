/*
 * Holds one table row in memory as a list of values, one per field in definition order. Clear
 * fills the list with the empty value of each field's kind, and both Set methods pass the incoming
 * value through Normalize, so readers find the field's own kind at its position. The constructor
 * that takes values skips this conversion and relies on its caller.
 */
#include "store/Record.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace horvik {

Record::Record(const TableDef* def) : m_def(def) { Clear(); }

Record::Record(const TableDef* def, std::vector<Value> values) : m_def(def), m_values(std::move(values)) {
    // Get and Set index m_values by field position without a range check, so the count must match
    // the definition.
    assert(def != nullptr && m_values.size() == def->Fields().size());
}

void Record::Clear() {
    m_values.clear();
    if (m_def == nullptr) return;
    m_values.reserve(m_def->Fields().size());
    for (const FieldDef& f : m_def->Fields()) m_values.push_back(EmptyValueOf(f));
}

Value Record::EmptyValueOf(const FieldDef& field) {
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo: return Value(QString());
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Enum: return Value(std::int64_t{0});
        case FieldKind::Boolean: return Value(false);
        case FieldKind::Float: return Value(0.0);
        case FieldKind::Money: return Value(Money());
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time: return Value(DateTime());
        case FieldKind::Blob: return Value(QByteArray());
    }
    return Value();
}

Value Record::Normalize(const FieldDef& field, const Value& value) {
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text: {
            QString t = value.ToString();
            // A size of 0 means no width limit.
            if (field.size > 0 && t.size() > field.size) t.truncate(field.size);
            return Value(t);
        }
        case FieldKind::Memo: return Value(value.ToString());
        case FieldKind::Word: {
            std::int64_t v = value.ToInteger();
            // Numbers outside 0 to 65535 are held at the nearer bound: -5 becomes 0 and 70000
            // becomes 65535.
            return Value(v < 0 ? std::int64_t{0} : (v > 65535 ? std::int64_t{65535} : v));
        }
        case FieldKind::Integer: return Value(static_cast<std::int64_t>(static_cast<std::int32_t>(value.ToInteger())));
        case FieldKind::Enum: return Value(value.ToInteger());
        case FieldKind::Boolean: return Value(value.ToBool());
        case FieldKind::Float: return Value(value.ToNumber());
        case FieldKind::Money: return Value(value.ToMoney());
        case FieldKind::DateTime: return Value(value.ToDateTime());
        case FieldKind::Date: return Value(DateTime(std::trunc(value.ToDateTime().Days())));
        case FieldKind::Time: {
            double d = value.ToDateTime().Days();
            // The fraction of a day is the time, taken without its sign: 1.25 and -1.25 both give
            // 0.25.
            return Value(DateTime(std::fabs(d - std::trunc(d))));
        }
        case FieldKind::Blob: return Value(value.ToBytes());
    }
    return value;
}

void Record::Set(int field, const Value& value) {
    m_values[static_cast<std::size_t>(field)] = Normalize(m_def->Field(field), value);
}

void Record::Set(const QString& fieldName, const Value& value) {
    int i = m_def->FieldIndex(fieldName);
    // An unknown name leaves the record unchanged.
    if (i >= 0) Set(i, value);
}

// The reference points into the record, so it must not be used after the field is set again or the
// record cleared.
const QString& Record::TextRef(int field) const {
    static const QString kNone;
    const QString* text = Get(field).StringIf();
    return text != nullptr ? *text : kNone;
}

Value Record::ByName(const QString& fieldName) const {
    int i = m_def == nullptr ? -1 : m_def->FieldIndex(fieldName);
    return i < 0 ? Value() : Get(i);
}

}  // namespace horvik
