#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace horvik {

class Database;
class Record;
class TableDef;
class TableFile;
class Tdb;

// The UpdDate range of an exchange: from the start of the first day to before the start of the day
// after the last, so no moment of the last day is missed.
struct UpdRange {
    DateTime from;
    DateTime before;
    [[nodiscard]] static UpdRange Days(QDate first, QDate last);
};

// The tables that travel between locations, in the export order.
[[nodiscard]] const QStringList& ExchangedTables();
// The exchanged table of that name (any case), in its own spelling; empty for any other name.
[[nodiscard]] QString ExchangedTableName(const QString& name);
// The order in which tables are merged: the log first (its deletions go before anything could bring a
// deleted record back), then the employees, then the others as listed; tables that are not exchanged
// are left out.
[[nodiscard]] QStringList MergeOrder(const QStringList& listed);

// A table to merge from: its name, its dictionary and a walk over the records to offer.
struct MergeSource {
    QString name;
    const TableDef* def = nullptr;
    std::function<void(const std::function<bool(const Record&)>&)> walk;
};
// A table of a database, walked by its index Updated within the range, or whole without one.
[[nodiscard]] MergeSource SourceOf(Tdb& table, const std::optional<UpdRange>& range);
// Every record of a table file.
[[nodiscard]] MergeSource SourceOf(const TableFile& file);

struct MergeCounts {
    std::int64_t added = 0;
    std::int64_t updated = 0;
    std::int64_t deleted = 0;
    [[nodiscard]] bool Any() const { return added > 0 || updated > 0 || deleted > 0; }
};

// The two databases of an exchange and the location each belongs to: deletions logged on one side are
// carried out on this workstation's database and, while a server connection is open, on the other.
struct MergeSides {
    Database& local;
    std::uint16_t localLocation = 0;
    Database* remote = nullptr;
    std::uint16_t remoteLocation = 0;
};

// The merge of one table into another by record key (ID for Loc, Link otherwise): a record is taken
// over when the destination lacks it or holds a copy with an earlier UpdDate, so the newer change wins
// wherever it is applied and equal copies stay as they are. Records keep the audit fields of their
// origin; the caller keeps the change log and audit stamping off.
class ChangeMerge {
public:
    using StatusLine = std::function<void(const QString&)>;
    ChangeMerge(MergeSides sides, StatusLine status);

    // destinationLocal: the destination is this workstation's table (else the other side's). Adds the
    // status line of the pair and, when anything changed, the line of the counts.
    MergeCounts Merge(const MergeSource& source, Tdb& destination, bool destinationLocal);

private:
    // A logged deletion, carried out on both sides where the record is found.
    void ApplyDeletion(const Record& entry, MergeCounts& counts);
    bool DeleteIn(Database& db, std::uint16_t ownLocation, const QString& table, const QString& key);

    MergeSides m_sides;
    StatusLine m_status;
};

}  // namespace horvik
