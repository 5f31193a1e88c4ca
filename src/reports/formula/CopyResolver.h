#pragma once

#include "reports/formula/FormulaEnvironment.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace horvik {

class Caches;
class Database;
class MemTable;
class Record;
class TableDef;
struct tRelNode;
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
    // A reference's dotted parts, split once.
    const QStringList& Segments(const QString& reference);
    // FieldIndex, remembered per definition and name.
    int FieldOf(const TableDef& def, const QString& name);
    // RelationByName, remembered until a relation is registered.
    const tRelNode* RelationOf(const QString& table, const QString& name);

    FormulaEnvironment& m_env;
    Caches& m_copies;
    Database& m_db;
    QHash<QString, QStringList> m_segments;
    QHash<std::pair<quintptr, QString>, int> m_fields;
    // Where a calculated or lookup field stands in its table's lists, by the lists and the name, with
    // the lists' sizes when it was looked for; -1 where it is not.
    struct DerivedPlace {
        std::size_t calcFields = 0;
        std::size_t lookupFields = 0;
        int calc = -1;
        int lookup = -1;
    };
    QHash<std::pair<quintptr, QString>, DerivedPlace> m_derivedPlaces;
    QHash<std::pair<QString, QString>, const tRelNode*> m_relations;
    std::size_t m_relationsSeen = 0;
};

}  // namespace horvik
