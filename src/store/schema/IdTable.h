#pragma once

#include "store/schema/FieldList.h"

#include <vector>

namespace horvik {

class Database;
class Tdb;

// The record-number counters of this location: ID, then one NextID field per table with links,
// built from the tables open when it is opened.
#define HORVIK_ID_FIELDS(X) X(ID, "ID", schema::Word())
HORVIK_DECLARE_FIELDS(IdTable, HORVIK_ID_FIELDS)

namespace schema {

// One NextID field for each of the tables given (in that order) that is open and has a Link field.
void DefineId(const std::vector<const Tdb*>& tables, TableDef& def);
// The same with the tables of the database in the order they were added.
void DefineId(const Database& db, TableDef& def);
void DescribeId(Tdb& table);

// The start-up rebuild of the counters: each NextID field becomes the counter after the last link of
// this location in its table (0 when there is none), or 0 for all with reset.
void RebuildIdCounters(Database& db, bool reset);

}  // namespace schema
}  // namespace horvik
