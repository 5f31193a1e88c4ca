/*
 * Turns the records of a table, a copy or a screen into rows of evaluated cells, and keeps their
 * filter, sort, selection and layout. RVTable hides the source behind one walk function. The first
 * Fill creates the columns and restores the layout; each Fill then walks the source, tests and
 * builds rows, sorts them and finds the selection again by key. Between fills, notifications from
 * the followed copy change single rows through the same test and build steps. The listener is told
 * after the rows and selection are up to date.
 */
#include "reports/listview/TRView.h"

#include "core/HorvikError.h"
#include "core/Settings.h"
#include "store/MemTable.h"
#include "store/Tdb.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace horvik {

// The copy wins when both sources are set, so formulas see its values rather than the table's.
// Without a copy, tdb must be set, as it is dereferenced unchecked.
FormulaSource RVTable::SourceOf(const Record& record) const {
    if (mem != nullptr) return FormulaSource::Of(*mem, record);
    return FormulaSource::Of(*tdb, record);
}

QString RVTable::KeyText(const Record& record) const {
    // Without a key position every key is empty, and Fill cannot find the selected row again.
    return keyPosition >= 0 ? record.Get(keyPosition).ToString() : QString();
}

RVTable RVTable::Of(Tdb& table, Query query) {
    RVTable t;
    t.name = table.TableName();
    t.def = &table.Def();
    t.keyPosition = table.KeyPosition();
    t.tdb = &table;
    // The walk holds the table's address and its own query, so it can run again at each fill, as
    // long as the table lives.
    Tdb* source = &table;
    t.walk = [source, query = std::move(query)](const std::function<bool(const Record&)>& visit) {
        source->Scan(query, visit);
    };
    return t;
}

RVTable RVTable::Of(MemTable& copy, const QString& indexName) {
    RVTable t;
    t.name = CopiedTableName(copy);
    t.def = &copy.Def();
    t.keyPosition = copy.KeyPosition();
    t.tdb = copy.Source();
    t.mem = &copy;
    t.followed = &copy;
    const MemTable* source = &copy;
    t.walk = [source, indexName](const std::function<bool(const Record&)>& visit) {
        source->ForEach(indexName, visit);
    };
    return t;
}

RVTable RVTable::Of(const Tdb& table, std::function<const std::vector<Record>&()> rows, MemTable* followed) {
    RVTable t;
    t.name = table.TableName();
    t.def = &table.Def();
    t.keyPosition = table.KeyPosition();
    t.tdb = &table;
    t.followed = followed;
    // A record in the copy may not belong to the screen's choice, so CopyChanged must not add it.
    t.insertsFromCopy = false;
    // The rows are fetched anew on each walk, and a visitor returning false ends it, which
    // PrepareColumns uses to read just one record.
    t.walk = [rows = std::move(rows)](const std::function<bool(const Record&)>& visit) {
        for (const Record& r : rows()) {
            if (!visit(r)) return;
        }
    };
    return t;
}

TRView::TRView(FormulaEnvironment& env, QString formName, QString listName, Settings* layoutStore)
    : m_env(env), m_formName(std::move(formName)), m_listName(std::move(listName)), m_layoutStore(layoutStore) {}

TRView::~TRView() = default;

void TRView::SetTable(RVTable table) {
    // Formulas parsed for the old table are dropped, because PrepareColumns skips a column that
    // has a parsed form and would keep its old kind. The rows themselves change only at the next
    // Fill.
    m_table = std::move(table);
    for (RVView& v : m_views) {
        for (RVColumn& c : v.columns) c.parsed.reset();
    }
    if (m_created) PrepareColumns();
}

// The callbacks capture this view, and the subscription is held as a member. The third one names
// no single record, so it rebuilds all rows.
void TRView::Follow(CopyHooks& hooks) {
    m_subscription =
        CopySubscription(hooks, {[this](MemTable& copy, const QString&, const Value& key) { CopyChanged(copy, key); },
                                 [this](MemTable& copy, const Value& key) { CopyDeleted(copy, key); },
                                 [this](MemTable& copy) {
                                     if (&copy == m_table.followed && m_created) Fill();
                                 }});
}

int TRView::AddView(const QString& name) {
    RVView v;
    v.name = name;
    // The key column must stay at position 0, since MakeRow writes the key into cell 0 and starts
    // its formulas at 1.
    RVColumn key;
    key.caption = QString::fromLatin1(kKeyColumnCaption);
    key.shown = false;
    v.columns.push_back(key);
    v.order.push_back(0);
    m_views.push_back(std::move(v));
    return static_cast<int>(m_views.size()) - 1;
}

int TRView::AddColumn(int view, const QString& caption, const QString& formula, bool shown, int widthChars,
                      const QString& format) {
    if (m_views.empty()) AddView(QStringLiteral("MainView"));
    // A view number out of range is pulled to the nearest view: with two views, 5 means view 1 and
    // -1 means view 0.
    RVView& v = View(std::clamp(view, 0, ViewCount() - 1));
    RVColumn c;
    c.caption = caption;
    c.formula = formula;
    c.shown = shown;
    c.widthChars = widthChars;
    // Ten characters at 7 pixels give 70. One character gives 7, which Fill takes for a column
    // dragged shut and widens to 100.
    c.width = widthChars * charWidth;
    c.format = format;
    if (formula.size() == 1) c.kind = KindOfLetter(formula.front()).value_or(RVKind::String);
    v.columns.push_back(std::move(c));
    v.order.push_back(static_cast<int>(v.columns.size()) - 1);
    return static_cast<int>(v.columns.size()) - 1;
}

// A list already created needs a view added before its next Fill, because Create, which supplies a
// missing one, runs only once.
void TRView::ClearViews() {
    m_views.clear();
    m_active = 0;
    m_sortColumn = -1;
}

int TRView::ViewNamed(const QString& name) const {
    for (int i = 0; i < ViewCount(); ++i) {
        if (View(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int TRView::ColumnNamed(const QString& caption) const {
    if (m_views.empty()) return -1;
    const RVView& v = Active();
    for (int i = 0; i < static_cast<int>(v.columns.size()); ++i) {
        if (v.columns[static_cast<std::size_t>(i)].caption.compare(caption, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

std::vector<int> TRView::ShownColumns() const {
    std::vector<int> shown;
    if (m_views.empty()) return shown;
    for (int c : Active().order) {
        if (Active().columns[static_cast<std::size_t>(c)].shown) shown.push_back(c);
    }
    return shown;
}

// Refills only the slots of shown, ungrouped columns. With order 0,1,2,3, column 0 hidden and 2
// grouped, passing 3,1 gives 0,3,2,1. If fewer columns are passed than there are such slots, the
// remaining slots keep what they hold.
void TRView::SetShownOrder(const std::vector<int>& columns) {
    RVView& v = View(m_active);
    std::size_t next = 0;
    for (int& slot : v.order) {
        const RVColumn& c = v.columns[static_cast<std::size_t>(slot)];
        if (!c.shown || c.grouped) continue;
        if (next < columns.size()) slot = columns[next++];
    }
}

void TRView::SetGrouped(int column, bool grouped) {
    View(m_active).columns[static_cast<std::size_t>(column)].grouped = grouped;
}

void TRView::SetActiveView(int view) {
    if (view < 0 || view >= ViewCount() || view == m_active) return;
    m_active = view;
    // A sort column is a position within one view, so it means nothing in another.
    m_sortColumn = -1;
    PrepareColumns();
    Fill();
}

void TRView::Create() {
    // Set before the hook runs, so that a Fill called from onCreateFields does not enter Create
    // again.
    m_created = true;
    if (onCreateFields) onCreateFields(*this);
    if (m_views.empty()) AddView(QStringLiteral("MainView"));
    m_active = 0;
    // The layout is matched by caption, so the views must exist by now. It may also change the
    // active view, and PrepareColumns handles only that one, so it comes after.
    if (m_layoutStore != nullptr) RestoreLayout(*m_layoutStore);
    PrepareColumns();
}

void TRView::PrepareColumns() {
    // Read once per fill of a new table or view: each column's formula and, from its first value, its kind.
    const Record* first = nullptr;
    std::optional<Record> firstCopy;
    if (m_table.walk) {
        m_table.walk([&](const Record& r) {
            // Copied because the record is used after the walk has ended.
            firstCopy = r;
            return false;
        });
        if (firstCopy) first = &*firstCopy;
    }
    for (RVColumn& c : View(m_active).columns) {
        // A column that is already parsed keeps its kind. One whose parse gave nothing is tried
        // again the next time.
        if (!c.HasFormula() || c.parsed) continue;
        c.parsed = m_env.Parse(c.formula);
        if (m_table.def == nullptr) continue;
        FormulaSource source = first != nullptr ? m_table.SourceOf(*first) : FormulaSource{};
        // With no record to read, the source still names the table and its definition, so a
        // formula can be evaluated for its kind. A formula that fails here makes the column text.
        if (first == nullptr) {
            source.name = m_table.name;
            source.def = m_table.def;
            source.tdb = m_table.tdb;
            source.mem = m_table.mem;
        }
        const FormulaResult r = c.parsed ? m_env.Evaluate(*c.parsed, source) : m_env.Evaluate(c.formula, source);
        c.kind = r.Ok() ? KindOfValue(r.value.kind) : RVKind::String;
    }
}

// A record is listed only if the filter formula yields a true Boolean and the hook agrees. A
// formula that fails or gives another kind rejects the record. The formula text is evaluated
// directly only when no parsed filter is held.
bool TRView::Passes(const Record& record) {
    if (m_filter || !tableFilter.isEmpty()) {
        const FormulaSource source = m_table.SourceOf(record);
        const FormulaResult r = m_filter ? m_env.Evaluate(*m_filter, source) : m_env.Evaluate(tableFilter, source);
        if (!r.Ok() || r.value.kind != FKind::Boolean || !r.value.b) return false;
    }
    return !onRecFilter || onRecFilter(record);
}

RVRow TRView::MakeRow(const Record& record, const RVTable& table) {
    const RVView& v = Active();
    RVRow row;
    row.key = table.KeyText(record);
    row.cells.resize(v.columns.size());
    row.cells[0] = FValue::String(row.key);
    const FormulaSource source = table.SourceOf(record);
    for (std::size_t i = 1; i < v.columns.size(); ++i) {
        const RVColumn& c = v.columns[i];
        if (!c.HasFormula()) continue;
        const FormulaResult r = c.parsed ? m_env.Evaluate(*c.parsed, source) : m_env.Evaluate(c.formula, source);
        if (r.Ok()) {
            row.cells[i] = AsColumnKind(r.value, c.kind);
        } else {
            row.cells[i] = FValue::String(QString::fromLatin1(kExprErrorPrefix) + c.formula);
            // The flags are allocated at the first failure, so a row without errors carries an
            // empty vector.
            row.failed.resize(v.columns.size());
            row.failed[i] = 1;
        }
    }
    // Runs last, so the hook finds every cell allocated and the formula cells filled, and what it
    // writes stands.
    if (onBuildLine) onBuildLine(record, row);
    return row;
}

void TRView::Fill() {
    if (!m_created) Create();
    // 1. The selected row and its neighbour: the one after it, or before it when it is the last.
    QString keep;
    QString neighbour;
    if (m_selected >= 0 && m_selected < RowCount()) {
        // Keys are remembered instead of row numbers, because the rebuilt rows may be fewer or in
        // another order.
        keep = Row(m_selected).key;
        if (m_selected + 1 < RowCount()) {
            neighbour = Row(m_selected + 1).key;
        } else if (m_selected > 0) {
            neighbour = Row(m_selected - 1).key;
        }
    }
    // 2. A column dragged (nearly) shut comes back.
    for (RVColumn& c : View(m_active).columns) {
        if (c.width < 10) c.width = 100;
    }
    // 3. The filter is the view's own: the table and its copy stay as others left them.
    if (m_filterText != tableFilter) {
        m_filterText = tableFilter;
        // Parsed only when the text differs from that of the last fill; an empty filter drops the
        // parsed form.
        m_filter = tableFilter.isEmpty() ? nullptr : m_env.Parse(tableFilter);
    }
    // 4. The rows.
    m_rows.clear();
    if (m_table.walk) {
        m_table.walk([&](const Record& r) {
            if (Passes(r)) m_rows.push_back(MakeRow(r, m_table));
            return true;
        });
    }
    SortRows();
    // 5. The selection again.
    m_selected = -1;
    if (!keep.isEmpty()) {
        // With rows A, B, C and B selected, a fill that loses B selects C. If C is gone too, the
        // first row is taken, and an empty list selects nothing.
        m_selected = RowOfKey(keep);
        if (m_selected < 0 && !neighbour.isEmpty()) m_selected = RowOfKey(neighbour);
    }
    if (m_selected < 0 && !m_rows.empty()) m_selected = 0;
    Reset();
}

// Compares with case and returns the first match, so of several rows with one key only the first
// is found.
int TRView::RowOfKey(const QString& key) const {
    for (int i = 0; i < RowCount(); ++i) {
        if (Row(i).key == key) return i;
    }
    return -1;
}

QString TRView::CellText(int row, int column, CellStyle style) const {
    // The qualified name reaches the free function, which this member of the same name would
    // otherwise hide.
    return horvik::CellText(Active().columns[static_cast<std::size_t>(column)],
                            Row(row).cells[static_cast<std::size_t>(column)], m_env.Formats(), style);
}

QString TRView::GroupText(int row, int column) const {
    const RVColumn& c = Active().columns[static_cast<std::size_t>(column)];
    const FValue& v = Row(row).cells[static_cast<std::size_t>(column)];
    if (onGetGroupString) return onGetGroupString(c, v);
    return horvik::CellText(c, v, m_env.Formats(), CellStyle::Plain);
}

void TRView::SetSort(int column, bool descending) {
    if (column >= static_cast<int>(Active().columns.size())) column = -1;
    // Sorting moves rows, so the selection is found again by key; a row with an empty key leaves
    // the row number as it was.
    const QString selected = SelectedKey();
    m_sortColumn = column;
    m_sortDescending = descending;
    SortRows();
    m_selected = selected.isEmpty() ? m_selected : RowOfKey(selected);
    Reset();
}

void TRView::SortRows() {
    if (m_sortColumn < 0) return;
    const auto c = static_cast<std::size_t>(m_sortColumn);
    // Rows with equal cells keep their previous order in both directions, because descending tests
    // for greater instead of reversing the result. Both tests are strict, as the sort requires.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const RVRow& a, const RVRow& b) {
        const int order = CompareCells(a.cells[c], b.cells[c]);
        return m_sortDescending ? order > 0 : order < 0;
    });
}

// Gives the place behind all rows with an equal cell: a 3 added to 1,3,3,5 goes to place 3. The
// rows must already be sorted by the same comparison as in SortRows. Unsorted, the row goes to the
// end.
int TRView::SortedPlace(const RVRow& row) const {
    if (m_sortColumn < 0) return RowCount();
    const auto c = static_cast<std::size_t>(m_sortColumn);
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), row, [&](const RVRow& a, const RVRow& b) {
        const int order = CompareCells(a.cells[c], b.cells[c]);
        return m_sortDescending ? order > 0 : order < 0;
    });
    return static_cast<int>(it - m_rows.begin());
}

QString TRView::SelectedKey() const {
    return m_selected >= 0 && m_selected < RowCount() ? Row(m_selected).key : QString();
}

void TRView::Select(int row) { m_selected = row >= 0 && row < RowCount() ? row : -1; }

// Looks the record up again and brings its row in line: removed when the record is gone or no
// longer passes, replaced when listed, otherwise added if the table allows it.
void TRView::CopyChanged(MemTable& copy, const Value& key) {
    if (&copy != m_table.followed || !m_created) return;
    const Record* record = copy.FindByKey(key);
    const int existing = RowOfKey(key.ToString());
    if (record == nullptr || !Passes(*record)) {
        if (existing >= 0) RemoveRow(existing);
        return;
    }
    if (existing < 0 && !m_table.insertsFromCopy) return;
    // Read through the copy: a screen's own rows are not the ones that changed.
    RVTable viaCopy = m_table;
    viaCopy.mem = &copy;
    viaCopy.keyPosition = copy.KeyPosition();
    RVRow row = MakeRow(*record, viaCopy);
    if (existing >= 0) {
        const QString selected = SelectedKey();
        m_rows.erase(m_rows.begin() + existing);
        // Unsorted, a changed row keeps its place.
        const int place = m_sortColumn < 0 ? existing : SortedPlace(row);
        // The place was computed with the old row taken out, so equality means the row did not
        // move. In 1,3,5, changing 3 to 4 gives place 1 again and a single changed event; changing
        // it to 7 gives place 2 and a reset, as the listener has no event for a move.
        if (place == existing) {
            m_rows.insert(m_rows.begin() + place, std::move(row));
            if (listener.changed) listener.changed(place);
            return;
        }
        m_rows.insert(m_rows.begin() + place, std::move(row));
        m_selected = selected.isEmpty() ? -1 : RowOfKey(selected);
        Reset();
        return;
    }
    const int place = SortedPlace(row);
    m_rows.insert(m_rows.begin() + place, std::move(row));
    // A row inserted at or above the selected one pushes it down: selected 2 with an insertion at
    // 1 becomes 3.
    if (m_selected >= place) ++m_selected;
    if (m_selected < 0) m_selected = 0;
    if (listener.inserted) listener.inserted(place);
}

void TRView::CopyDeleted(MemTable& copy, const Value& key) {
    if (&copy != m_table.followed || !m_created) return;
    const int row = RowOfKey(key.ToString());
    if (row >= 0) RemoveRow(row);
}

void TRView::RemoveRow(int row) {
    m_rows.erase(m_rows.begin() + row);
    // Removing a row above the selection moves its number up by one. Removing the selected row
    // leaves the number, so the next row takes over, unless it was the last: of four rows,
    // removing selected row 3 selects 2.
    if (m_selected > row || m_selected >= RowCount()) --m_selected;
    if (m_selected < 0 && !m_rows.empty()) m_selected = 0;
    if (listener.removed) listener.removed(row);
}

void TRView::Reset() {
    if (listener.reset) listener.reset();
}

// ---- layout ----

QString TRView::ViewKey(int view) const {
    // Form "A", list "B" and view 0 give "Windows\A.B.0".
    return QStringLiteral("Windows\\%1.%2.%3").arg(m_formName, m_listName).arg(view);
}

QString TRView::ListKey() const { return QStringLiteral("Windows\\%1.%2").arg(m_formName, m_listName); }

void TRView::SaveLayout(Settings& store) const {
    for (int i = 0; i < ViewCount(); ++i) {
        const RVView& v = View(i);
        QStringList widths;
        QStringList names;
        // Both lists run in shown order, so the nth width belongs to the nth caption. A caption
        // containing a semicolon would split into two names, and the differing counts make
        // ApplyStoredView refuse the layout.
        for (int c : v.order) {
            widths << QString::number(v.columns[static_cast<std::size_t>(c)].width);
            names << v.columns[static_cast<std::size_t>(c)].caption;
        }
        store.Write(SettingsScope::User, ViewKey(i), QStringLiteral("Width"), widths.join(QLatin1Char(';')));
        store.Write(SettingsScope::User, ViewKey(i), QStringLiteral("Order"), names.join(QLatin1Char(';')));
    }
    store.Write(SettingsScope::User, ListKey(), QStringLiteral("SortColumn"), m_sortColumn);
    store.Write(SettingsScope::User, ListKey(), QStringLiteral("SortDes"), m_sortDescending);
    store.Write(SettingsScope::User, ListKey(), QStringLiteral("ActiveView"), m_active);
}

namespace {

// The stored widths and order of a view, when they name every column of it once and give one whole
// number of pixels per name; otherwise the designed layout stays.
bool ApplyStoredView(RVView& v, const QString& widthText, const QString& orderText) {
    if (orderText.isEmpty()) return false;
    const QStringList names = orderText.split(QLatin1Char(';'));
    const QStringList widths = widthText.split(QLatin1Char(';'));
    if (widths.size() != names.size()) return false;
    std::vector<int> pixels;
    for (const QString& w : widths) {
        bool ok = false;
        const int px = w.toInt(&ok);
        // One bad width refuses the whole view, including a number with blanks around it.
        if (!ok || px < 0 || w.trimmed() != w) return false;
        pixels.push_back(px);
    }
    // Where each column stands in the stored order.
    std::vector<int> place(v.columns.size(), -1);
    // All checks end with this loop, before the view is touched, so a refused layout changes
    // nothing. For columns Key, A, B and the stored order "Key;B;A" the places are 0,2,1, and
    // widths "20;50;80" give A 80 and B 50.
    for (std::size_t c = 0; c < v.columns.size(); ++c) {
        for (int n = 0; n < names.size(); ++n) {
            if (names.at(n).compare(v.columns[c].caption, Qt::CaseInsensitive) != 0) continue;
            if (place[c] >= 0) return false;
            place[c] = n;
        }
        if (place[c] < 0) return false;
    }
    for (std::size_t c = 0; c < v.columns.size(); ++c) v.columns[c].width = pixels[static_cast<std::size_t>(place[c])];
    // Grouped columns keep their slots; the others fill the remaining slots in the stored order.
    std::vector<int> movable;
    for (std::size_t c = 0; c < v.columns.size(); ++c) {
        if (!v.columns[c].grouped) movable.push_back(static_cast<int>(c));
    }
    std::stable_sort(movable.begin(), movable.end(), [&](int a, int b) {
        return place[static_cast<std::size_t>(a)] < place[static_cast<std::size_t>(b)];
    });
    std::size_t next = 0;
    // With column 1 of four grouped and the stored order 3,2,1,0, the movable columns 3,2,0 turn
    // order 0,1,2,3 into 3,1,2,0. This relies on order holding each column exactly once, or the
    // movable columns would not match the slots.
    for (int& slot : v.order) {
        if (v.columns[static_cast<std::size_t>(slot)].grouped) continue;
        slot = movable[next++];
    }
    return true;
}

}  // namespace

void TRView::RestoreLayout(const Settings& store) {
    for (int i = 0; i < ViewCount(); ++i) {
        ApplyStoredView(View(i), store.ReadText(SettingsScope::User, ViewKey(i), QStringLiteral("Width")),
                        store.ReadText(SettingsScope::User, ViewKey(i), QStringLiteral("Order")));
    }
    const int active = store.ReadInt(SettingsScope::User, ListKey(), QStringLiteral("ActiveView"), 0);
    // The active view is settled first, because the sort column is checked against its columns. A
    // number out of range leaves the active view as it was, while a bad sort column means
    // unsorted.
    if (active >= 0 && active < ViewCount()) m_active = active;
    const int sort = store.ReadInt(SettingsScope::User, ListKey(), QStringLiteral("SortColumn"), -1);
    m_sortColumn = sort >= 0 && sort < static_cast<int>(Active().columns.size()) ? sort : -1;
    m_sortDescending = store.ReadBool(SettingsScope::User, ListKey(), QStringLiteral("SortDes"), false);
}

}  // namespace horvik
