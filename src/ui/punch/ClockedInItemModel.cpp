/*
 * Presents a ClockedInList to Qt views without copying it: each cell is read from the list when a
 * view asks. Row n is line n, and the row after the last line holds the totals; LineOf makes that
 * split, and data passes the cell to LineData or TotalsData accordingly. The list is held by
 * reference, so it has to stay alive while the model is in use. Its lines should change through
 * Fill and Refresh, since views learn of new rows from the reset around them.
 */
#include "ui/punch/ClockedInItemModel.h"

#include "timeclock/OfflinePunch.h"

#include <QColor>
#include <QFont>

#include <functional>

namespace horvik {

namespace {

bool IsHoursColumn(ClockedInColumn column) {
    return column == ClockedInColumn::Shift || column == ClockedInColumn::Day || column == ClockedInColumn::Week ||
           column == ClockedInColumn::Remaining;
}

// Empty for a column that holds no hours, so that SecondsRole can answer with an invalid value
// there instead of a 0 that reads as a time.
std::optional<std::int64_t> LineSeconds(const ClockedInLine& line, ClockedInColumn column) {
    switch (column) {
        case ClockedInColumn::Shift:
            return line.shift;
        case ClockedInColumn::Day:
            return line.day;
        case ClockedInColumn::Week:
            return line.week;
        case ClockedInColumn::Remaining:
            return line.remaining;
        default:
            break;
    }
    return std::nullopt;
}

QFont BoldFont() {
    QFont font;
    font.setBold(true);
    return font;
}

// A reset that ends even when the fill throws, so that views never stay inside a reset.
class ResetScope {
public:
    explicit ResetScope(std::function<void()> end) : m_end(std::move(end)) {}
    ~ResetScope() { m_end(); }
    // A copy would run the end function a second time and close a reset that is no longer open.
    ResetScope(const ResetScope&) = delete;
    ResetScope& operator=(const ResetScope&) = delete;

private:
    std::function<void()> m_end;
};

}  // namespace

ClockedInItemModel::ClockedInItemModel(ClockedInList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list) {
    setObjectName(QStringLiteral("ClockedInItemModel"));
}

void ClockedInItemModel::Fill(const ClockedInViewer& viewer, DateTime now) {
    beginResetModel();
    // The scope needs a name: an unnamed temporary would be destroyed at once and end the reset
    // before the list is filled. As a local it ends after the fill, when views may read the new
    // rows.
    const ResetScope end([this] { endResetModel(); });
    m_list.Fill(viewer, now);
}

void ClockedInItemModel::Refresh(const ClockedInViewer& viewer, DateTime now) {
    beginResetModel();
    const ResetScope end([this] { endResetModel(); });
    m_list.Refresh(viewer, now);
}

// With 3 lines, rows 0 to 2 are lines and row 3, the totals, gives none. The row -1 of an invalid
// index gives none too, so callers can pass a row on unchecked.
std::optional<int> ClockedInItemModel::LineOf(int row) const {
    if (row < 0 || row >= m_list.LineCount()) return std::nullopt;
    return row;
}

// -1 matches no row, in step with rowCount, which is 0 while the list has no columns.
int ClockedInItemModel::TotalsRow() const { return m_list.Columns().empty() ? -1 : m_list.LineCount(); }

int ClockedInItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_list.Columns().empty()) return 0;
    // A list with columns but no lines still has one row, the totals.
    return m_list.LineCount() + 1;
}

int ClockedInItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_list.Columns().size());
}

QVariant ClockedInItemModel::data(const QModelIndex& index, int role) const {
    // An index kept from before a reset may name a column that the refilled list no longer has.
    if (!index.isValid() || index.parent().isValid() || index.column() >= columnCount()) return {};
    const ClockedInColumnInfo& column = m_list.Columns()[static_cast<std::size_t>(index.column())];
    // Alignment is settled before lines and totals part, so the totals line up under the hours
    // they add.
    if (role == Qt::TextAlignmentRole && IsHoursColumn(column.column)) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (role == TotalsRowRole) return index.row() == TotalsRow();
    const std::optional<int> line = LineOf(index.row());
    return line ? LineData(*line, column, role) : TotalsData(column, role);
}

QVariant ClockedInItemModel::LineData(int line, const ClockedInColumnInfo& column, int role) const {
    const ClockedInLine& l = m_list.Line(line);
    const bool alarm = column.column == ClockedInColumn::Remaining && l.remainingAlarm;
    // Either sign is enough: the link prefix marks a row without asking anyone, while the callback
    // is optional and is tested before it is called.
    const bool queued = l.rowLink.startsWith(QLatin1String(kQueuedRowPrefix)) || (isQueued && isQueued(l.employee));
    const bool first = column.column == ClockedInColumn::Name;
    switch (role) {
        case Qt::DisplayRole:
            // The mark goes into the displayed name alone; EmployeeLinkRole and RowLinkRole return
            // the line's own values.
            if (queued && first) return QString::fromLatin1(kQueuedMark) + l.texts.at(m_list.ColumnIndex(column.column));
            return l.texts.at(m_list.ColumnIndex(column.column));
        case Qt::ToolTipRole:
            if (queued) return QString::fromLatin1(kQueuedTip);
            return l.texts.at(m_list.ColumnIndex(column.column));
        case Qt::ForegroundRole:
            // The alarm touches the Remaining cell, not the whole row: white on red here and
            // below, and bold. An empty QVariant leaves the view its own default.
            return alarm ? QVariant(QColor(Qt::white)) : QVariant();
        case Qt::BackgroundRole:
            return alarm ? QVariant(QColor(Qt::red)) : QVariant();
        case Qt::FontRole:
            return alarm ? QVariant(BoldFont()) : QVariant();
        case EmployeeLinkRole:
            return l.employee;
        case RowLinkRole:
            return l.rowLink;
        case SecondsRole: {
            const std::optional<std::int64_t> s = LineSeconds(l, column.column);
            return s ? QVariant(static_cast<qlonglong>(*s)) : QVariant();
        }
        default:
            break;
    }
    return {};
}

QVariant ClockedInItemModel::TotalsData(const ClockedInColumnInfo& column, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return m_list.TotalText(column.column);
        case Qt::FontRole:
            return BoldFont();
        case SecondsRole:
            // A column without a total answers with nothing, which differs from a total of 0
            // seconds.
            return column.hasTotal ? QVariant(static_cast<qlonglong>(m_list.Total(column.column))) : QVariant();
        case EmployeeLinkRole:
        case RowLinkRole:
            return QString();
        default:
            break;
    }
    return {};
}

QVariant ClockedInItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= columnCount()) return {};
    return m_list.Columns()[static_cast<std::size_t>(section)].caption;
}

Qt::ItemFlags ClockedInItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.parent().isValid()) return Qt::NoItemFlags;
    // The totals row is read, never chosen: no line, no employee.
    if (!LineOf(index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace horvik
