/*
 * Builds a frameless window whose buttons and context menu turn clicks into command names for the
 * owner. The constructor fills both from command tables, and Place() wires each action and records
 * it under its command, which is how SetCommandEnabled() finds every place of it. One image index
 * is the source for both the stay-on-top check mark and the window flag. Closing becomes a signal,
 * and the mouse handlers stand in for a title bar.
 */
#include "ui/windows/TinyToolbar.h"

#include "core/CommandCatalogue.h"
#include "shell/ViewState.h"
#include "shell/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

namespace horvik::ui {

TinyToolbar::TinyToolbar() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_stayOnTopImage(kStayOnTopImage) {
    setObjectName(QString::fromLatin1(kTinyToolbarWindow));
    setWindowTitle(QStringLiteral("Horvik"));

    m_buttons = new QToolBar(this);
    m_buttons->setObjectName(QStringLiteral("TinyToolbarButtons"));
    m_buttons->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_buttons->setContextMenuPolicy(Qt::PreventContextMenu);  // the toolbar's own menu would hide ours
    // A null name in the table stands for a separator.
    for (const char* name : TinyToolbarCommands()) {
        if (name == nullptr) {
            m_buttons->addSeparator();
            continue;
        }
        const CommandInfo* command = FindCommand(QLatin1String(name));
        // Each name in the table must be in the catalogue, because the entry is dereferenced right
        // below.
        Q_ASSERT(command != nullptr);
        QAction* button = m_buttons->addAction(QString::fromUtf8(command->caption));
        Place(button, QString::fromLatin1(command->name));
    }
    m_stayOnTop = m_buttons->addAction(QStringLiteral("Stay on top"));
    m_stayOnTop->setObjectName(QStringLiteral("StayOnTop"));
    m_stayOnTop->setToolTip(QString::fromLatin1(kStayOnTopHint));
    m_stayOnTop->setCheckable(true);
    m_stayOnTop->setChecked(true);
    // The handler listens to triggered, not toggled: setChecked() in SetStayOnTopImage() emits
    // toggled, but not triggered, so a click does not run the handler twice.
    connect(m_stayOnTop, &QAction::triggered, this, [this] {
        SetStayOnTopImage(m_stayOnTopImage == kStayOnTopImage ? kNormalPlaceImage : kStayOnTopImage);
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("TinyToolbarMenu"));
    for (const PlacedCommand& entry : TinyToolbarMenu()) {
        QAction* item = m_menu->addAction(QString::fromUtf8(entry.caption));
        item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        // The shortcuts work while the tiny toolbar is the active window, menu open or not.
        addAction(item);
        Place(item, QString::fromLatin1(entry.command));
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_buttons);
    // The constructor's flags lack the stay-on-top hint, so this call sets it to match the
    // starting image.
    ApplyStayOnTop();
}

// A command with a button and a menu entry gets two actions under one key. The key is the exact
// name, case included.
QAction* TinyToolbar::Place(QAction* action, const QString& commandName) {
    action->setObjectName(commandName);
    connect(action, &QAction::triggered, this, [this, commandName] { Q_EMIT commandTriggered(commandName); });
    m_places[commandName].push_back(action);
    return action;
}

void TinyToolbar::SetStayOnTopImage(int imageIndex) {
    // Any index other than kNormalPlaceImage counts as stay on top, so the member holds one of the
    // two images.
    m_stayOnTopImage = imageIndex == kNormalPlaceImage ? kNormalPlaceImage : kStayOnTopImage;
    m_stayOnTop->setChecked(m_stayOnTopImage == kStayOnTopImage);
    ApplyStayOnTop();
}

void TinyToolbar::ApplyStayOnTop() {
    const bool onTop = m_stayOnTopImage == kStayOnTopImage;
    // With the flag already right, the window is left alone and does not flicker.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool wasVisible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the flags hides a window; it must stay on screen where it was.
    if (wasVisible) {
        move(place);
        show();
    }
}

void TinyToolbar::SetCommandEnabled(const QString& commandName, bool enabled) {
    const auto found = m_places.find(commandName);
    if (found == m_places.end()) return;
    for (QAction* action : found->second) action->setEnabled(enabled);
}

void TinyToolbar::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open until the owner has decided.
    event->ignore();
    Q_EMIT closeRequested();
}

void TinyToolbar::contextMenuEvent(QContextMenuEvent* event) { m_menu->popup(event->globalPos()); }

// Without a frame there is no title bar to drag; the window moves with the mouse instead.
void TinyToolbar::mousePressEvent(QMouseEvent* event) {
    // The offset is the grip point inside the window: a press at (510, 305) with the corner at
    // (500, 300) gives (10, 5), and a move to (600, 400) then puts the corner at (590, 395).
    if (event->button() == Qt::LeftButton) m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TinyToolbar::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button of its own, so the held buttons are tested.
    if (event->buttons().testFlag(Qt::LeftButton)) move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

}  // namespace horvik::ui
