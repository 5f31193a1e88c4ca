#pragma once

#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace horvik {

class DisplayFormats;
class TableDef;

// The data table of a data grid run as texts: one column per field of the table, one row per selected
// record in the run's order. Made once, so the grid outlives the run that selected the records.
struct DataGrid {
    QStringList headers;
    std::vector<QStringList> rows;
};

// Values as the record screens show them (links readable, enumerations by name, dates in the regional
// forms); a secret field shows the mask, never what it holds.
[[nodiscard]] DataGrid DataGridOf(const TableDef& def, const std::vector<const Record*>& records,
                                  const DisplayFormats& formats);

}  // namespace horvik
