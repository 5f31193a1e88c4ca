/*
 * Builds the table that holds this location's record counters and refills those counters from the
 * links already stored. DefineId lays down the fixed ID field, then appends one field per open
 * table that has a Link, named by a common prefix plus the table name. RebuildIdCounters relies on
 * that naming in reverse: it walks the finished definition, strips the prefix to find each table
 * again, and writes the next free number into the field. The definition therefore has to exist,
 * and the ID table has to be open, before a rebuild can do anything. The read of the links and the
 * write of the counter record share one transaction.
 */
#include "store/schema/IdTable.h"

#include "core/Link.h"
#include "store/Database.h"
#include "store/Tdb.h"

namespace horvik::schema {

namespace {

// Both the builder and the rebuild use this prefix, so a change here alters the column names as
// well as the way they are mapped back to tables.
const QString kNextId = QStringLiteral("NextID");

}  // namespace

// Appends to def in a fixed order: the declared fields first, then the counters in the order of
// tables, so that order decides the position of each counter. The pointers are used without a null
// check and are not kept after the call.
void DefineId(const std::vector<const Tdb*>& tables, TableDef& def) {
    DefineIdTableFields(def);
    for (const Tdb* table : tables) {
        // compare returns 0 on equality, so the counter table skips itself whatever the case of
        // its name; def must already carry its table name for this to work.
        if (table->TableName().compare(def.TableName(), Qt::CaseInsensitive) == 0) continue;
        // For an open table called Per with a Link field this adds NextIDPer. A closed table, or
        // one whose LinkPosition is negative, gets no counter field.
        if (table->IsOpen() && table->LinkPosition() >= 0) def.DefineInteger(kNextId + table->TableName());
    }
}

// Borrows raw pointers from the owning smart pointers in db for the length of the call; closed
// tables are passed on too, because the other overload filters them.
void DefineId(const Database& db, TableDef& def) {
    std::vector<const Tdb*> tables;
    for (const auto& table : db.Tables()) tables.push_back(table.get());
    DefineId(tables, def);
}

void DescribeId(Tdb& table) { table.recordCaption = QStringLiteral("ID File"); }

// Works field by field on a copy of the counter record and writes it back once at the end. With
// reset the link tables are not looked up at all, so each NextID field becomes 0. Without it, a
// table whose last link at this location has counter 41 gets 42.
void RebuildIdCounters(Database& db, bool reset) {
    Tdb* ids = db.FindTable(QStringLiteral("ID"));
    // Without an open ID table the whole rebuild is a silent no-op, and it leaves before a
    // transaction is started.
    if (ids == nullptr || !ids->IsOpen()) return;
    const std::uint32_t location = db.Context().location;
    // Opened before the first read, so the old record, the last links and the new counters all
    // belong to the same transaction.
    Transaction tx(db);
    std::optional<Record> first = ids->First(Query());
    // Starting from the stored record keeps the fields that the loop does not touch; on an empty
    // table a new image is used instead.
    Record image = first ? *first : ids->NewImage();
    // The record is stamped with the current location even if it was stored under another ID. The
    // write below therefore takes the old key from first, not from image, which already holds the
    // new one.
    image.Set(IdTable::ID, Value(static_cast<std::int64_t>(location)));
    const TableDef& def = ids->Def();
    for (int i = 0; i < def.FieldCount(); ++i) {
        const QString& name = def.Field(i).name;
        // Fields without the prefix, such as ID, keep the value they have in the image.
        if (!name.startsWith(kNextId, Qt::CaseInsensitive)) continue;
        // Zero stands unless a link with a readable counter turns up, so it also covers a table
        // that is not found, is closed or has no Link, and one without records for this location.
        std::int64_t next = 0;
        // mid drops the six characters of the prefix, so NextIDPer leads to the table Per. Under
        // reset the null pointer makes the lookup below fall through to 0.
        Tdb* table = reset ? nullptr : db.FindTable(name.mid(kNextId.size()));
        if (table != nullptr && table->IsOpen() && table->LinkPosition() >= 0) {
            const int link = table->LinkPosition();
            // The bounds run from this location's counter 0 to its prefix followed by FFFFFFFF,
            // which keeps links made at other locations out. The order is reversed on the link
            // field, so First returns the highest link in the range and not the lowest.
            std::optional<Record> last = table->First(
                Query()
                    .Range(link, Link::Make(location, 0), Link::Prefix(location) + QStringLiteral("FFFFFFFF"))
                    .OrderBy(link, true));
            if (last) {
                // CounterOf may return nothing for a link it cannot read as a counter; next then
                // stays 0.
                if (std::optional<std::uint32_t> counter = Link::CounterOf(last->Text(link))) next = *counter + 1;
            }
        }
        // Set takes the field's position in the definition here, since the counter fields depend
        // on the open tables and have no generated constants like IdTable::ID.
        image.Set(i, Value(next));
    }
    // The counters are the framework's own bookkeeping: written directly, neither stamped nor logged.
    ids->PostDirect(image, first ? std::optional<Value>(first->Get(IdTable::ID)) : std::nullopt);
    // Done after the rebuilt record has been posted and before the commit, so a new write to the
    // counters belongs above this call.
    db.ForgetCounters();
    tx.Commit();
}

}  // namespace horvik::schema
