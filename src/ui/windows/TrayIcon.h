#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace horvik::ui {

// The icon in the system tray with its menu. The menu always exists, so it can be filled and checked
// anywhere; the icon itself only where the platform has a tray, and elsewhere its calls do nothing. A
// tray host that starts after the program (a desktop session still coming up) is looked for every few
// seconds, and the icon appears once it is there.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // The menu belongs to menuParent, the window whose commands it offers.
    // trayAvailable: whether a tray host is there now; unset asks the platform.
    explicit TrayIcon(QWidget* menuParent, std::function<bool()> trayAvailable = {});
    ~TrayIcon() override;

    [[nodiscard]] QMenu* Menu() const { return m_menu; }
    [[nodiscard]] bool HasTray() const { return m_icon != nullptr; }

    void SetActive(bool active);
    [[nodiscard]] bool IsActive() const { return m_active; }

    // picture: kTrayPictureNobody or kTrayPictureSomebody of the clock tick.
    void ShowHint(const QString& hint, int picture);
    [[nodiscard]] const QString& Hint() const { return m_hint; }
    [[nodiscard]] int Picture() const { return m_picture; }

    // Makes the icon once a tray host has appeared; the watch timer calls it.
    void LookForTray();

    // The clock drawn for a picture number: grey while nobody is clocked in, green otherwise.
    [[nodiscard]] static QIcon PictureIcon(int picture);

Q_SIGNALS:
    // A click or double-click on the icon: the user wants the program back.
    void restoreRequested();

private:
    static constexpr int kTrayWatchMs = 5000;

    QMenu* m_menu;
    std::function<bool()> m_trayAvailable;
    QTimer m_watch;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_active = false;
    QString m_hint;
    int m_picture = 0;
};

}  // namespace horvik::ui
