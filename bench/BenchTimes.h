#pragma once

#include "core/DateTime.h"
#include "store/Database.h"
#include "store/Tdb.h"

#include <QString>

#include <vector>

namespace horvik::bench {

// Writes count time records straight into the Times table with one prepared statement in one
// transaction: an 8-hour Regular record a day for each employee in turn, from start on, the links of
// location 0 counting from 1. noteEvery > 0 gives every noteEvery-th record a note.
void FillTimeRecords(Database& db, const Tdb& times, const std::vector<QString>& employees, int count,
                     DateTime start, int noteEvery = 0);

}  // namespace horvik::bench
