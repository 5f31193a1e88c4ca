#pragma once

#include "core/Value.h"

#include <QString>

#include <vector>

namespace horvik {

enum class CompareOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// A selection on one table: conditions on fields (by position), an order and a limit. The table turns
// it into a prepared statement with bound values.
class Query {
public:
    struct Condition {
        int field;
        CompareOp op;
        Value value;
    };
    struct Order {
        int field;
        bool descending;
    };

    Query& Where(int field, CompareOp op, const Value& value) {
        m_conditions.push_back({field, op, value});
        return *this;
    }
    Query& Equals(int field, const Value& value) { return Where(field, CompareOp::Equal, value); }
    // low <= field <= high, as a range on an index.
    Query& Range(int field, const Value& low, const Value& high) {
        Where(field, CompareOp::GreaterOrEqual, low);
        return Where(field, CompareOp::LessOrEqual, high);
    }
    Query& OrderBy(int field, bool descending = false) {
        m_orders.push_back({field, descending});
        return *this;
    }
    // Orders by the fields of a named index of the table (resolved by the table).
    Query& ByIndex(const QString& indexName, bool descending = false) {
        m_index = indexName;
        m_indexDescending = descending;
        return *this;
    }
    Query& Limit(int count) {
        m_limit = count;
        return *this;
    }
    // Reads only these fields: the others of each record stay empty. For walks over many records that
    // need a few of their fields.
    Query& Fields(std::vector<int> fields) {
        m_fields = std::move(fields);
        return *this;
    }

    [[nodiscard]] const std::vector<Condition>& Conditions() const { return m_conditions; }
    [[nodiscard]] const std::vector<Order>& Orders() const { return m_orders; }
    [[nodiscard]] const QString& IndexName() const { return m_index; }
    [[nodiscard]] bool IndexDescending() const { return m_indexDescending; }
    [[nodiscard]] int LimitCount() const { return m_limit; }
    // Empty: every field.
    [[nodiscard]] const std::vector<int>& FieldList() const { return m_fields; }

private:
    std::vector<Condition> m_conditions;
    std::vector<Order> m_orders;
    QString m_index;
    bool m_indexDescending = false;
    int m_limit = 0;
    std::vector<int> m_fields;
};

}  // namespace horvik
