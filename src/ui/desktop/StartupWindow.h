#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace horvik::ui {

inline constexpr const char* kStartupCaption = "Starting up...";
inline constexpr const char* kStartingText = "Starting Horvik...";
inline constexpr const char* kLocatingServerText = "Locating Server...";
inline constexpr const char* kCheckingFilesText = "Checking data files...";
inline constexpr const char* kReadingStartupText = "Reading startup data...";

// The small window of start-up: product name and version, the build date and what start-up is doing.
// It hides itself when no new activity arrives for three seconds.
class StartupWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHideAfterMs = 3000;

    explicit StartupWindow(QWidget* parent = nullptr);

    // Shows the activity and restarts the three seconds.
    void ShowStartup(const QString& activity);
    [[nodiscard]] QString Activity() const;

private:
    QLabel* m_activity;
    QTimer m_hideTimer;
};

}  // namespace horvik::ui
