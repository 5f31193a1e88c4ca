#pragma once

#include <QString>

namespace horvik {

class Tdb;

namespace schema {

// After a Times table without "Dept" was restructured: each time record with an empty Dept takes its
// employee's department, committing every 5000 changes.
void RestructureTimes(Tdb& times, const QString& oldStamp);

// After SP was restructured: rights that older versions gave implicitly are granted to every profile,
// by the version that last defined the table. The profiles are rewritten without stamps or log.
void RestructureSp(Tdb& sp, const QString& oldStamp);

}  // namespace schema
}  // namespace horvik
