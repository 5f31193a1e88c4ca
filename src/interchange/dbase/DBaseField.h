#pragma once

#include "core/DateTime.h"
#include "store/TableDef.h"

#include <QString>

#include <vector>

namespace horvik {

class DisplayFormats;

// One column of a dBase table file. A zero type marks the deletion flag's pseudo-column.
struct DBaseField {
    QString name;  // up to 10 characters, upper case
    char type = 0;
    int width = 0;
    int decimals = 0;
    int offset = 0;  // in the record buffer: the deletion flag at 0, the first column at 1
    int field = -1;  // the bound table field, or -1
    int result = 0;  // the conversion result of the last record read (0 = success)
};

// The column name a table field gets: the field's identifier in upper case, at most 10 characters.
QString DBaseColumnName(const QString& fieldName);

// The columns a table is written with, in field order: calculated fields are not part of the
// definition, and fields named Password are left out. A name already taken by an earlier column becomes
// its first 8 characters followed by 1, 2, 3 ... The date-and-time width follows the workstation's
// short date and long time formats and is at least as long as now formatted in them.
std::vector<DBaseField> DBaseColumns(const TableDef& def, const DisplayFormats& formats, DateTime now);

}  // namespace horvik
