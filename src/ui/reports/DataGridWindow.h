#pragma once

#include "reports/run/DataGrid.h"

#include <QAbstractTableModel>
#include <QDialog>

namespace horvik {

// The selected records of a data grid run, one column per field.
class DataGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataGridModel(DataGrid grid, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DataGrid m_grid;
};

// The data table of a data grid run in a grid, captioned with the report name, read-only.
class DataGridWindow final : public QDialog {
    Q_OBJECT

public:
    DataGridWindow(const QString& reportName, DataGrid grid, QWidget* parent = nullptr);

    [[nodiscard]] DataGridModel& Model() { return *m_model; }

private:
    DataGridModel* m_model;
};

}  // namespace horvik
