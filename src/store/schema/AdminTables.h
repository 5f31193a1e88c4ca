#pragma once

#include "store/schema/FieldList.h"

namespace horvik {

class Database;
class Tdb;

// The system log of changes and events.
#define HORVIK_LOG_FIELDS(X)                     \
    X(Link, "Link", schema::LinkKey())           \
    HORVIK_AUDIT_FIELDS(X)                       \
    X(FileID, "FileID", schema::Text(8))         \
    X(Key, "Key", schema::Text(12))              \
    X(Code, "Code", schema::Integer())           \
    X(Data, "Data", schema::Memo())
HORVIK_DECLARE_FIELDS(LogTable, HORVIK_LOG_FIELDS)

namespace schema {

void DefineLog(TableDef& def);
void DescribeLog(Tdb& table);

}  // namespace schema
}  // namespace horvik
