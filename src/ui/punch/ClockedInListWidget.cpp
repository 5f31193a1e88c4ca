/*
 * Shows the clocked-in list and turns double clicks, Enter and menu choices into signals for its
 * owner. Reload and Refresh refill the model, whose reset clears the view's selection, and
 * AfterFill then sets the columns and puts the selection back. The selected line lives in the
 * ClockedInList: the view copies its current row there, and commands read the employee from there.
 * Rights are asked through the viewer of the last fill.
 */
#include "ui/punch/ClockedInListWidget.h"

#include "ui/punch/ClockedInItemModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

namespace horvik {

ClockedInListWidget::ClockedInListWidget(ClockedInList& list, QWidget* parent)
    : QTableView(parent), m_model(new ClockedInItemModel(list, this)) {
    setObjectName(QStringLiteral("ClockedInList"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // One line a person: a name that does not fit widens its column instead of wrapping.
    setWordWrap(false);

    // Connected after setModel, which creates the selection model. The totals row and an invalid
    // current index are not passed on, so the list keeps its last selected line.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_model->LineOf(current.row())) m_model->List().Select(current.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { Activate(index.row()); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = indexAt(pos);
        // The line under the pointer is selected first, so that the menu is built for it and its
        // commands name its employee.
        if (at.isValid() && m_model->LineOf(at.row())) setCurrentIndex(at);
        const std::unique_ptr<QMenu> menu = MakeContextMenu();
        menu->exec(viewport()->mapToGlobal(pos));
    });
}

void ClockedInListWidget::Reload(const ClockedInViewer& viewer, DateTime now) {
    m_model->Fill(viewer, now);
    AfterFill(viewer);
}

void ClockedInListWidget::Refresh(const ClockedInViewer& viewer, DateTime now) {
    m_model->Refresh(viewer, now);
    AfterFill(viewer);
}

void ClockedInListWidget::AfterFill(const ClockedInViewer& viewer) {
    m_viewer = viewer;
    const ClockedInList& list = m_model->List();
    const std::vector<ClockedInColumnInfo>& columns = list.Columns();
    // Both stay -1 when no column is shown; the sizing and the selection below are then skipped,
    // and the first exact fit waits for a later fill.
    int firstShown = -1;
    int lastShown = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        setColumnHidden(column, !columns[c].visible);
        if (columns[c].visible && firstShown < 0) firstShown = column;
        if (columns[c].visible) lastShown = column;
    }
    // Each shown column as wide as its caption and its widest text: at the first fill exactly, later only
    // wider, so the minute's refresh keeps what a person widened. The last one is left to the header, which
    // stretches it over the room that is left; sizing it would end the stretch.
    for (int column = firstShown; column >= 0 && column < lastShown; ++column) {
        if (isColumnHidden(column)) continue;
        const int before = columnWidth(column);
        resizeColumnToContents(column);
        // For example, a column widened to 120 whose contents need 90 is shrunk by the resize and
        // set back to 120; one that needs 150 stays at 150. At the first fill the 90 would stand.
        if (m_fitted && columnWidth(column) < before) setColumnWidth(column, before);
    }
    m_fitted = m_fitted || firstShown >= 0;
    // The reset cleared the view's selection; the list kept its own.
    if (const std::optional<int> selected = list.Selected(); selected && firstShown >= 0) {
        // Line numbers are row numbers, so the selected line is used as the row. The first shown
        // column keeps the current cell out of a hidden one.
        const QModelIndex index = m_model->index(*selected, firstShown);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

QString ClockedInListWidget::CurrentEmployeeLink() const {
    const ClockedInList& list = m_model->List();
    const std::optional<int> selected = list.Selected();
    return selected ? list.Line(*selected).employee : QString();
}

// Without a rights query in the viewer every right is refused.
bool ClockedInListWidget::HasRight(const QString& right) const { return m_viewer.hasRight && m_viewer.hasRight(right); }

// Reached from a double click and from Enter, with row -1 when there is no current row. The list
// decides by the rights whether the line opens an employee; if it returns none, no signal is sent.
void ClockedInListWidget::Activate(int row) {
    if (!m_model->LineOf(row)) return;
    const RightsQuery rights = [this](const QString& right) { return HasRight(right); };
    if (const std::optional<QString> employee = m_model->List().DoubleClick(row, rights)) {
        Q_EMIT employeeActivated(*employee);
    }
}

// The caller owns the menu and has to keep it until it closes, because its actions go with it.
std::unique_ptr<QMenu> ClockedInListWidget::MakeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("ClockedInMenu"));
    const RightsQuery rights = [this](const QString& right) { return HasRight(right); };
    for (const ClockedInMenuItem& item : m_model->List().ContextMenu(rights)) {
        // An entry without a command is sent as the refresh command, so the action's name and the
        // signal carry a command for it too.
        const QString command = item.command.isEmpty() ? QString::fromLatin1(kClockedInRefreshCommand) : item.command;
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(command);
        action->setEnabled(item.enabled);
        // The employee is looked up when the entry is chosen, not when the menu is built, so a
        // selection changed in between counts. The command is captured by value because it ends
        // with this loop pass.
        connect(action, &QAction::triggered, this,
                [this, command] { Q_EMIT commandChosen(command, CurrentEmployeeLink()); });
    }
    return menu;
}

void ClockedInListWidget::keyPressEvent(QKeyEvent* event) {
    // Return is the main key and Enter the one on the keypad. Accepting the event keeps it from
    // travelling on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Activate(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace horvik
