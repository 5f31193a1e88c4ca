/*
 * Shows the rows of a data grid run in a read-only table dialog. The window hands the grid to a
 * table model that it owns, and the view asks that model for sizes, cells and headers as it needs
 * them.
 */
#include "ui/reports/DataGridWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace horvik {

DataGridModel::DataGridModel(DataGrid grid, QObject* parent) : QAbstractTableModel(parent), m_grid(std::move(grid)) {}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no tree below its cells, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_grid.rows.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_grid.headers.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    // value() yields an empty cell when a row holds fewer entries than there are headers.
    return m_grid.rows[static_cast<std::size_t>(index.row())].value(index.column());
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_grid.headers.value(section);
    // Rows are numbered from 1, so section 0 is labelled 1.
    return section + 1;
}

DataGridWindow::DataGridWindow(const QString& reportName, DataGrid grid, QWidget* parent)
    : QDialog(parent), m_model(new DataGridModel(std::move(grid), this)) {
    setObjectName(QStringLiteral("DataGrid"));
    setWindowTitle(reportName);
    auto* view = new QTableView(this);
    view->setObjectName(QStringLiteral("DataTable"));
    view->setModel(m_model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Comes after setModel(), since the widths are taken from the model's contents.
    view->resizeColumnsToContents();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    resize(900, 600);
}

}  // namespace horvik
