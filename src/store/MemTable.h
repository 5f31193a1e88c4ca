#pragma once

#include "core/DateTime.h"
#include "core/Value.h"
#include "store/CopyHooks.h"
#include "store/Hooks.h"
#include "store/Record.h"
#include "store/TableDef.h"
#include "store/Tdb.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace horvik {

class MemTable;

// The position of each key of an in-memory table. Keys that are links as stored (12 upper-case
// hexadecimal digits) go by their number, which hashes, compares and frees at the cost of an integer;
// any other key goes by its text. The two never meet: a text of that form is always a number here.
class KeyPositions {
public:
    // -1 when the key is absent.
    [[nodiscard]] int Find(const QString& key) const;
    // Sets the position of a key, replacing the one it had.
    void Insert(const QString& key, int position);
    // Gives a new key its position, in one lookup; for a key already present the position it has, unchanged.
    [[nodiscard]] std::optional<int> InsertNew(const QString& key, int position);
    void Remove(const QString& key);
    void Clear();
    void Reserve(qsizetype count);

private:
    QHash<std::uint64_t, int> m_links;
    QHash<QString, int> m_texts;
};

// How a load went: the records read and the batches they came in.
struct CopyLoadResult {
    int records = 0;
    int batches = 0;
    std::int64_t largestBatchBytes = 0;
};

// An in-memory table (TMemTable): a copy of a small table kept in step with it, or a work table of a
// report. Records lie in a vector; the key field has a hash index (one record per key), and every
// declared index is a sorted set, built when the table is first walked or searched by it and kept up to
// date on each change from then on. Indexes of a copy are ascending and case-sensitive whatever the
// options of the table's indexes. A record filter hides records from the navigation (FindImage, ForEach,
// Range); lookups by key and writes see every record.
class MemTable final : public CopySink {
public:
    // Records of a table are read in batches of at most this many bytes (by RecordBytes).
    static constexpr std::int64_t kLoadBatchBytes = 500000;

    using FieldHook = std::function<void(TableDef&)>;

    explicit MemTable(QString name);
    MemTable(const MemTable&) = delete;
    MemTable& operator=(const MemTable&) = delete;
    ~MemTable() override;

    [[nodiscard]] const QString& Name() const { return m_name; }
    [[nodiscard]] bool IsOpen() const { return m_open; }
    // Drops the records and the tie to the table; the definition stays until the next attach, since
    // images taken from the copy still point at it.
    void Close();
    [[nodiscard]] const TableDef& Def() const { return m_def; }
    [[nodiscard]] const QString& KeyField() const { return m_keyField; }
    [[nodiscard]] int KeyPosition() const { return m_keyPosition; }
    // The table this copy was attached to; none for a work table.
    [[nodiscard]] Tdb* Source() const { return m_source; }

    // Gives the copy the table's fields (adjusted by the hook) and the table's declared indexes, and
    // the table's calculated fields unless the copy has its own. The copy is empty afterwards.
    void AttachCopy(Tdb& table, const FieldHook& adjustFields = {});
    // A work table of its own definition; keyField may be empty (no key lookups then).
    void Define(const TableDef& def, const QString& keyField);

    // Replaces the records with those of the attached table, read by key in bounded batches; only a
    // complete read replaces them. Fails when the copy is attached to no table.
    CopyLoadResult LoadCopy();
    // Brings over the records of the table stamped at or after since (by its "Updated" index); false
    // when there are none.
    bool RefreshCopy(Tdb& table, DateTime since);
    // The write path's hand-over: edits the copy's record with the record's key or appends one.
    void SyncCopyRecord(const Record& record) override;
    // Removes the record with that key when present.
    void RemoveCopyRecord(const Value& key) override;

    // The estimate of a record's size that bounds the load batches: 8 bytes a field plus its text (two
    // bytes a character) or bytes.
    [[nodiscard]] static std::int64_t RecordBytes(const Record& record);
    void SetLoadBatchBytes(std::int64_t bytes) { m_batchBytes = bytes; }

    // Process-wide notifications; none by default (work tables).
    void SetHooks(const CopyHooks* hooks) { m_hooks = hooks; }

    // ---- records ----
    [[nodiscard]] int RecordCount() const { return static_cast<int>(m_rows.size()); }
    // Counts every change of the records (a load, a write, a refresh), so that whoever keeps something
    // made from them can tell cheaply whether to make it again.
    [[nodiscard]] std::uint64_t Changes() const { return m_changes; }
    // The record with that key, in constant time; none when absent or the copy has no key field.
    [[nodiscard]] const Record* FindByKey(const Value& key) const;
    // Records in storage order (the order they were added, while none were deleted).
    [[nodiscard]] const Record& At(int row) const { return m_rows[static_cast<std::size_t>(row)].record; }

    [[nodiscard]] Record NewImage() const { return Record(&m_def); }
    // All members empty; an unbound image is bound to the copy's definition.
    void ClearImage(Record& image) const;
    // Copies the current record into the image (by field name when the image belongs to another
    // definition); false when there is no current record.
    bool LoadImage(Record& image) const;
    [[nodiscard]] const Record* Current() const;
    // Makes the first record (in the order of the field's first index, else storage order) that passes
    // the filter and whose field equals the value the current one; loads the image or clears it.
    bool FindImage(const QString& fieldName, const Value& value, Record& image);
    bool FindImage(int field, const Value& value, Record& image);

    // Appends a record (converted to the copy's fields by name). Its key must not be in the copy yet.
    void Append(const Record& record);
    // Appends the records as Append would one after the other, but builds each index once by sorting
    // the new rows: the filling of a work table. Records of the copy's own definition are moved in.
    // Views are told once that the records were replaced.
    void AppendMany(std::vector<Record> records);
    // AppendMany for records whose keys are new to the table and to each other (a work table numbered by
    // the run that fills it). Their keys are placed when the table is first asked by key, so a table
    // that is only walked never places them.
    void AppendUnique(std::vector<Record> records);
    // Overwrites the record with the same key; false when there is none.
    bool Edit(const Record& record);
    // Edit, or Append when the key is new; a copy without key field always appends.
    void Post(const Record& record);
    // Deletes the record with that key; false when there is none.
    bool Delete(const Value& key);
    // Removes every record; the definition stays.
    void EmptyTable();

    // ---- navigation ----
    void SetFilter(std::function<bool(const Record&)> filter) { m_filter = std::move(filter); }
    void ClearFilter() { m_filter = nullptr; }
    [[nodiscard]] bool HasIndex(const QString& indexName) const;
    // Visits the records that pass the filter in the order of an index (an empty name: storage order);
    // the visitor returns false to stop. The copy must not change while it is walked.
    void ForEach(const QString& indexName, const std::function<bool(const Record&)>& visit) const;
    // The records that pass the filter whose leading index fields lie between low and high (both
    // included; a shorter list compares on fewer fields, an empty one is open), in index order. The
    // pointers stay valid until the copy changes.
    [[nodiscard]] std::vector<const Record*> Range(const QString& indexName, const std::vector<Value>& low,
                                                   const std::vector<Value>& high) const;

    // ---- calculated fields ----
    // Added by the copy's own handler; a name that exists is not added again.
    void AddCalcField(const QString& name, FieldKind kind, std::function<Value(const Record&)> compute);
    [[nodiscard]] const std::vector<Tdb::CalcField>& CalcFields() const { return m_calcFields; }
    // The value of a calculated field by name (the copy's, else the attached table's calculated or
    // lookup field); nullopt when there is no such field.
    [[nodiscard]] std::optional<Value> DerivedValue(const QString& name, const Record& record) const;
    // Runs instead of taking the table's calculated fields at AttachCopy.
    std::function<void(MemTable&)> onCreateFields;

private:
    struct Row {
        Record record;
        std::uint64_t seq;
    };
    // A search bound: the leading index fields, before (low) or after (high) every row that equals it.
    struct Probe {
        const std::vector<Value>* values;
        bool high;
    };
    // Orders row positions by the index fields, then by when the row was added.
    struct RowOrder {
        using is_transparent = void;
        const MemTable* table;
        std::vector<int> fields;
        // The kind each field orders by.
        std::vector<ValueKind> kinds;
        bool operator()(int a, int b) const;
        bool operator()(int row, const Probe& p) const;
        bool operator()(const Probe& p, int row) const;
        [[nodiscard]] int CompareProbe(int row, const Probe& p) const;
    };
    struct Index {
        QString name;
        // The nodes come from a pool of the index's own: emptying the table hands them back without
        // freeing them one by one, and filling it again takes them from there.
        std::unique_ptr<std::pmr::unsynchronized_pool_resource> nodes;
        std::pmr::set<int, RowOrder> rows;
        // An index is built when the table is first walked or searched by it and kept up to date from
        // then on, so a work table filled for one walk sorts by that walk's index alone.
        bool built = false;
        // Until the table changes after the build, the order lies in a flat list and the tree stays
        // empty: a work table filled for one walk makes no tree at all.
        std::vector<int> flat;
        bool isFlat = false;
    };

    void Open(TableDef def, const QString& keyField);
    [[nodiscard]] QString KeyText(const Value& key) const;
    [[nodiscard]] int RowOfKey(const Value& key) const;
    // Places the keys of the rows that AppendUnique took; every use of the key positions comes first.
    void PlaceKeys() const;
    // The record converted to the copy's definition.
    [[nodiscard]] Record Converted(const Record& record) const;
    [[nodiscard]] const std::vector<int>& FieldMap(const TableDef& from, const TableDef& to) const;
    void CopyInto(const Record& from, Record& to) const;
    void InsertRow(Record record);
    void ReplaceRow(int pos, Record record);
    void RemoveRow(int pos);
    void RebuildIndexes();
    // Puts the rows from that position to the end, which are in no index yet and lie in the order they
    // were added, into every built index.
    void IndexNewRows(std::size_t from);
    // Puts rows given in the index's order into it (one comparison each when the index was empty).
    void InsertSorted(Index& ix, const std::vector<int>& sorted) const;
    // Builds the index from every row when it is not built yet.
    void Build(const Index& ix) const;
    // The index's tree, made from its flat list first where it still has one; every change and search
    // goes through it.
    std::pmr::set<int, RowOrder>& Tree(const Index& ix) const;
    // Forgets the rows of every index, which is then built again on its next use.
    void UnbuildIndexes();
    // Those rows' positions in the order of the index.
    void SortNewRows(const RowOrder& order, std::size_t from, std::vector<int>& sorted) const;
    // The index by that name, built first when it is not yet; none when there is no such index.
    [[nodiscard]] const Index* FindIndex(const QString& name) const;
    [[nodiscard]] bool Passes(const Record& record) const { return !m_filter || m_filter(record); }
    void NotifyChanged(const Record& record);
    void NotifyDeleted(const Value& key);

    QString m_name;
    bool m_open = false;
    // Kept at one address for the life of the copy: its records point at it.
    TableDef m_def;
    QString m_keyField;
    int m_keyPosition = -1;
    Tdb* m_source = nullptr;
    std::vector<Row> m_rows;
    // The rows before m_keysPlaced have their keys in m_byKey; the rest came by AppendUnique.
    mutable KeyPositions m_byKey;
    mutable std::size_t m_keysPlaced = 0;
    // Indexes are built on first use, by const walks too.
    mutable std::vector<Index> m_indexes;
    std::uint64_t m_nextSeq = 0;
    std::uint64_t m_changes = 0;
    // While an empty index is built from sorted rows: each row's place in that order (see InsertSorted).
    mutable std::vector<std::size_t> m_buildRanks;
    int m_current = -1;
    std::function<bool(const Record&)> m_filter;
    const CopyHooks* m_hooks = nullptr;
    std::int64_t m_batchBytes = kLoadBatchBytes;
    std::vector<Tdb::CalcField> m_calcFields;
    mutable std::map<std::pair<const TableDef*, const TableDef*>, std::vector<int>> m_fieldMaps;
};

}  // namespace horvik
