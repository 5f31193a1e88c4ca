/*
 * Keeps a tray menu, hint, picture and visibility in members, whether or not a tray exists.
 * LookForTray() makes the icon from these members as soon as a tray is available; until then a
 * timer repeats the question. Later changes go to the members first and then to the icon, if there
 * is one.
 */
#include "ui/windows/TrayIcon.h"

#include "shell/ClockTick.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include <utility>

namespace horvik::ui {

TrayIcon::TrayIcon(QWidget* menuParent, std::function<bool()> trayAvailable)
    : QObject(menuParent), m_trayAvailable(std::move(trayAvailable)), m_picture(kTrayPictureNobody) {
    setObjectName(QStringLiteral("TrayIcon"));
    if (!m_trayAvailable) m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_menu = new QMenu(menuParent);
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_watch.setInterval(kTrayWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &TrayIcon::LookForTray);
    LookForTray();
    // The timer runs only if the first look found no tray; LookForTray() stops it on success.
    if (m_icon == nullptr) m_watch.start();
}

void TrayIcon::LookForTray() {
    // The first test keeps a repeated call from making a second icon.
    if (m_icon != nullptr || !m_trayAvailable()) return;
    m_watch.stop();
    m_icon = new QSystemTrayIcon(PictureIcon(m_picture), this);
    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(m_hint);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the click that opens the context menu, do not restore the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Q_EMIT restoreRequested();
    });
    // SetActive() may have been called before the icon existed, so its last value is applied here.
    m_icon->setVisible(m_active);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::SetActive(bool active) {
    m_active = active;
    if (m_icon != nullptr) m_icon->setVisible(active);
}

void TrayIcon::ShowHint(const QString& hint, int picture) {
    // Every second the same texts arrive; only a change reaches the tray.
    if (hint == m_hint && picture == m_picture) return;
    m_hint = hint;
    m_picture = picture;
    // The values are stored by now, so an icon made later starts with them.
    if (m_icon == nullptr) return;
    m_icon->setToolTip(hint);
    m_icon->setIcon(PictureIcon(picture));
}

QIcon TrayIcon::PictureIcon(int picture) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    // A number other than kTrayPictureSomebody gives the grey clock.
    painter.setBrush(picture == kTrayPictureSomebody ? QColor(0x2e, 0x9d, 0x3a) : QColor(0x9a, 0x9a, 0x9a));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 16), QPointF(16, 7));
    painter.drawLine(QPointF(16, 16), QPointF(23, 16));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace horvik::ui
