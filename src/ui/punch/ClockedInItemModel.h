#pragma once

#include "core/DateTime.h"
#include "timeclock/ClockedInList.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

namespace horvik {

// The clocked-in list as a table: one row per listed line in the list's order, then one totals row
// (when the list has columns) with the column totals of Shift, Day, Week and Remaining. Every column of
// the list is a column here, hidden ones included; the view hides what the list does not show.
// The rows change only through Fill and Refresh, each a model reset.
inline constexpr const char* kQueuedMark = "* ";
inline constexpr const char* kQueuedTip = "Saved on this workstation: not sent to the database yet.";

class ClockedInItemModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        EmployeeLinkRole = Qt::UserRole + 1,  // the line's employee; empty on the totals row
        RowLinkRole,                          // the clocked-in row's link
        SecondsRole,                          // Shift, Day, Week and Remaining (and their totals) in seconds
        TotalsRowRole,                        // true on the totals row
    };

    explicit ClockedInItemModel(ClockedInList& list, QObject* parent = nullptr);

    // Whether an employee's row holds punches saved on this workstation and not sent yet; those rows
    // carry kQueuedMark before the employee's name and say so in their tip. Rows only the queue knows of
    // are marked without it.
    std::function<bool(const QString& employee)> isQueued;

    // The list filled again from its copy of In, and the copy read from In first (the Refresh command).
    void Fill(const ClockedInViewer& viewer, DateTime now);
    void Refresh(const ClockedInViewer& viewer, DateTime now);

    [[nodiscard]] ClockedInList& List() const { return m_list; }
    // The line of a row; none for the totals row.
    [[nodiscard]] std::optional<int> LineOf(int row) const;
    [[nodiscard]] int TotalsRow() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    [[nodiscard]] QVariant LineData(int line, const ClockedInColumnInfo& column, int role) const;
    [[nodiscard]] QVariant TotalsData(const ClockedInColumnInfo& column, int role) const;

    ClockedInList& m_list;
};

}  // namespace horvik
