#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/TableDef.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

namespace horvik::test {

// Blank record images of the tables the time clock reads, without a database.
inline const TableDef& PerDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Per"));
        schema::DefinePer(d);
        return d;
    }();
    return def;
}

inline const TableDef& LocDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Loc"));
        schema::DefineLoc(d);
        return d;
    }();
    return def;
}

inline const TableDef& AcctDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Acct"));
        schema::DefineAcct(d);
        return d;
    }();
    return def;
}

inline const TableDef& EstDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Est"));
        schema::DefineEst(d);
        return d;
    }();
    return def;
}

// A local date-time of December 2026 (the 13th is a Sunday), to the millisecond.
inline DateTime Dec(int day, int hour, int minute, int second = 0, int msec = 0) {
    return DateTime::FromParts(2026, 12, day, hour, minute, second, msec);
}

}  // namespace horvik::test
