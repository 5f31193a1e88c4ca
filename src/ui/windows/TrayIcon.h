#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace horvik::ui {

// The icon in the system tray with its menu. The menu always exists, so it can be filled and checked
// anywhere; the icon itself only where the platform has a tray, and elsewhere its calls do nothing.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // The menu belongs to menuParent, the window whose commands it offers.
    explicit TrayIcon(QWidget* menuParent);
    ~TrayIcon() override;

    [[nodiscard]] QMenu* Menu() const { return m_menu; }
    [[nodiscard]] bool HasTray() const { return m_icon != nullptr; }

    void SetActive(bool active);
    [[nodiscard]] bool IsActive() const { return m_active; }

    // picture: kTrayPictureNobody or kTrayPictureSomebody of the clock tick.
    void ShowHint(const QString& hint, int picture);
    [[nodiscard]] const QString& Hint() const { return m_hint; }
    [[nodiscard]] int Picture() const { return m_picture; }

    // The clock drawn for a picture number: grey while nobody is clocked in, green otherwise.
    [[nodiscard]] static QIcon PictureIcon(int picture);

Q_SIGNALS:
    // A click or double-click on the icon: the user wants the program back.
    void restoreRequested();

private:
    QMenu* m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_active = false;
    QString m_hint;
    int m_picture = 0;
};

}  // namespace horvik::ui
