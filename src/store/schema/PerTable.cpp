/*
 * Builds the employee table's definition from its field list, adds the three indexes used to reach
 * a record by link, by ID or by scan code, and sets the form class and caption of the table
 * object.
 */
#include "store/schema/PerTable.h"

#include "store/Tdb.h"

namespace horvik::schema {

void DefinePer(TableDef& def) {
    DefinePerFields(def);
    // Link is the key, and its index ignores case, so two links that differ only in the case of
    // their letters count as the same one.
    def.DefineIndex(QStringLiteral("Link"), QStringLiteral("Link"), kIndexKey | kIndexUnique | kIndexCaseInsensitive);
    // A second unique index beside the key: an employee ID cannot be given twice, though records
    // are keyed by Link. Unlike the Link index it does not carry the case-insensitive flag.
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique);
    // Left without the unique flag, so employees may share a ScanID or have none; a lookup through
    // this index can match more than one record.
    def.DefineIndex(QStringLiteral("ScanID"), QStringLiteral("ScanID"));
}

void DescribePer(Tdb& table) {
    table.screenClass = QStringLiteral("TEmpScr");
    table.recordCaption = QStringLiteral("Employee");
}

}  // namespace horvik::schema
