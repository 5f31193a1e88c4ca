/*
 * Brings changed records from one table or table file into a table of another database and repeats
 * logged deletions there. MergeOrder puts the tables in sequence, SourceOf wraps an origin as a
 * walk that starts when Merge calls it, and Merge pairs the fields by name and decides record by
 * record on UpdDate. When the destination is the log, Merge also passes deletion entries to
 * ApplyDeletion, which has DeleteIn remove the record from the local database and, if one is set,
 * the remote one. The two databases and their location numbers in m_sides serve both steps.
 */
#include "interchange/ChangeMerge.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "store/Database.h"
#include "store/TableFile.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <vector>

namespace horvik {

namespace {

bool IsLoc(const QString& name) { return name.compare(QStringLiteral("Loc"), Qt::CaseInsensitive) == 0; }

// The key field of a table's records in an exchange: ID for the location table, Link for all others.
QString KeyFieldOf(const QString& tableName) { return IsLoc(tableName) ? QStringLiteral("ID") : QStringLiteral("Link"); }

// A key as the log holds it (text) in the kind of the table's key field: Loc's is a number.
std::optional<Value> KeyValue(const Tdb& table, const QString& key) {
    if (table.KeyPosition() < 0) return std::nullopt;
    if (!table.Def().Field(table.KeyPosition()).IsWholeNumber()) return Value(key);
    bool ok = false;
    const qlonglong number = key.trimmed().toLongLong(&ok);
    // Text that is no whole number cannot match a numeric key: " 12 " becomes 12, while "12a"
    // gives no value and DeleteIn then deletes nothing.
    if (!ok) return std::nullopt;
    return Value(static_cast<std::int64_t>(number));
}

}  // namespace

UpdRange UpdRange::Days(QDate first, QDate last) {
    // The upper bound is exclusive: for the 1st to the 3rd it is the start of the 4th, so a change
    // late on the 3rd is still inside.
    return UpdRange{DateTime::FromDate(first), DateTime::FromDate(last.addDays(1))};
}

const QStringList& ExchangedTables() {
    // ExchangedTableName returns these spellings and MergeOrder looks for "Log" and "Per" in
    // exactly this form, so a change of case here would lose their place at the front.
    static const QStringList tables{QStringLiteral("Times"), QStringLiteral("Log"),  QStringLiteral("Per"),
                                    QStringLiteral("Acct"),  QStringLiteral("Mail"), QStringLiteral("Sent"),
                                    QStringLiteral("Loc"),   QStringLiteral("User"), QStringLiteral("SP"),
                                    QStringLiteral("Dept"),  QStringLiteral("In")};
    return tables;
}

QString ExchangedTableName(const QString& name) {
    for (const QString& t : ExchangedTables()) {
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    return QString();
}

// Names are brought to one spelling before duplicates are dropped. For example Times, per, LOG,
// log becomes Times, Per, Log and comes out as Log, Per, Times.
QStringList MergeOrder(const QStringList& listed) {
    QStringList known;
    for (const QString& name : listed) {
        const QString table = ExchangedTableName(name);
        if (!table.isEmpty() && !known.contains(table)) known << table;
    }
    QStringList ordered;
    for (const QString& first : {QStringLiteral("Log"), QStringLiteral("Per")}) {
        if (known.removeOne(first)) ordered << first;
    }
    return ordered + known;
}

MergeSource SourceOf(Tdb& table, const std::optional<UpdRange>& range) {
    Query query;
    if (range) {
        const int updDate = table.AuditStart() + 1;
        query.Where(updDate, CompareOp::GreaterOrEqual, range->from)
            .Where(updDate, CompareOp::Less, range->before)
            .ByIndex(QStringLiteral("Updated"));
    }
    // The walk keeps a reference to the table but its own copy of the query, so the table has to
    // outlive the MergeSource.
    return MergeSource{table.TableName(), &table.Def(),
                       [&table, query](const std::function<bool(const Record&)>& visit) { table.Scan(query, visit); }};
}

MergeSource SourceOf(const TableFile& file) {
    return MergeSource{file.Definition().TableName(), &file.Definition(),
                       [&file](const std::function<bool(const Record&)>& visit) { file.Scan(visit); }};
}

ChangeMerge::ChangeMerge(MergeSides sides, StatusLine status) : m_sides(sides), m_status(std::move(status)) {}

MergeCounts ChangeMerge::Merge(const MergeSource& source, Tdb& destination, bool destinationLocal) {
    const TableDef& from = *source.def;
    const TableDef& to = destination.Def();
    const QString pair = destinationLocal ? QStringLiteral(" (remote) -> ") : QStringLiteral(" (local) -> ");
    m_status(source.name + QStringLiteral(" v") + from.VersionStamp() + pair + destination.TableName() +
             QStringLiteral(" v") + to.VersionStamp() +
             (destinationLocal ? QStringLiteral(" (local)") : QStringLiteral(" (remote)")));

    const QString keyName = KeyFieldOf(destination.TableName());
    const int sourceKey = from.FieldIndex(keyName);
    const int destinationKey = to.FieldIndex(keyName);
    const int sourceUpdated = from.FieldIndex(QStringLiteral("UpdDate"));
    const int destinationUpdated = to.FieldIndex(QStringLiteral("UpdDate"));
    // Records are matched by this field on both sides, so its absence ends the merge before a
    // record is written.
    if (sourceKey < 0 || destinationKey < 0) {
        throw HorvikError(source.name + QStringLiteral(" has no field ") + keyName);
    }
    // Source field -> destination field, by name; fields the destination lacks are dropped.
    std::vector<std::pair<int, int>> fields;
    // Positions are paired through names because the two definitions may number their fields
    // differently. With ID at 0 in the source and 2 in the destination, the pair is (0, 2).
    for (int f = 0; f < from.FieldCount(); ++f) {
        const int target = to.FieldIndex(from.Field(f).name);
        if (target >= 0) fields.emplace_back(f, target);
    }
    const bool loc = IsLoc(destination.TableName());
    const bool per = destination.TableName().compare(QStringLiteral("Per"), Qt::CaseInsensitive) == 0;
    const bool log = destination.TableName().compare(QStringLiteral("Log"), Qt::CaseInsensitive) == 0;
    // Stays -1 for tables other than the log, which switches off the deletion step at the end of
    // the walk.
    const int fromCode = log ? from.FieldIndex(QStringLiteral("Code")) : -1;
    const std::uint16_t ownLocation = destinationLocal ? m_sides.localLocation : m_sides.remoteLocation;

    MergeCounts counts;
    Record stored = destination.NewImage();
    source.walk([&](const Record& record) {
        const bool found = destination.FindImage(destinationKey, record.Get(sourceKey), stored);
        // The comparison is strict. A source stamped 10:05 replaces a copy stamped 10:00, but
        // equal stamps leave the copy alone. Where either side has no UpdDate, just the records
        // the destination lacks are taken.
        const bool later = !found || (sourceUpdated >= 0 && destinationUpdated >= 0 &&
                                      record.Date(sourceUpdated) > stored.Date(destinationUpdated));
        if (later) {
            // An update starts from the stored record, so destination fields the source does not
            // have keep their values.
            Record image = found ? stored : destination.NewImage();
            for (const auto& [f, t] : fields) image.Set(t, record.Get(f));
            // Current tells which location the database itself belongs to, so the copied value is
            // replaced: with own location 3, record 3 gets true and record 5 false.
            if (loc) image.Set(Loc::Current, image.Int(Loc::ID) == ownLocation);
            if (!found) {
                // The insert keeps the record's own link and makes its ID unique (JSMITH1, JSMITH2, ...).
                destination.InsertImage(image, {}, false);
                // An inactive employee is inserted like the others but left out of the count of
                // new records.
                if (!per || image.Bool(Per::Active)) ++counts.added;
            } else {
                // A copy that differs in its audit fields alone still takes them, so the next exchange
                // finds the two equal.
                if (!destination.UpdateImage(image, {}, false)) {
                    // Loc is excepted because its ID is the key by which the two sides are
                    // matched; a changed ID would make it another location.
                    if (!loc) destination.MakeIDUnique(image, false);
                    destination.PostDirect(image, destination.KeyOf(stored));
                }
                ++counts.updated;
            }
        }
        // Stands outside the test for a later record, so a deletion entry the destination already
        // holds is carried out too. DeleteIn returns false if the record is already gone.
        if (fromCode >= 0 && record.Int(fromCode) == static_cast<int>(LogCode::DeleteRecord)) {
            ApplyDeletion(record, counts);
        }
        return true;
    });
    if (counts.Any()) {
        m_status(QStringLiteral("  %1 new, %2 updated, %3 deleted").arg(counts.added).arg(counts.updated).arg(counts.deleted));
    }
    return counts;
}

void ChangeMerge::ApplyDeletion(const Record& entry, MergeCounts& counts) {
    const TableDef& def = entry.Def();
    const int fileId = def.FieldIndex(QStringLiteral("fileid"));
    const int key = def.FieldIndex(QStringLiteral("key"));
    if (fileId < 0 || key < 0) return;
    // Only tables that travel are touched: a deletion logged for any other table stays where it was made.
    const QString table = ExchangedTableName(entry.Text(fileId).trimmed());
    if (table.isEmpty()) return;
    const QString keyText = entry.Text(key).trimmed();
    if (keyText.isEmpty()) return;
    // The count is per database: a record removed on both sides adds 2.
    if (DeleteIn(m_sides.local, m_sides.localLocation, table, keyText)) ++counts.deleted;
    if (m_sides.remote != nullptr && DeleteIn(*m_sides.remote, m_sides.remoteLocation, table, keyText)) {
        ++counts.deleted;
    }
}

bool ChangeMerge::DeleteIn(Database& db, std::uint16_t ownLocation, const QString& tableName, const QString& key) {
    Tdb* table = db.FindTable(tableName);
    if (table == nullptr || !table->IsOpen()) return false;
    const std::optional<Value> value = KeyValue(*table, key);
    if (!value) return false;
    Record found = table->NewImage();
    if (!table->FindImage(table->KeyPosition(), *value, found)) return false;
    // A database never loses the record of the location it belongs to.
    if (IsLoc(tableName) && found.Int(Loc::ID) == ownLocation) return false;
    // DeleteLogged takes no key and works on the current record, so the found one has to be made
    // current first.
    table->SetCurrent(found);
    table->DeleteLogged(nullptr, false);
    return true;
}

}  // namespace horvik
