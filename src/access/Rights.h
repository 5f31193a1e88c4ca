#pragma once

#include "store/Record.h"

#include <QString>

namespace horvik {

// The answer of a rights lookup. A name that no right answers is allowed: rights only ever narrow.
struct RightCheck {
    bool allowed = true;
    bool exists = false;
};

// The right field that answers a name: the last Boolean field of the profile, in definition order,
// whose name begins the asked name (ignoring case), so USERREPORT10 reads USERREPORT10 and not
// USERREPORT1. -1 when there is none.
[[nodiscard]] int RightField(const TableDef& sp, const QString& name);
[[nodiscard]] RightCheck HasRight(const Record& rights, const QString& name);
// Sets the right of exactly that name (ignoring case); false when the profile has no such field.
bool SetRight(Record& rights, const QString& name, bool value);
// The names of the rights a profile grants, in definition order.
[[nodiscard]] QStringList GrantedRights(const Record& rights);

}  // namespace horvik
