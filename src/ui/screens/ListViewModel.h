#pragma once

#include "reports/listview/TRView.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>
#include <vector>

class QTableView;

namespace horvik {
class Caches;
class Settings;
class Tdb;
}  // namespace horvik

namespace horvik::ui {

// What a record list needs of the program: the formula language, the per-user settings its layout is
// kept in (none keeps nothing) and the copies whose changes its rows follow (none: they follow nothing).
struct ListSources {
    FormulaEnvironment& env;
    Settings* store = nullptr;
    Caches* copies = nullptr;
};

// A record screen's designed list of a table over the screen's rows, following the table's copy.
[[nodiscard]] std::unique_ptr<TRView> RecordListView(const ListSources& sources, const Tdb& table,
                                                     std::function<const std::vector<Record>&()> rows);

// The shown columns of a list view's active view as a Qt table: the screen's cell texts, alignment by
// kind, a check box for Boolean columns, the formula as the header's hint.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListViewModel(TRView& view, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    [[nodiscard]] TRView& View() const { return m_view; }
    // The view's column behind a model column.
    [[nodiscard]] int ViewColumn(int section) const { return m_columns[static_cast<std::size_t>(section)]; }
    [[nodiscard]] const FValue& Cell(int row, int section) const;

private:
    void Reset();

    TRView& m_view;
    std::vector<int> m_columns;
};

// Sorts on the typed values of the cells, as the view sorts its rows.
class ListSortProxy final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// A record list on a table view: the list view, its model and sort proxy, the header's widths, moves
// and sort clicks kept in the view, and the layout stored when the list goes.
// The index in rows of the record a view row shows, found by its key, since the list may be sorted
// otherwise than the rows; -1 for none.
[[nodiscard]] int RecordOfViewRow(const TRView& view, int viewRow, const std::vector<Record>& rows, const Tdb& table);

class ListPane final : public QObject {
    Q_OBJECT
public:
    // store: where the layout is saved at the end; none saves nothing.
    ListPane(QTableView& table, std::unique_ptr<TRView> view, Settings* store);
    ~ListPane() override;

    [[nodiscard]] TRView& View() const { return *m_view; }
    // Fills the view and shows the header as the view has it.
    void Fill();
    // The view row of a table row, and back; -1 for none.
    [[nodiscard]] int ViewRow(int tableRow) const;
    [[nodiscard]] int TableRow(int viewRow) const;
    void SaveLayout();

private:
    void ShowHeader();

    QTableView& m_table;
    std::unique_ptr<TRView> m_view;
    Settings* m_store;
    ListViewModel* m_model = nullptr;
    ListSortProxy* m_proxy = nullptr;
    bool m_showing = false;
};

}  // namespace horvik::ui
