/*
 * Holds records in memory as rows, with a hash from key to row position and indexes that are
 * sorted row positions. Records come from a store table (AttachCopy, then LoadCopy, RefreshCopy
 * and the sync calls) or from a caller (Define, then the append calls), and are converted to the
 * copy's own definition on the way in. Since the indexes find a row through its values, a row
 * leaves them before it changes and returns afterwards. Indexes are built at first use, as a flat
 * list that becomes a set when a search or a change needs one. Keys added in bulk may likewise be
 * placed later; m_keysPlaced tells how far that has come.
 */
#include "store/MemTable.h"

#include "core/HorvikError.h"
#include "store/Query.h"
#include "store/TextRanks.h"

#include <QStringList>

#include <algorithm>
#include <cassert>
#include <limits>
#include <optional>

namespace horvik {

namespace {

// The value kind an index orders a field by: ascending, texts by their characters (case counts).
ValueKind OrderKind(FieldKind kind) {
    switch (kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo:
            return ValueKind::String;
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Enum:
            return ValueKind::Integer;
        case FieldKind::Boolean:
            return ValueKind::Boolean;
        case FieldKind::Float:
            return ValueKind::Number;
        case FieldKind::Money:
            return ValueKind::Money;
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return ValueKind::DateTime;
        case FieldKind::Blob:
            return ValueKind::Bytes;
    }
    return ValueKind::Empty;
}

int CompareValues(const FieldDef& field, const Value& a, const Value& b) {
    return Value::CompareAs(OrderKind(field.kind), a, b);
}

// Sorts positions that mostly come in order already (a work table filled in the order of one of its
// indexes, or in runs of it) by merging their ascending runs, which costs a comparison or a few per
// position; positions in no order go to std::sort.
template <typename Less>
void SortMostlyInOrder(std::vector<int>& v, const Less& less) {
    std::vector<std::size_t> bounds{0};
    // Allows one run for about 16 positions: 160 positions may have 11 runs, and finding a twelfth
    // sends them to std::sort.
    const std::size_t maxRuns = v.size() / 16 + 1;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // A run ends only where a position sorts before its neighbour. bounds holds the start of
        // each run, so its size is the number of runs found so far.
        if (!less(v[i], v[i - 1])) continue;
        bounds.push_back(i);
        if (bounds.size() > maxRuns) {
            std::sort(v.begin(), v.end(), less);
            return;
        }
    }
    bounds.push_back(v.size());
    const auto at = [&v](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    // Each round merges neighbouring runs in pairs until one is left. Bounds 0, 3, 5, 9 are three
    // runs: the first two merge into 0 to 5, the third is carried over, and the next round merges
    // 0, 5, 9 into one.
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t i = 0; i + 2 < bounds.size(); i += 2) {
            std::inplace_merge(at(bounds[i]), at(bounds[i + 1]), at(bounds[i + 2]), less);
            merged.push_back(bounds[i + 2]);
        }
        // An odd run out stays as it is for the next round.
        if (bounds.size() % 2 == 0) merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
}

// A key of 12 upper-case hexadecimal digits as its number; none for any other text.
std::optional<std::uint64_t> LinkNumber(const QString& key) {
    // Twelve digits of 4 bits make 48 bits, so the number always fits. Lower-case digits are not
    // accepted: two keys that differ only in case would otherwise become the same number.
    constexpr qsizetype kLinkLength = 12;
    if (key.size() != kLinkLength) return std::nullopt;
    std::uint64_t n = 0;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        std::uint64_t digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'A' && u <= u'F') {
            digit = 10 + (u - u'A');
        } else {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up by 4 bits, so "00000000002A" ends as 2 * 16 + 10 =
        // 42.
        n = (n << 4) | digit;
    }
    return n;
}

// The fewest bytes any record of the definition can count: every field's fixed share.
std::int64_t MinimumRecordBytes(const TableDef& def) { return std::max<std::int64_t>(8, 8 * def.FieldCount()); }

}  // namespace

// The form of the key alone decides which hash holds it. Insert, InsertNew and Remove decide in
// the same way, so a key is never looked for in the wrong hash. Gives -1 for an unknown key.
int KeyPositions::Find(const QString& key) const {
    if (const std::optional<std::uint64_t> n = LinkNumber(key)) return m_links.value(*n, -1);
    return m_texts.value(key, -1);
}

// A key that is already there gets the new position; InsertNew is the form that leaves it alone.
void KeyPositions::Insert(const QString& key, int position) {
    if (const std::optional<std::uint64_t> n = LinkNumber(key)) {
        m_links.insert(*n, position);
    } else {
        m_texts.insert(key, position);
    }
}

// Places a key only when it is new, and otherwise returns the position it already has, unchanged.
std::optional<int> KeyPositions::InsertNew(const QString& key, int position) {
    auto place = [position](auto& hash, const auto& k) -> std::optional<int> {
        // The subscript adds a missing key, so a size that stays the same shows that the key was
        // there. This tests and inserts with a single lookup.
        const qsizetype before = hash.size();
        int& slot = hash[k];
        if (hash.size() == before) return slot;
        slot = position;
        return std::nullopt;
    };
    if (const std::optional<std::uint64_t> n = LinkNumber(key)) return place(m_links, *n);
    return place(m_texts, key);
}

void KeyPositions::Remove(const QString& key) {
    if (const std::optional<std::uint64_t> n = LinkNumber(key)) {
        m_links.remove(*n);
    } else {
        m_texts.remove(key);
    }
}

void KeyPositions::Clear() {
    m_links.clear();
    m_texts.clear();
}

// Room is made for link keys only; the hash of other texts grows as it is filled.
void KeyPositions::Reserve(qsizetype count) { m_links.reserve(count); }

MemTable::MemTable(QString name) : m_name(std::move(name)), m_def(m_name) {}

MemTable::~MemTable() = default;

// Drops the records, the source table and the cursor, but leaves the definition and the list of
// indexes in place, unbuilt. Because m_source is reset here, AttachCopy has to set it after this
// call.
void MemTable::Close() {
    ++m_changes;
    m_open = false;
    m_source = nullptr;
    m_rows.clear();
    m_byKey.Clear();
    m_keysPlaced = 0;
    UnbuildIndexes();
    // The pool gives back its memory at once, so the sets drawing their nodes from it must have
    // been emptied before, which UnbuildIndexes does.
    for (Index& ix : m_indexes) ix.nodes->release();
    m_current = -1;
}

// ---- definition ----

void MemTable::AttachCopy(Tdb& table, const FieldHook& adjustFields) {
    // Takes over the fields of an open table, lets adjustFields change them before the indexes are
    // defined, and leaves the copy open but empty; LoadCopy brings the records.
    assert(table.IsOpen());
    Close();
    TableDef def(m_name);
    for (const FieldDef& f : table.Def().Fields()) def.AddField(f);
    if (adjustFields) adjustFields(def);
    for (const IndexDef& ix : table.Def().Indexes()) {
        // The index options are not taken over: an index of the copy is ascending, compares case
        // and does not enforce uniqueness, whatever the table's index does.
        def.DefineIndex(ix.name, ix.fields.join(QLatin1Char(',')), kIndexNone);
    }
    m_source = &table;
    Open(std::move(def), table.KeyField());
    // The calculated fields are cleared after Open and before the hook, so the hook adds its own
    // to an empty list and AddCalcField checks names against the new definition.
    m_calcFields.clear();
    if (onCreateFields) onCreateFields(*this);
}

void MemTable::Define(const TableDef& def, const QString& keyField) {
    // Sets up a table without a source, so LoadCopy throws on it, and records come in through the
    // append calls or Post.
    Close();
    TableDef own(m_name);
    for (const FieldDef& f : def.Fields()) own.AddField(f);
    for (const IndexDef& ix : def.Indexes()) own.DefineIndex(ix.name, ix.fields.join(QLatin1Char(',')), kIndexNone);
    m_source = nullptr;
    Open(std::move(own), keyField);
    m_calcFields.clear();
    if (onCreateFields) onCreateFields(*this);
}

void MemTable::Open(TableDef def, const QString& keyField) {
    m_def = std::move(def);
    // -1 stands for no key. Lookups by key then find nothing, Edit and Delete return false, and
    // Post always adds.
    m_keyPosition = keyField.isEmpty() ? -1 : m_def.FieldIndex(keyField);
    m_keyField = m_keyPosition >= 0 ? m_def.Field(m_keyPosition).name : QString();
    m_indexes.clear();
    for (const IndexDef& ix : m_def.Indexes()) {
        // The order of an index reads rows through this table by position, with the field
        // positions and value kinds worked out once here instead of at each comparison.
        RowOrder order{this, {}, {}};
        for (const QString& f : ix.fields) {
            order.fields.push_back(m_def.FieldIndex(f));
            order.kinds.push_back(OrderKind(m_def.Field(order.fields.back()).kind));
        }
        // Each index has its own pool for its nodes, so Close can release them without touching
        // the other indexes.
        auto nodes = std::make_unique<std::pmr::unsynchronized_pool_resource>();
        std::pmr::set<int, RowOrder> rows(order, nodes.get());
        m_indexes.push_back(Index{ix.name, std::move(nodes), std::move(rows), false, {}, false});
    }
    // The maps are kept by the addresses of definitions. m_def has new content at the same
    // address, so the old maps would be wrong.
    m_fieldMaps.clear();
    ++m_changes;
    m_rows.clear();
    m_byKey.Clear();
    m_keysPlaced = 0;
    m_current = -1;
    m_open = true;
}

// ---- conversions ----

QString MemTable::KeyText(const Value& key) const {
    const FieldDef& f = m_def.Field(m_keyPosition);
    // A text key as Normalize would cut it, without making the value again: every added row asks.
    if (f.IsText() && key.Kind() == ValueKind::String) {
        QString t = key.ToString();
        if (f.size > 0 && t.size() > f.size) t.truncate(f.size);
        return t;
    }
    // Other kinds are normalized to the field first, and whole numbers are written in decimal, so
    // a key of 42 is held as "42".
    const Value v = Record::Normalize(f, key);
    return f.IsWholeNumber() ? QString::number(v.ToInteger()) : v.ToString();
}

// Brings the key hash up to date with rows that AppendUnique added without placing their keys.
// With 1000 rows and m_keysPlaced at 400, rows 400 to 999 are placed. Methods that read or change
// the hash row by row call this first.
void MemTable::PlaceKeys() const {
    if (m_keyPosition >= 0) {
        for (std::size_t i = m_keysPlaced; i < m_rows.size(); ++i) {
            [[maybe_unused]] const std::optional<int> taken =
                m_byKey.InsertNew(KeyText(m_rows[i].record.Get(m_keyPosition)), static_cast<int>(i));
            assert(!taken && "the keys of AppendUnique are new");
        }
    }
    m_keysPlaced = m_rows.size();
}

// The one way from a key value to its row; -1 when the key is unknown or the table has no key.
int MemTable::RowOfKey(const Value& key) const {
    if (m_keyPosition < 0) return -1;
    PlaceKeys();
    return m_byKey.Find(KeyText(key));
}

const std::vector<int>& MemTable::FieldMap(const TableDef& from, const TableDef& to) const {
    // Gives, for each field of the target, the position of the field with that name in the source,
    // or -1. From A, B, C to C, X, A the map is 2, -1, 0. It is worked out once for a pair of
    // definitions and then reused for each record.
    auto [it, added] = m_fieldMaps.try_emplace({&from, &to});
    std::vector<int>& map = it->second;
    // A definition rebuilt in place (a table opened again) may have other fields now.
    if (added || static_cast<int>(map.size()) != to.FieldCount()) {
        map.assign(static_cast<std::size_t>(to.FieldCount()), -1);
        for (int i = 0; i < to.FieldCount(); ++i) map[static_cast<std::size_t>(i)] = from.FieldIndex(to.Field(i).name);
    }
    return map;
}

void MemTable::CopyInto(const Record& from, Record& to) const {
    // An unbound target, or one of the same definition, takes the whole record. Any other target
    // keeps its own definition and is filled field by field, matched by name.
    if (!to.IsBound() || &to.Def() == &from.Def()) {
        to = from;
        return;
    }
    const std::vector<int>& map = FieldMap(from.Def(), to.Def());
    to.Clear();
    for (int i = 0; i < to.Size(); ++i) {
        const int source = map[static_cast<std::size_t>(i)];
        // A field the source lacks stays as Clear left it. The size check covers a record that
        // holds fewer values than its definition has fields.
        if (source >= 0 && source < from.Size()) to.Set(i, from.Get(source));
    }
}

Record MemTable::Converted(const Record& record) const {
    // The address of the definition decides: only a record bound to this table's own m_def is
    // copied as it stands, an equal definition elsewhere is still mapped by name.
    if (&record.Def() == &m_def) return record;
    Record own(&m_def);
    const std::vector<int>& map = FieldMap(record.Def(), m_def);
    for (int i = 0; i < own.Size(); ++i) {
        const int source = map[static_cast<std::size_t>(i)];
        if (source >= 0 && source < record.Size()) own.Set(i, record.Get(source));
    }
    return own;
}

std::int64_t MemTable::RecordBytes(const Record& record) {
    // An estimate used to size batches: 8 bytes for each field, plus 2 for each character of text
    // and 1 for each byte of a blob. An integer, a text of 10 characters and a blob of 100 bytes
    // count 24 + 20 + 100 = 144.
    std::int64_t bytes = 0;
    for (int i = 0; i < record.Size(); ++i) {
        const Value& v = record.Get(i);
        bytes += 8;
        if (v.Kind() == ValueKind::String) bytes += 2 * static_cast<std::int64_t>(v.ToString().size());
        if (v.Kind() == ValueKind::Bytes) bytes += static_cast<std::int64_t>(v.ToBytes().size());
    }
    return bytes;
}

// ---- rows and indexes ----

bool MemTable::RowOrder::operator()(int a, int b) const {
    // Filled only while InsertSorted fills an empty set; the ranks then stand in for the field
    // values.
    if (!table->m_buildRanks.empty()) {
        return table->m_buildRanks[static_cast<std::size_t>(a)] < table->m_buildRanks[static_cast<std::size_t>(b)];
    }
    const Row& ra = table->m_rows[static_cast<std::size_t>(a)];
    const Row& rb = table->m_rows[static_cast<std::size_t>(b)];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int c = Value::CompareAs(kinds[i], ra.record.Get(fields[i]), rb.record.Get(fields[i]));
        if (c != 0) return c < 0;
    }
    // The sequence number settles ties, so rows with equal values stay distinct in the set and
    // keep the order in which they were added.
    return ra.seq < rb.seq;
}

// Compares a row with the leading values of an index and never returns 0. A row that matches all
// given values counts as after a low probe and before a high one, so the two probes enclose
// exactly the matching rows. With no values at all, a low probe lies before the first row and a
// high one after the last.
int MemTable::RowOrder::CompareProbe(int row, const Probe& p) const {
    const Record& r = table->m_rows[static_cast<std::size_t>(row)].record;
    const std::size_t n = std::min(p.values->size(), fields.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int c = Value::CompareAs(kinds[i], r.Get(fields[i]), (*p.values)[i]);
        if (c != 0) return c;
    }
    return p.high ? -1 : 1;
}

bool MemTable::RowOrder::operator()(int row, const Probe& p) const { return CompareProbe(row, p) < 0; }

// Probe before row, the mirror of the form above; the set's searches need both directions to
// agree.
bool MemTable::RowOrder::operator()(const Probe& p, int row) const { return CompareProbe(row, p) > 0; }

// Adds a row without looking for its key; callers make sure the key is new, as Insert would point
// an existing key at the new row.
void MemTable::InsertRow(Record record) {
    ++m_changes;
    // Earlier rows must be placed first: m_keysPlaced is set to the full row count below, and rows
    // skipped here would never get into the hash.
    PlaceKeys();
    const int pos = static_cast<int>(m_rows.size());
    // The row has to be stored before the indexes take its position, because their order reads the
    // values through it.
    m_rows.push_back(Row{std::move(record), m_nextSeq++});
    if (m_keyPosition >= 0) m_byKey.Insert(KeyText(m_rows.back().record.Get(m_keyPosition)), pos);
    m_keysPlaced = m_rows.size();
    for (Index& ix : m_indexes) {
        // An index that was never used is left alone; FindIndex builds it with all rows when it is
        // first asked for.
        if (ix.built) Tree(ix).insert(pos);
    }
}

// Puts new values into an existing row. Position and sequence number stay, so the row keeps its
// rank among rows with equal index values.
void MemTable::ReplaceRow(int pos, Record record) {
    ++m_changes;
    PlaceKeys();
    // The sets find a row by its values: it leaves them before the values change.
    for (Index& ix : m_indexes) {
        if (ix.built) Tree(ix).erase(pos);
    }
    Row& row = m_rows[static_cast<std::size_t>(pos)];
    if (m_keyPosition >= 0) {
        const QString oldKey = KeyText(row.record.Get(m_keyPosition));
        const QString newKey = KeyText(record.Get(m_keyPosition));
        // The hash is touched only when the key text differs; the position is the same either way.
        if (oldKey != newKey) {
            m_byKey.Remove(oldKey);
            m_byKey.Insert(newKey, pos);
        }
    }
    row.record = std::move(record);
    for (Index& ix : m_indexes) {
        if (ix.built) Tree(ix).insert(pos);
    }
}

// Removes a row by moving the last one into its place. With 5 rows, removing row 1 puts row 4 at
// position 1, and its key, index entries and cursor follow. Storage order is therefore no longer
// the order of adding after a removal, while the sequence number moves with the row and still
// tells it.
void MemTable::RemoveRow(int pos) {
    ++m_changes;
    PlaceKeys();
    const int last = static_cast<int>(m_rows.size()) - 1;
    for (Index& ix : m_indexes) {
        if (ix.built) Tree(ix).erase(pos);
    }
    // The key is read from the row, so this must come before another row is moved over it.
    if (m_keyPosition >= 0) m_byKey.Remove(KeyText(m_rows[static_cast<std::size_t>(pos)].record.Get(m_keyPosition)));
    if (pos != last) {
        // The last row moves into the gap, so removal costs no shifting.
        for (Index& ix : m_indexes) {
            if (ix.built) Tree(ix).erase(last);
        }
        m_rows[static_cast<std::size_t>(pos)] = std::move(m_rows[static_cast<std::size_t>(last)]);
        m_rows.pop_back();
        if (m_keyPosition >= 0)
            m_byKey.Insert(KeyText(m_rows[static_cast<std::size_t>(pos)].record.Get(m_keyPosition)), pos);
        for (Index& ix : m_indexes) {
            if (ix.built) Tree(ix).insert(pos);
        }
    } else {
        m_rows.pop_back();
    }
    m_keysPlaced = m_rows.size();
    // A cursor on the removed row is cleared; one on the moved row follows it to its new position.
    if (m_current == pos) {
        m_current = -1;
    } else if (m_current == last) {
        m_current = pos;
    }
}

// Places all keys anew after the rows were replaced as a whole, and leaves the indexes to be built
// when next used.
void MemTable::RebuildIndexes() {
    m_byKey.Clear();
    m_byKey.Reserve(static_cast<qsizetype>(m_rows.size()));
    if (m_keyPosition >= 0) {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_byKey.Insert(KeyText(m_rows[i].record.Get(m_keyPosition)), static_cast<int>(i));
    }
    m_keysPlaced = m_rows.size();
    UnbuildIndexes();
}

void MemTable::UnbuildIndexes() {
    for (Index& ix : m_indexes) {
        // Clearing a set compares nothing, so this may run after the rows its positions refer to
        // are gone.
        ix.rows.clear();
        ix.flat.clear();
        ix.isFlat = false;
        ix.built = false;
    }
}

// Adds the rows from the given position onwards to the indexes in use. The rows must already be
// stored; an unbuilt index is skipped, as building it later takes in all rows.
void MemTable::IndexNewRows(std::size_t from) {
    std::vector<int> sorted;
    for (Index& ix : m_indexes) {
        if (!ix.built) continue;
        SortNewRows(ix.rows.key_comp(), from, sorted);
        // A flat list that is empty belongs to an index built while the table had no rows, so the
        // sorted new rows are the whole index and no set is needed yet.
        if (ix.isFlat && ix.flat.empty()) {
            ix.flat = sorted;
            continue;
        }
        // Turns a flat list into the set before the new rows are merged into it.
        Tree(ix);
        InsertSorted(ix, sorted);
    }
}

// Adds positions that are already in the order of the index. The sorting done before must agree
// with RowOrder, which the assertion at the end checks.
void MemTable::InsertSorted(Index& ix, const std::vector<int>& sorted) const {
    if (ix.rows.empty()) {
        // The index holds only sorted rows while it is built, so they compare by their place in the
        // sorted order instead of by reaching into the records again, and each goes in at the end
        // after one comparison.
        m_buildRanks.assign(m_rows.size(), 0);
        // Sorted positions 2, 0, 1 give row 2 rank 0, row 0 rank 1 and row 1 rank 2.
        for (std::size_t i = 0; i < sorted.size(); ++i) m_buildRanks[static_cast<std::size_t>(sorted[i])] = i;
        for (int pos : sorted) ix.rows.insert(ix.rows.end(), pos);
        // Must be emptied before any other comparison: while it holds ranks, RowOrder uses them
        // for every index of the table.
        m_buildRanks.clear();
    } else {
        // In order, each row goes right before the hint in most cases, which costs one or two
        // comparisons instead of a descent from the root.
        auto hint = ix.rows.end();
        // The next row sorts after the one just inserted, so the place following that one is the
        // best hint.
        for (int pos : sorted) hint = std::next(ix.rows.insert(hint, pos));
    }
    assert(std::is_sorted(ix.rows.begin(), ix.rows.end(), ix.rows.key_comp()));
}

// Sorts all rows into the flat list, which is enough for walking the index; Tree makes the set
// from it when a search or a change asks. The reference must be to an element of m_indexes, as its
// place is found from its address.
void MemTable::Build(const Index& ix) const {
    if (ix.built) return;
    Index& own = m_indexes[static_cast<std::size_t>(&ix - m_indexes.data())];
    own.rows.clear();
    SortNewRows(own.rows.key_comp(), 0, own.flat);
    own.isFlat = true;
    own.built = true;
}

// Gives the set of a built index, converting the flat list the first time. Afterwards the index
// stays a set until it is unbuilt.
std::pmr::set<int, MemTable::RowOrder>& MemTable::Tree(const Index& ix) const {
    Index& own = m_indexes[static_cast<std::size_t>(&ix - m_indexes.data())];
    if (own.isFlat) {
        own.isFlat = false;
        InsertSorted(own, own.flat);
        own.flat.clear();
    }
    return own.rows;
}

// Finds an index by name without regard to case and builds it if needed, so a caller gets one
// ready to walk; nullptr for an unknown name.
const MemTable::Index* MemTable::FindIndex(const QString& name) const {
    for (const Index& ix : m_indexes) {
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0) {
            Build(ix);
            return &ix;
        }
    }
    return nullptr;
}

// Answers from the names alone and builds nothing.
bool MemTable::HasIndex(const QString& indexName) const {
    return std::any_of(m_indexes.begin(), m_indexes.end(),
                       [&](const Index& ix) { return ix.name.compare(indexName, Qt::CaseInsensitive) == 0; });
}

// ---- notifications ----

void MemTable::NotifyChanged(const Record& record) {
    // Without listeners the key need not be copied.
    if (m_hooks == nullptr || m_hooks->IsEmpty()) return;
    // A copy of the key: the hook may change the copy.
    const Value key = m_keyPosition >= 0 ? record.Get(m_keyPosition) : Value();
    m_hooks->RecordChanged(*this, m_keyField, key);
}

// Takes the key alone, since the row is already gone when listeners are told.
void MemTable::NotifyDeleted(const Value& key) {
    if (m_hooks != nullptr) m_hooks->RecordDeleted(*this, key);
}

// ---- loading and keeping in step ----

CopyLoadResult MemTable::LoadCopy() {
    // Reads the whole source table into a separate list, in batches by ascending key, and only
    // then swaps the rows. A read that throws leaves the copy as it was. Listeners get one
    // Reloaded at the end instead of a call per record.
    if (m_source == nullptr) throw HorvikError(QStringLiteral("The copy ") + m_name + QStringLiteral(" has no table"));
    Tdb& table = *m_source;
    const int keyPos = table.KeyPosition();
    CopyLoadResult result;
    std::vector<Record> loaded;

    if (keyPos < 0) {
        // Without a key there is no place to resume a batch from: one pass.
        table.Scan(Query(), [&](const Record& r) {
            loaded.push_back(Converted(r));
            result.largestBatchBytes += RecordBytes(r);
            return true;
        });
        result.batches = loaded.empty() ? 0 : 1;
    } else {
        // No more records can fit than records of the smallest size, so a batch ends on its bytes, not
        // on its limit, unless the table ends first.
        const int limit = static_cast<int>(std::clamp<std::int64_t>(m_batchBytes / MinimumRecordBytes(table.Def()), 1,
                                                                    std::numeric_limits<int>::max()));
        // The last key taken is where the next batch resumes. As for the limit, with 8000 bytes to
        // a batch and ten fields of at least 8 bytes each, 8000 / 80 gives 100 records.
        std::optional<Value> lastKey;
        for (;;) {
            Query q;
            if (lastKey) q.Where(keyPos, CompareOp::Greater, *lastKey);
            q.OrderBy(keyPos).Limit(limit);
            int count = 0;
            std::int64_t bytes = 0;
            bool full = false;
            table.Scan(q, [&](const Record& r) {
                const std::int64_t size = RecordBytes(r);
                // The first record is taken whatever its size; otherwise one larger than a batch
                // would be refused each time and the loop would not end.
                if (count > 0 && bytes + size > m_batchBytes) {
                    full = true;
                    return false;
                }
                bytes += size;
                ++count;
                loaded.push_back(Converted(r));
                // Set for accepted records only, so the record that overflowed this batch is the
                // first of the next one.
                lastKey = r.Get(keyPos);
                return true;
            });
            // Happens when the table is empty or when the previous batch ended exactly on its last
            // record; such a read is not counted as a batch.
            if (count == 0) break;
            ++result.batches;
            result.largestBatchBytes = std::max(result.largestBatchBytes, bytes);
            // A batch that stopped neither on its bytes nor on its limit has reached the end of
            // the table.
            if (!full && count < limit) break;
        }
    }

    // Only a complete read replaces the copy's records.
    ++m_changes;
    m_rows.clear();
    m_rows.reserve(loaded.size());
    for (Record& r : loaded) m_rows.push_back(Row{std::move(r), m_nextSeq++});
    // Positions now belong to other records, so the cursor cannot be kept.
    m_current = -1;
    RebuildIndexes();
    result.records = static_cast<int>(m_rows.size());
    if (m_hooks != nullptr) m_hooks->Reloaded(*this);
    return result;
}

bool MemTable::RefreshCopy(Tdb& table, DateTime since) {
    // Posts the records changed since the given time and tells whether there were any. A table
    // without the UpdDate field, or a closed copy, gives false. Records are added or replaced
    // here, none are removed.
    const int updDate = table.Def().FieldIndex(QStringLiteral("UpdDate"));
    if (updDate < 0 || !m_open) return false;
    // A prepared statement kept by the connection: a refresh mostly finds nothing, and then preparing
    // the selection would be most of its cost.
    const std::vector<Record> changed = table.Select(
        Query().Where(updDate, CompareOp::GreaterOrEqual, Value(since)).ByIndex(QStringLiteral("Updated")));
    // The selection includes records stamped exactly at the given time, so one may come again; by
    // its key it then replaces the row already there.
    for (const Record& r : changed) Post(r);
    return !changed.empty();
}

void MemTable::SyncCopyRecord(const Record& record) {
    // A closed copy holds no records to keep in step, so the call does nothing.
    if (m_open) Post(record);
}

void MemTable::RemoveCopyRecord(const Value& key) {
    if (m_open) (void)Delete(key);
}

// ---- records ----

const Record* MemTable::FindByKey(const Value& key) const {
    // The pointer leads into the stored rows: adding or removing rows may move the record or put
    // another in its place, so use it before the next change.
    const int pos = RowOfKey(key);
    return pos < 0 ? nullptr : &m_rows[static_cast<std::size_t>(pos)].record;
}

const Record* MemTable::Current() const {
    return m_current < 0 ? nullptr : &m_rows[static_cast<std::size_t>(m_current)].record;
}

void MemTable::ClearImage(Record& image) const {
    // A bound image keeps its own definition; an unbound one becomes an empty record of this
    // table.
    if (image.IsBound()) {
        image.Clear();
    } else {
        image = NewImage();
    }
}

bool MemTable::LoadImage(Record& image) const {
    const Record* current = Current();
    // Without a current record the image is left untouched, unlike FindImage, which clears it on a
    // miss.
    if (current == nullptr) return false;
    CopyInto(*current, image);
    return true;
}

bool MemTable::FindImage(const QString& fieldName, const Value& value, Record& image) {
    // A name that gives no valid position is handled as a miss by the overload below.
    return FindImage(m_def.FieldIndex(fieldName), value, image);
}

// Finds the first record that has the value in the field and passes the filter, by the key hash,
// an index that starts with the field, or a scan of all rows. A hit moves the cursor and fills the
// image; a miss clears the image but leaves the cursor where it was.
bool MemTable::FindImage(int field, const Value& value, Record& image) {
    int found = -1;
    if (field >= 0 && field < m_def.FieldCount()) {
        const FieldDef& f = m_def.Field(field);
        const Value wanted = Record::Normalize(f, value);
        auto equals = [&](int pos) {
            const Record& r = m_rows[static_cast<std::size_t>(pos)].record;
            return CompareValues(f, r.Get(field), wanted) == 0 && Passes(r);
        };
        const Index* index = nullptr;
        for (const Index& ix : m_indexes) {
            // Only an index led by this field keeps its equal values next to each other; further
            // fields of the index do not matter.
            if (!ix.rows.key_comp().fields.empty() && ix.rows.key_comp().fields.front() == field) {
                Build(ix);
                (void)Tree(ix);
                index = &ix;
                break;
            }
        }
        if (field == m_keyPosition) {
            const int pos = RowOfKey(wanted);
            // The hash knows nothing of the filter, so the row found is still tested.
            if (pos >= 0 && equals(pos)) found = pos;
        } else if (index != nullptr) {
            const std::vector<Value> probe{wanted};
            // A low and a high probe with the same value enclose just the rows that have it. Among
            // several, the first in index order that passes the filter wins: with an index on
            // group and name, the one with the lowest name.
            for (auto it = index->rows.lower_bound(Probe{&probe, false});
                 it != index->rows.end() && !index->rows.key_comp()(Probe{&probe, true}, *it); ++it) {
                if (equals(*it)) {
                    found = *it;
                    break;
                }
            }
        } else {
            // Without an index the first match in storage order wins.
            for (int pos = 0; pos < RecordCount(); ++pos) {
                if (equals(pos)) {
                    found = pos;
                    break;
                }
            }
        }
    }
    if (found < 0) {
        ClearImage(image);
        return false;
    }
    m_current = found;
    CopyInto(m_rows[static_cast<std::size_t>(found)].record, image);
    return true;
}

void MemTable::Append(const Record& record) {
    Record own = Converted(record);
    const int existing = m_keyPosition >= 0 ? RowOfKey(own.Get(m_keyPosition)) : -1;
    assert(existing < 0 && "a copy holds one record per key");
    // Where assertions are compiled out, a record whose key is taken replaces the existing one, so
    // the table still holds one record per key.
    if (existing >= 0) {
        ReplaceRow(existing, std::move(own));
        NotifyChanged(m_rows[static_cast<std::size_t>(existing)].record);
        return;
    }
    InsertRow(std::move(own));
    NotifyChanged(m_rows.back().record);
}

bool MemTable::Edit(const Record& record) {
    if (m_keyPosition < 0) return false;
    Record own = Converted(record);
    // The row is found by the key of the new record itself, so an edit cannot change a key; a key
    // not in the table gives false.
    const int pos = RowOfKey(own.Get(m_keyPosition));
    if (pos < 0) return false;
    ReplaceRow(pos, std::move(own));
    NotifyChanged(m_rows[static_cast<std::size_t>(pos)].record);
    return true;
}

// Adds many records with one sort per index in use and one Reloaded, instead of an index insertion
// and a notification for each.
void MemTable::AppendMany(std::vector<Record> records) {
    ++m_changes;
    PlaceKeys();
    const std::size_t before = m_rows.size();
    m_rows.reserve(before + records.size());
    if (m_keyPosition >= 0) m_byKey.Reserve(static_cast<qsizetype>(before + records.size()));
    for (Record& record : records) {
        // A record already in this table's definition is moved, not copied; the caller has handed
        // the list over.
        Record own = &record.Def() == &m_def ? std::move(record) : Converted(record);
        if (m_keyPosition >= 0) {
            const std::optional<int> existing =
                m_byKey.InsertNew(KeyText(own.Get(m_keyPosition)), static_cast<int>(m_rows.size()));
            assert(!existing && "a copy holds one record per key");
            if (existing) {
                // As Append: the record takes the place of the one with its key. A row of this batch is in
                // no index yet.
                const int pos = *existing;
                // With 3 rows before the call, a key held by row 1 goes through ReplaceRow, as the
                // indexes know that row. A key met twice within the batch, first stored as row 3,
                // is simply overwritten there, since IndexNewRows has yet to run.
                if (static_cast<std::size_t>(pos) < before) {
                    ReplaceRow(pos, std::move(own));
                } else {
                    m_rows[static_cast<std::size_t>(pos)].record = std::move(own);
                }
                continue;
            }
        }
        m_rows.push_back(Row{std::move(own), m_nextSeq++});
        // Kept up to date on each turn because ReplaceRow calls PlaceKeys, which would otherwise
        // place the rows of this batch a second time.
        m_keysPlaced = m_rows.size();
    }
    if (m_rows.size() == before) return;
    IndexNewRows(before);
    if (m_hooks != nullptr) m_hooks->Reloaded(*this);
}

// The faster form for callers that know all keys are new, both among themselves and against the
// table. Keys are not checked or placed here: m_keysPlaced stays behind, and PlaceKeys catches up
// when a key is next needed.
void MemTable::AppendUnique(std::vector<Record> records) {
    ++m_changes;
    const std::size_t before = m_rows.size();
    m_rows.reserve(before + records.size());
    for (Record& record : records) {
        m_rows.push_back(Row{&record.Def() == &m_def ? std::move(record) : Converted(record), m_nextSeq++});
    }
    if (m_rows.size() == before) return;
    IndexNewRows(before);
    if (m_hooks != nullptr) m_hooks->Reloaded(*this);
}

// Fills the list with the positions of the rows from the given one to the end, in the order
// RowOrder would give them. The rows before it are not looked at.
void MemTable::SortNewRows(const RowOrder& order, std::size_t from, std::vector<int>& sorted) const {
    const std::size_t count = m_rows.size() - from;
    sorted.resize(count);
    for (std::size_t i = 0; i < count; ++i) sorted[i] = static_cast<int>(from + i);
    // Bytes have no form that fits a cell, so such an index is sorted by comparing the records
    // themselves.
    if (std::find(order.kinds.begin(), order.kinds.end(), ValueKind::Bytes) != order.kinds.end()) {
        std::sort(sorted.begin(), sorted.end(), order);
        return;
    }
    // Every field is read once into a flat table of keys, so the sort compares neighbouring memory
    // instead of reaching into the records each time; texts by their ranks, so it compares no text.
    struct Cell {
        std::int64_t whole = 0;
        double number = 0;
    };
    const std::size_t width = order.fields.size();
    // One row of cells after another: field j of new row i is at i * width + j, so the values
    // compared together lie together.
    std::vector<Cell> cells(count * width);
    for (std::size_t j = 0; j < width; ++j) {
        const int field = order.fields[j];
        if (order.kinds[j] == ValueKind::String) {
            // The ranks are worked out among these rows only, so they serve this one sort and
            // cannot be compared with those of another call.
            const std::vector<std::uint32_t> ranks = ValueTextRanks(
                count, [&](std::size_t i) -> const Value& { return m_rows[from + i].record.Get(field); });
            for (std::size_t i = 0; i < count; ++i) cells[i * width + j].whole = ranks[i];
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Value& v = m_rows[from + i].record.Get(field);
            Cell& c = cells[i * width + j];
            switch (order.kinds[j]) {
                case ValueKind::Number:
                    c.number = v.ToNumber();
                    break;
                case ValueKind::DateTime:
                    c.number = v.ToDateTime().LinearDays();
                    break;
                case ValueKind::Money:
                    c.whole = v.ToMoney().Units();
                    break;
                case ValueKind::Boolean:
                    c.whole = v.ToBool() ? 1 : 0;
                    break;
                default:
                    // Whole numbers and enumerations; like money units and Booleans they compare
                    // exactly as integers.
                    c.whole = v.ToInteger();
                    break;
            }
        }
    }
    // Takes row numbers counted from the first new row, not table positions, as the cells start
    // there.
    auto less = [&](int a, int b) {
        const Cell* ca = &cells[static_cast<std::size_t>(a) * width];
        const Cell* cb = &cells[static_cast<std::size_t>(b) * width];
        for (std::size_t j = 0; j < width; ++j) {
            switch (order.kinds[j]) {
                case ValueKind::Number:
                case ValueKind::DateTime:
                    if (ca[j].number < cb[j].number) return true;
                    if (cb[j].number < ca[j].number) return false;
                    break;
                default:
                    if (ca[j].whole != cb[j].whole) return ca[j].whole < cb[j].whole;
                    break;
            }
        }
        // Equal rows in the order they were added, as the index orders them.
        return m_rows[from + static_cast<std::size_t>(a)].seq < m_rows[from + static_cast<std::size_t>(b)].seq;
    };
    for (std::size_t i = 0; i < count; ++i) sorted[i] = static_cast<int>(i);
    SortMostlyInOrder(sorted, less);
    // Back to table positions: with new rows starting at 100, the order 2, 0, 1 becomes 102, 100,
    // 101.
    for (int& pos : sorted) pos += static_cast<int>(from);
}

// Adds the record or replaces the one with its key, so posting the same record twice leaves one
// row. Without a key field it adds a row every time. The sync and refresh calls come through here.
void MemTable::Post(const Record& record) {
    Record own = Converted(record);
    const int pos = m_keyPosition >= 0 ? RowOfKey(own.Get(m_keyPosition)) : -1;
    if (pos >= 0) {
        ReplaceRow(pos, std::move(own));
        NotifyChanged(m_rows[static_cast<std::size_t>(pos)].record);
    } else {
        InsertRow(std::move(own));
        NotifyChanged(m_rows.back().record);
    }
}

bool MemTable::Delete(const Value& key) {
    const int pos = RowOfKey(key);
    if (pos < 0) return false;
    // Copied before the row goes, because RemoveRow may put another record at this position.
    // Listeners get the key as it was stored, not as the caller wrote it.
    const Value stored = m_rows[static_cast<std::size_t>(pos)].record.Get(m_keyPosition);
    RemoveRow(pos);
    NotifyDeleted(stored);
    return true;
}

// Removes all records but, unlike Close, leaves the table open with its source, ready for new
// records.
void MemTable::EmptyTable() {
    ++m_changes;
    m_rows.clear();
    m_byKey.Clear();
    m_keysPlaced = 0;
    UnbuildIndexes();
    m_current = -1;
    if (m_hooks != nullptr) m_hooks->Reloaded(*this);
}

// ---- navigation ----

void MemTable::ForEach(const QString& indexName, const std::function<bool(const Record&)>& visit) const {
    // Without an index name the rows come in storage order. In both forms the filter is applied
    // first and a false from visit ends the walk. The loops run directly over the rows or the
    // index, so visit must not add or remove records.
    if (indexName.isEmpty()) {
        for (const Row& row : m_rows) {
            if (Passes(row.record) && !visit(row.record)) return;
        }
        return;
    }
    const Index* ix = FindIndex(indexName);
    if (ix == nullptr) throw HorvikError(QStringLiteral("Index ") + indexName + QStringLiteral(" not found"));
    const auto walk = [&](const auto& order) {
        for (const int pos : order) {
            const Record& r = m_rows[static_cast<std::size_t>(pos)].record;
            if (Passes(r) && !visit(r)) return;
        }
    };
    // A flat list is walked as it is; making the set would only cost time here.
    if (ix->isFlat) {
        walk(ix->flat);
    } else {
        walk(ix->rows);
    }
}

std::vector<const Record*> MemTable::Range(const QString& indexName, const std::vector<Value>& low,
                                           const std::vector<Value>& high) const {
    // Gives the records between two bounds, both included, in index order. A bound may name just
    // the leading fields: low 5 and high 7 on an index of two fields take every row whose first
    // field is 5 to 7. An empty bound leaves that side open, and a low above the high gives
    // nothing. The pointers hold until the rows change.
    const Index* ix = FindIndex(indexName);
    if (ix == nullptr) throw HorvikError(QStringLiteral("Index ") + indexName + QStringLiteral(" not found"));
    const std::vector<int>& fields = ix->rows.key_comp().fields;
    auto normalized = [&](const std::vector<Value>& values) {
        std::vector<Value> out;
        // Values beyond the fields of the index are dropped; the others are brought to the stored
        // form so that they compare with the rows.
        for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i) {
            out.push_back(Record::Normalize(m_def.Field(fields[i]), values[i]));
        }
        return out;
    };
    const std::vector<Value> lo = normalized(low);
    const std::vector<Value> hi = normalized(high);
    std::vector<const Record*> out;
    const auto& rows = Tree(*ix);
    for (auto it = rows.lower_bound(Probe{&lo, false}); it != rows.end() && !rows.key_comp()(Probe{&hi, true}, *it);
         ++it) {
        const Record& r = m_rows[static_cast<std::size_t>(*it)].record;
        if (Passes(r)) out.push_back(&r);
    }
    return out;
}

// ---- calculated fields ----

void MemTable::AddCalcField(const QString& name, FieldKind kind, std::function<Value(const Record&)> compute) {
    // A stored field or an earlier calculated field of the same name wins, and the new one is
    // ignored without an error.
    if (m_def.HasField(name)) return;
    for (const Tdb::CalcField& c : m_calcFields) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return;
    }
    m_calcFields.push_back({name, kind, std::move(compute)});
}

// Looks first among the calculated fields of this copy, then asks the source table. nullopt means
// that neither was able to give the name a value; a calculated field without a function gives an
// empty value instead.
std::optional<Value> MemTable::DerivedValue(const QString& name, const Record& record) const {
    for (const Tdb::CalcField& c : m_calcFields) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.compute ? c.compute(record) : Value();
    }
    // A copy that sets up its own calculated fields through onCreateFields does not fall back on
    // those of the table.
    if (m_source == nullptr || onCreateFields) return std::nullopt;
    // The table's handlers read their fields by the table's positions.
    Record image = m_source->NewImage();
    CopyInto(record, image);
    return m_source->DerivedValue(name, image);
}

}  // namespace horvik
