/*
 * Presents a copy of mail rows as a read-only table, with or without the leading Received column.
 * ColumnAt turns a visible section into the logical column, and both data and headerData go
 * through it so that cells and captions stay matched.
 */
#include "ui/mail/MailListModel.h"

#include <QBrush>
#include <QFont>

namespace horvik::ui {

MailListModel::MailListModel(bool received, QObject* parent) : QAbstractTableModel(parent), m_received(received) {}

void MailListModel::SetRows(const std::vector<MailRow>& rows) {
    // The reset tells attached views that every index is stale, so they also lose their selection;
    // callers select again afterwards.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MailListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MailListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_received ? 7 : 6;
}

MailListModel::Column MailListModel::ColumnAt(int section) const {
    // Without the first column everything moves by one: section 0 becomes 1, Priority, and section
    // 5 becomes 6, Private.
    return static_cast<Column>(m_received ? section : section + 1);
}

QVariant MailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
    const MailRow& r = m_rows[static_cast<std::size_t>(index.row())];
    const PriorityLook look = LookOfPriority(r.priority);
    // Roles without a special look fall through to an empty value, which leaves the view's own
    // style.
    if (role == Qt::FontRole && look.bold) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::ForegroundRole && look.red) return QBrush(Qt::red);
    if (role != Qt::DisplayRole) return {};
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    switch (ColumnAt(index.column())) {
        case Column::Received: return yesNo(r.received);
        case Column::Priority: return PriorityName(r.priority);
        case Column::Date: return r.date.IsZero() ? QString() : r.date.ToLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        case Column::From: return r.from;
        case Column::To: return r.to;
        case Column::Subject: return r.subject;
        case Column::Private: return yesNo(r.isPrivate);
    }
    return {};
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    // Indexed by the enum's value, so the order here must follow Column.
    static const char* const kCaptions[] = {"Received", "Priority", "Date", "From", "To", "Subject", "Private"};
    return QString::fromLatin1(kCaptions[static_cast<int>(ColumnAt(section))]);
}

}  // namespace horvik::ui
