#pragma once

#include "core/Value.h"
#include "store/Record.h"

#include <QString>

#include <optional>

namespace horvik {

class Tdb;

// Evaluates a table's info expression on a record; the formula language supplies it at start-up.
class InfoExpressionEvaluator {
public:
    virtual ~InfoExpressionEvaluator() = default;
    virtual QString Evaluate(const Tdb& table, const Record& record, const QString& expression) = 0;
};

// Relations registered between tables: the info text of the record a link or number field points at.
class RelationResolver {
public:
    virtual ~RelationResolver() = default;
    // nullopt when no relation is registered for the field; otherwise the target's info text, or the
    // stored value when the target is not found.
    virtual std::optional<QString> RelatedInfoText(const Tdb& table, int field, const Value& value) = 0;
};

// An in-memory copy kept in step by the write path.
class CopySink {
public:
    virtual ~CopySink() = default;
    virtual void SyncCopyRecord(const Record& record) = 0;
    virtual void RemoveCopyRecord(const Value& key) = 0;
};

}  // namespace horvik
