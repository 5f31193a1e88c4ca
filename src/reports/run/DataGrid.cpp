/*
 * Builds a table of display texts from a table definition and a list of records, passing each
 * value through CellText. The result holds texts alone and no pointer to a record.
 */
#include "reports/run/DataGrid.h"

#include "core/TextFormats.h"
#include "store/ChangeText.h"
#include "store/TableDef.h"

namespace horvik {

namespace {

QString CellText(const FieldDef& f, const Value& value, const DisplayFormats& formats) {
    // An enumeration without a value shows its first item, other kinds a blank cell.
    if (value.IsEmpty() || value.IsNull()) return f.kind == FieldKind::Enum ? f.enumItems.value(0) : QString();
    // Tested before any formatting, so FieldDisplayText is not handed a secret value; an empty
    // secret stays blank.
    if (f.secret) return value.ToString().isEmpty() ? QString() : QString::fromLatin1(kSecretMask);
    return FieldDisplayText(f, value, formats);
}

}  // namespace

DataGrid DataGridOf(const TableDef& def, const std::vector<const Record*>& records, const DisplayFormats& formats) {
    DataGrid grid;
    for (const FieldDef& f : def.Fields()) grid.headers << f.name;
    grid.rows.reserve(records.size());
    for (const Record* r : records) {
        QStringList row;
        row.reserve(def.FieldCount());
        for (int i = 0; i < def.FieldCount(); ++i) row << CellText(def.Field(i), r->Get(i), formats);
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

}  // namespace horvik
