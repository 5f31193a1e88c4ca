#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QMenu;
class QToolBar;

namespace horvik::ui {

// The tiny toolbar: a small frameless tool window that stands in for the main window. It has no parent,
// so it stays on screen while the main window is hidden. Its buttons and its context menu (with texts and
// shortcuts of their own) only report commands by name; the owner runs them and keeps the enabled states
// in step. Closing it is only a request: the owner decides whether the program ends.
class TinyToolbar final : public QWidget {
    Q_OBJECT
public:
    TinyToolbar();

    // kStayOnTopImage keeps it above all other windows, kNormalPlaceImage gives it a normal place;
    // the window flag holds it, so it applies whenever the toolbar is shown.
    void SetStayOnTopImage(int imageIndex);
    [[nodiscard]] int StayOnTopImage() const { return m_stayOnTopImage; }

    // Every button and menu entry of the command.
    void SetCommandEnabled(const QString& commandName, bool enabled);

    [[nodiscard]] QToolBar* Buttons() const { return m_buttons; }
    [[nodiscard]] QMenu* ContextMenu() const { return m_menu; }
    [[nodiscard]] QAction* StayOnTopButton() const { return m_stayOnTop; }

Q_SIGNALS:
    void commandTriggered(const QString& commandName);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ApplyStayOnTop();
    QAction* Place(QAction* action, const QString& commandName);

    QToolBar* m_buttons;
    QMenu* m_menu;
    QAction* m_stayOnTop = nullptr;
    int m_stayOnTopImage;
    std::map<QString, std::vector<QAction*>> m_places;
    QPoint m_dragOffset;
};

}  // namespace horvik::ui
