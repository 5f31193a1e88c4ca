#pragma once

#include "reports/formula/FormulaEnvironment.h"
#include "reports/listview/ListColumns.h"
#include "store/CopyHooks.h"
#include "store/Query.h"
#include "store/Record.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace horvik {

class MemTable;
class Settings;
class Tdb;
class TableDef;

// The records a list view shows and how formulas read them: a table walked by a query, an in-memory
// copy, or the rows a record screen loaded. The view walks them itself, so it never filters or moves
// the table or copy that others share.
struct RVTable {
    QString name;
    const TableDef* def = nullptr;
    int keyPosition = -1;
    const Tdb* tdb = nullptr;
    const MemTable* mem = nullptr;
    // The copy whose notifications the rows follow; none: they change only by a fill.
    MemTable* followed = nullptr;
    // Whether a record new to the list joins it from the copy. A screen's rows are chosen by the screen,
    // so there the copy only updates and removes the rows it has.
    bool insertsFromCopy = true;
    std::function<void(const std::function<bool(const Record&)>& visit)> walk;

    [[nodiscard]] FormulaSource SourceOf(const Record& record) const;
    [[nodiscard]] QString KeyText(const Record& record) const;

    static RVTable Of(Tdb& table, Query query = {});
    // The copy's records in the order of an index (empty: storage order); its changes reach the rows.
    static RVTable Of(MemTable& copy, const QString& indexName = {});
    // A screen's rows, read again at every fill; followed (optional) is the table's copy.
    static RVTable Of(const Tdb& table, std::function<const std::vector<Record>&()> rows, MemTable* followed = nullptr);
};

// One row: the key and a cell per column of the active view (cell 0 is the key).
struct RVRow {
    QString key;
    std::vector<FValue> cells;
    // Set for the cells whose formula failed; empty when none did.
    std::vector<std::uint8_t> failed;
    [[nodiscard]] bool Failed(int column) const {
        return static_cast<std::size_t>(column) < failed.size() && failed[static_cast<std::size_t>(column)] != 0;
    }
};

// A named column set. Columns are kept in the order they were added, the cells of a row follow that
// order; order is the order they are shown in (positions into columns).
struct RVView {
    QString name;
    std::vector<RVColumn> columns;
    std::vector<int> order;
};

// A list of a table's records whose columns are formulas (TRView): views, one of them active, with the
// rows of the active view, their sort and selection, the per-user layout, and rows that follow the
// in-memory copy they come from. Everything a list window shows is decided here.
class TRView {
public:
    // layoutStore: the per-user settings the layout is read from at the first fill; none reads nothing.
    TRView(FormulaEnvironment& env, QString formName, QString listName, Settings* layoutStore = nullptr);
    ~TRView();
    TRView(const TRView&) = delete;
    TRView& operator=(const TRView&) = delete;

    [[nodiscard]] const QString& FormName() const { return m_formName; }
    [[nodiscard]] const QString& ListName() const { return m_listName; }

    void SetTable(RVTable table);
    [[nodiscard]] const RVTable& Table() const { return m_table; }
    // The copy notifications the rows follow (those of the table's followed copy).
    void Follow(CopyHooks& hooks);

    // RVCreateFields: defines the columns at the first fill. RVRecFilter: whether a record is listed.
    // RVBuildLine: fills the columns without formula. OnGetGroupString: a group line's text.
    std::function<void(TRView&)> onCreateFields;
    std::function<bool(const Record&)> onRecFilter;
    std::function<void(const Record&, RVRow&)> onBuildLine;
    std::function<QString(const RVColumn&, const FValue&)> onGetGroupString;
    // A formula a record must make true to be listed; empty lists every record.
    QString tableFilter;
    // The average character width of the screen font, in pixels.
    int charWidth = 7;

    // A new view beginning with the hidden "Key" column; the first is "MainView". Returns its number.
    int AddView(const QString& name);
    // Adds a column to a view (made as "MainView" when there is none yet); formula may be a kind letter.
    int AddColumn(int view, const QString& caption, const QString& formula, bool shown, int widthChars,
                  const QString& format = {});
    // Removes every view and column (the columns are then defined anew).
    void ClearViews();

    [[nodiscard]] int ViewCount() const { return static_cast<int>(m_views.size()); }
    [[nodiscard]] const RVView& View(int index) const { return m_views[static_cast<std::size_t>(index)]; }
    [[nodiscard]] RVView& View(int index) { return m_views[static_cast<std::size_t>(index)]; }
    [[nodiscard]] int ViewNamed(const QString& name) const;
    [[nodiscard]] int ActiveView() const { return m_active; }
    [[nodiscard]] const RVView& Active() const { return View(m_active); }
    // Makes another view active and fills its rows.
    void SetActiveView(int view);
    // The column of the active view with that caption (no case distinction); -1 when none.
    [[nodiscard]] int ColumnNamed(const QString& caption) const;
    // The shown columns of the active view in their shown order.
    [[nodiscard]] std::vector<int> ShownColumns() const;
    // Moves the active view's shown columns into this order; grouped and hidden columns keep their places.
    void SetShownOrder(const std::vector<int>& columns);
    void SetGrouped(int column, bool grouped);

    // Rebuilds all rows (creating the columns and applying the stored layout the first time) and
    // selects again the row that was selected, or the one after it.
    void Fill();
    [[nodiscard]] bool IsCreated() const { return m_created; }
    [[nodiscard]] int RowCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] const RVRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    [[nodiscard]] int RowOfKey(const QString& key) const;
    [[nodiscard]] QString CellText(int row, int column, CellStyle style) const;
    // The text of the group line a row falls in for a grouped column.
    [[nodiscard]] QString GroupText(int row, int column) const;

    // Rows are kept in this order (-1: the order they were read in).
    void SetSort(int column, bool descending);
    [[nodiscard]] int SortColumn() const { return m_sortColumn; }
    [[nodiscard]] bool SortDescending() const { return m_sortDescending; }

    [[nodiscard]] int SelectedRow() const { return m_selected; }
    [[nodiscard]] QString SelectedKey() const;
    void Select(int row);

    // The layout under "Windows\form.list.view" (Width, Order) and "Windows\form.list" (SortColumn,
    // SortDes, ActiveView). Saving throws HorvikError when the store refuses a value.
    [[nodiscard]] QString ViewKey(int view) const;
    [[nodiscard]] QString ListKey() const;
    void SaveLayout(Settings& store) const;
    void RestoreLayout(const Settings& store);

    // What a window over the rows is told.
    struct Listener {
        std::function<void()> reset;
        std::function<void(int row)> inserted;
        std::function<void(int row)> changed;
        std::function<void(int row)> removed;
    };
    Listener listener;

private:
    void Create();
    void PrepareColumns();
    [[nodiscard]] bool Passes(const Record& record);
    [[nodiscard]] RVRow MakeRow(const Record& record, const RVTable& table);
    void SortRows();
    [[nodiscard]] int SortedPlace(const RVRow& row) const;
    void CopyChanged(MemTable& copy, const Value& key);
    void CopyDeleted(MemTable& copy, const Value& key);
    void RemoveRow(int row);
    void Reset();

    FormulaEnvironment& m_env;
    QString m_formName;
    QString m_listName;
    Settings* m_layoutStore;
    RVTable m_table;
    std::vector<RVView> m_views;
    int m_active = 0;
    bool m_created = false;
    std::shared_ptr<const ParsedFormula> m_filter;
    QString m_filterText;
    std::vector<RVRow> m_rows;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    int m_selected = -1;
    CopySubscription m_subscription;
};

}  // namespace horvik
