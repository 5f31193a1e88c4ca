/*
 * Presents a table's records as text cells for Qt views. The constructor picks the fields to show,
 * and model columns index that choice rather than the table's fields. The row count is a snapshot
 * taken at construction and in Reload, while cells are read from the current list, so Reload must
 * follow a change of the list.
 */
#include "ui/screens/RecordListModel.h"

#include "store/ChangeText.h"

namespace horvik::ui {

RecordListModel::RecordListModel(const Tdb& table, std::function<const std::vector<Record>&()> rows, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_rows(std::move(rows)) {
    const int audit = table.AuditStart();
    for (int i = 0; i < table.Def().FieldCount(); ++i) {
        const FieldDef& f = table.Def().Field(i);
        // Leaves out the eight audit fields, large values and secret fields. With AuditStart 12,
        // fields 12 to 19 are skipped; a negative start skips none.
        if ((audit >= 0 && i >= audit && i < audit + 8) || f.IsLargeValue() || f.secret) continue;
        m_fields.push_back(i);
    }
    m_count = static_cast<int>(m_rows().size());
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count) return {};
    const Record& r = m_rows()[static_cast<std::size_t>(index.row())];
    const int field = m_fields[static_cast<std::size_t>(index.column())];
    return FieldDisplayText(m_table, field, r.Get(field));
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_fields.size())) {
        return {};
    }
    return m_table.Def().Field(m_fields[static_cast<std::size_t>(section)]).name;
}

void RecordListModel::Reload() {
    beginResetModel();
    m_count = static_cast<int>(m_rows().size());
    endResetModel();
}

}  // namespace horvik::ui
