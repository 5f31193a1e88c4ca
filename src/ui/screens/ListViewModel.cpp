/*
 * Shows a list view in a QTableView and keeps the two in step. The view's listener callbacks drive
 * the Qt model, a proxy sorts the model's rows by typed cell values, and the pane writes header
 * changes back into the view. Row numbers come in two kinds, view rows and sorted table rows, and
 * the pane converts between them. Fill must run before the header can reflect the view, and
 * m_showing keeps header changes made by code from being taken for the user's.
 */
#include "ui/screens/ListViewModel.h"

#include "core/HorvikError.h"
#include "reports/listview/RecordList.h"
#include "store/Caches.h"
#include "store/Tdb.h"

#include <QHeaderView>
#include <QTableView>

namespace horvik::ui {

std::unique_ptr<TRView> RecordListView(const ListSources& sources, const Tdb& table,
                                       std::function<const std::vector<Record>&()> rows) {
    // Without a set of copies, or without one for this table, copy stays null and the view is not
    // hooked to changes.
    MemTable* copy = sources.copies != nullptr ? sources.copies->FindMemTable(table.TableName()) : nullptr;
    auto view =
        std::make_unique<TRView>(sources.env, ListFormName(table), QString::fromLatin1(kRecordListName), sources.store);
    view->SetTable(RVTable::Of(table, std::move(rows), copy));
    // The callback keeps only this pointer, so the table must outlive the view.
    const Tdb* designed = &table;
    view->onCreateFields = [designed](TRView& v) { DesignRecordList(v, *designed); };
    if (copy != nullptr) view->Follow(sources.copies->Hooks());
    return view;
}

ListViewModel::ListViewModel(TRView& view, QObject* parent) : QAbstractTableModel(parent), m_view(view) {
    // A view that has not been created yet gives no columns; they arrive with its first reset.
    m_columns = view.IsCreated() ? view.ShownColumns() : std::vector<int>{};
    TRView::Listener& l = view.listener;
    l.reset = [this] { Reset(); };
    l.inserted = [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    };
    l.removed = [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    };
    l.changed = [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1))); };
}

void ListViewModel::Reset() {
    beginResetModel();
    // The column mapping is replaced inside the reset, so that attached views drop their old
    // column count together with the old mapping.
    m_columns = m_view.ShownColumns();
    endResetModel();
}

int ListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_view.RowCount(); }

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

const FValue& ListViewModel::Cell(int row, int section) const {
    // The section is a model column and has to be translated first: with m_columns {2, 0, 5},
    // section 1 reads cells[0].
    return m_view.Row(row).cells[static_cast<std::size_t>(ViewColumn(section))];
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_view.RowCount() || index.column() >= columnCount()) return {};
    const int column = ViewColumn(index.column());
    const RVColumn& c = m_view.Active().columns[static_cast<std::size_t>(column)];
    const FValue& v = Cell(index.row(), index.column());
    switch (role) {
        case Qt::DisplayRole:
            return m_view.CellText(index.row(), column, CellStyle::Screen);
        case Qt::CheckStateRole:
            // Both the column and this cell must be Boolean; a cell of another kind in a Boolean
            // column gets no check box.
            if (c.kind != RVKind::Boolean || v.kind != FKind::Boolean) return {};
            return v.b ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole: {
            const Qt::Alignment h = c.Align() == RVAlign::Right    ? Qt::AlignRight
                                    : c.Align() == RVAlign::Center ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const RVColumn& c = m_view.Active().columns[static_cast<std::size_t>(ViewColumn(section))];
    if (role == Qt::DisplayRole) return c.caption;
    if (role == Qt::ToolTipRole) return c.Hint();
    return {};
}

bool ListSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The cast is unchecked, so this proxy may only be set on a ListViewModel.
    const auto* model = static_cast<const ListViewModel*>(sourceModel());
    return CompareCells(model->Cell(left.row(), left.column()), model->Cell(right.row(), right.column())) < 0;
}

ListPane::ListPane(QTableView& table, std::unique_ptr<TRView> view, Settings* store)
    : QObject(&table), m_table(table), m_view(std::move(view)), m_store(store) {
    m_model = new ListViewModel(*m_view, this);
    m_proxy = new ListSortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_table.setModel(m_proxy);
    // This already sorts by the header's current indicator. The header's signals are connected
    // further down, so that first sort does not overwrite the one held in the view.
    m_table.setSortingEnabled(true);
    QHeaderView* header = m_table.horizontalHeader();
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_showing || section >= m_model->columnCount()) return;
        // The width is kept with the column of the active view, where ShowHeader reads it back.
        m_view->View(m_view->ActiveView()).columns[static_cast<std::size_t>(m_model->ViewColumn(section))].width = size;
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header](int, int, int) {
        if (m_showing) return;
        std::vector<int> order;
        // Walks the header from left to right and collects view columns. With m_columns {4, 7, 9}
        // and the last section dragged to the front, the logical order is 2, 0, 1 and the result
        // is {9, 4, 7}.
        for (int visual = 0; visual < header->count(); ++visual)
            order.push_back(m_model->ViewColumn(header->logicalIndex(visual)));
        m_view->SetShownOrder(order);
    });
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        if (m_showing || section < 0 || section >= m_model->columnCount()) return;
        // Header signals raised while the view re-sorts must not be stored as user changes;
        // ShowHeader then shows the outcome.
        m_showing = true;
        m_view->SetSort(m_model->ViewColumn(section), order == Qt::DescendingOrder);
        m_showing = false;
        ShowHeader();
    });
}

// Saving has to happen here, while m_view still exists.
ListPane::~ListPane() { SaveLayout(); }

void ListPane::SaveLayout() {
    if (m_store == nullptr || !m_view->IsCreated()) return;
    try {
        m_view->SaveLayout(*m_store);
    } catch (const HorvikError&) {
        // A layout that cannot be stored is the default one next time; nothing else depends on it.
    }
}

void ListPane::Fill() {
    m_showing = true;
    m_view->Fill();
    m_showing = false;
    ShowHeader();
}

void ListPane::ShowHeader() {
    m_showing = true;
    QHeaderView* header = m_table.horizontalHeader();
    // The model's columns stand in the view's order: the header shows them unmoved.
    for (int section = 0; section < m_model->columnCount(); ++section) {
        // moveSection takes visual positions. Going upwards leaves the sections already placed
        // alone: from the order 2, 0, 1, moving section 0 gives 0, 2, 1 and moving section 1 gives
        // 0, 1, 2.
        if (header->visualIndex(section) != section) header->moveSection(header->visualIndex(section), section);
        header->resizeSection(section,
                              m_view->Active().columns[static_cast<std::size_t>(m_model->ViewColumn(section))].width);
    }
    // Stays -1 when the view has no sort column or sorts by one that is not shown.
    int sortSection = -1;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        if (m_model->ViewColumn(section) == m_view->SortColumn()) sortSection = section;
    }
    if (sortSection >= 0) {
        m_table.sortByColumn(sortSection, m_view->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        // Sorting by column -1 puts the proxy back into the view's own row order, and the arrow is
        // removed to match.
        m_proxy->sort(-1);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    m_showing = false;
}

int ListPane::ViewRow(int tableRow) const {
    if (tableRow < 0 || tableRow >= m_proxy->rowCount()) return -1;
    return m_proxy->mapToSource(m_proxy->index(tableRow, 0)).row();
}

int ListPane::TableRow(int viewRow) const {
    // With no columns there is no valid index to map, so the answer is -1 even for an existing
    // row.
    if (viewRow < 0 || viewRow >= m_model->rowCount() || m_model->columnCount() == 0) return -1;
    return m_proxy->mapFromSource(m_model->index(viewRow, 0)).row();
}

// Searches the records one by one and compares keys as text, so the cost grows with the length of
// rows.
int RecordOfViewRow(const TRView& view, int viewRow, const std::vector<Record>& rows, const Tdb& table) {
    if (viewRow < 0 || viewRow >= view.RowCount()) return -1;
    const QString& key = view.Row(viewRow).key;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (table.KeyOf(rows[i]).ToString() == key) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace horvik::ui
