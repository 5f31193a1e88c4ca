/*
 * Turns the Loc field list into a table definition with its block size and two indexes, and gives
 * the opened table its form class and caption.
 */
#include "store/schema/LocTable.h"

#include "store/Tdb.h"

namespace horvik::schema {

void DefineLoc(TableDef& def) {
    def.SetBlockSize(kLocBlockSize);
    DefineLocFields(def);
    // ID serves as the key because a location has no Link, and the unique flag keeps two records
    // from sharing a location number.
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexKey | kIndexUnique);
    // Not unique: Current is a Boolean, so with several locations the ones that are not current
    // share the same value.
    def.DefineIndex(QStringLiteral("Current"), QStringLiteral("Current"));
}

void DescribeLoc(Tdb& table) {
    table.screenClass = QStringLiteral("TLocForm");
    table.recordCaption = QStringLiteral("Location");
}

}  // namespace horvik::schema
