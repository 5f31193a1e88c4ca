#pragma once

#include "store/Tdb.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace horvik::ui {

// The rows of a record list: one column per shown field of the table, each cell the field as displayed.
class RecordListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // rows: read again on Reload; the function returns the screen's current list.
    RecordListModel(const Tdb& table, std::function<const std::vector<Record>&()> rows, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    void Reload();

private:
    const Tdb& m_table;
    std::function<const std::vector<Record>&()> m_rows;
    std::vector<int> m_fields;
    int m_count = 0;
};

}  // namespace horvik::ui
