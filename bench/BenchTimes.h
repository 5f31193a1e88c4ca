#pragma once

#include "core/DateTime.h"
#include "store/Database.h"
#include "store/Tdb.h"

#include <QString>

#include <functional>
#include <vector>

namespace horvik::bench {

// Writes count time records straight into the Times table with one prepared statement in one
// transaction: an 8-hour Regular record a day for each employee in turn, from start on, the links of
// location 0 counting from 1. noteEvery > 0 gives every noteEvery-th record a note.
void FillTimeRecords(Database& db, const Tdb& times, const std::vector<QString>& employees, int count,
                     DateTime start, int noteEvery = 0);

// Writes count employees through the framework in one transaction, IDs "E0", "E1" ... and names
// "Employee 0" ..., each shaped further by more when given; returns their links in that order.
std::vector<QString> AddEmployees(Database& db, Tdb& per, int count, const std::function<void(Record&)>& more = {});

}  // namespace horvik::bench
