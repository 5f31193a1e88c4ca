#pragma once

#include "store/schema/FieldList.h"

namespace horvik {

class Database;
class Tdb;

// The record-number counters of this location: ID, then one NextID field per table with links,
// built from the tables open when it is opened.
#define HORVIK_ID_FIELDS(X) X(ID, "ID", schema::Word())
HORVIK_DECLARE_FIELDS(IdTable, HORVIK_ID_FIELDS)

namespace schema {

void DefineId(const Database& db, TableDef& def);
void DescribeId(Tdb& table);

// The start-up rebuild of the counters: each NextID field becomes the counter after the last link of
// this location in its table (0 when there is none), or 0 for all with reset.
void RebuildIdCounters(Database& db, bool reset);

}  // namespace schema
}  // namespace horvik
