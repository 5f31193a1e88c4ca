#pragma once

#include "core/DateTime.h"
#include "timeclock/ClockedInList.h"

#include <QString>
#include <QTableView>

#include <memory>

class QKeyEvent;
class QMenu;

namespace horvik {

class ClockedInItemModel;

// The command name the context menu's "Refresh" entry is chosen with: it names no catalogue command,
// and the owner answers it with Refresh().
inline constexpr const char* kClockedInRefreshCommand = "Refresh";

// The lower half of the time clock: the clocked-in list with its shown columns, the Remaining alarm
// colours and a totals row. The selected line is the list's own and survives every fill while its row
// is listed. Double-click and Enter offer the line's employee for clock-out when the viewer's rights
// allow it; the context menu offers the list's commands, enabled by the viewer's rights.
class ClockedInListWidget final : public QTableView {
    Q_OBJECT

public:
    explicit ClockedInListWidget(ClockedInList& list, QWidget* parent = nullptr);

    // Fills the list again from its copy of In (after a punch, at the clock tick's refresh).
    void Reload(const ClockedInViewer& viewer, DateTime now);
    // The Refresh command: reads the copy of In from the table, then fills.
    void Refresh(const ClockedInViewer& viewer, DateTime now);

    // The employee of the selected line; empty when nothing is listed.
    [[nodiscard]] QString CurrentEmployeeLink() const;
    [[nodiscard]] ClockedInItemModel& ItemModel() const { return *m_model; }
    // The context menu for the selected line, as the right mouse button opens it.
    [[nodiscard]] std::unique_ptr<QMenu> MakeContextMenu();

Q_SIGNALS:
    void employeeActivated(QString employeeLink);
    void commandChosen(QString commandName, QString employeeLink);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AfterFill(const ClockedInViewer& viewer);
    void Activate(int row);
    [[nodiscard]] bool HasRight(const QString& right) const;

    ClockedInItemModel* m_model;
    ClockedInViewer m_viewer;
    // The columns have been fitted once; from then on a fill only widens them.
    bool m_fitted = false;
};

}  // namespace horvik
