#pragma once

#include "reports/formula/FormulaEnvironment.h"

#include <QString>

namespace horvik {

class Caches;
class Database;
class MemTable;
class Record;
class Value;

// The data module's field resolver: plain fields, CURLOC paths and dotted walks over the relations into
// the in-memory copies, Info, enum names, "<blank>" and the empty values of each field kind. Walks find
// records by key without moving any copy's current record.
class CopyResolver final : public FieldResolver {
public:
    CopyResolver(FormulaEnvironment& env, Caches& copies, Database& db) : m_env(env), m_copies(copies), m_db(db) {}

    bool Resolve(Evaluator& state, const QString& reference, const FormulaSource& table, FValue& result) override;

    // The record of a copy whose field equals the value (the copy's key, an index led by the field, or
    // a walk); none when there is none.
    [[nodiscard]] static const Record* FindInCopy(const MemTable& copy, const QString& field, const Value& value);
    // The info text of a record of a table (by the data module's table of that name).
    [[nodiscard]] QString InfoTextOf(const QString& tableName, const Record& record) const;

private:
    FormulaEnvironment& m_env;
    Caches& m_copies;
    Database& m_db;
};

}  // namespace horvik
