#pragma once

#include "core/Settings.h"

#include <QDate>
#include <QString>

namespace horvik {

inline constexpr const char* kAppearanceKey = "Appearance";
inline constexpr const char* kPathsKey = "Paths";
inline constexpr const char* kStayOnTopValue = "Stayontop.ImageIndex";

inline constexpr int kMinimumClockPanelHeight = 180;
inline constexpr int kAnalogClock = 0;
inline constexpr int kDigitalClock = 1;
inline constexpr int kStayOnTopImage = 20;
inline constexpr int kNormalPlaceImage = 21;
inline constexpr int kReportStartDaysBack = 14;

// The current user's view of the main window, kept in the "Appearance" section of the per-user key,
// with the shared report request values (the dates as whole day numbers) and the QuickBooks path.
struct ViewState {
    int clockPanel = kMinimumClockPanelHeight;  // pixels, never below the minimum
    bool showReportList = false;                // read only: the report library keeps it

    QString rptUser;
    QDate startDate;  // defaults to today - 14
    QDate endDate;    // defaults to today
    bool allEmps = true;
    bool allLocs = true;
    int cLoc = 0;
    bool includeInactive = false;
    bool includeLunch = false;
    bool incPaySum = true;

    QString showDept;
    int empFilter = 0;  // 0 all employees, 1 the employee "RptUser", 2 the department "ShowDept"
    int showLunch = 0;  // 0 Regular, 1 lunches and breaks, 2 holiday, vacation and sick, 3 all

    int clockDisplayMode = kDigitalClock;
    bool militaryTime = false;
    int digitalColor = 0xFFFFFF;

    bool trayIcon = false;
    bool timeClock = true;
    bool showClockedIn = true;
    bool showTinyToolbar = false;
    bool showToolbar = true;
    int stayOnTopImageIndex = kStayOnTopImage;

    QString qbPath;  // "QBPath" in the "Paths" section

    friend bool operator==(const ViewState&, const ViewState&) = default;
};

// Every value with its default where the store has none or an unreadable one; today gives the
// default report dates.
[[nodiscard]] ViewState ReadViewState(const Settings& store, QDate today);
// Writes every value but "ShowReportList". Throws HorvikError when the store refuses a value.
void WriteViewState(Settings& store, const ViewState& state);
// The tiny toolbar's stay-on-top image, written when it closes; a failure is ignored.
void WriteStayOnTopImage(Settings& store, int imageIndex);

// The view state as the main window holds it: read once after start-up, written when the program closes.
class ViewStateKeeper {
public:
    // Reads the state on the first call; later calls change nothing and return false.
    bool Load(const Settings& store, QDate today);
    void Save(Settings& store) const { WriteViewState(store, m_state); }

    [[nodiscard]] bool IsLoaded() const { return m_loaded; }
    [[nodiscard]] ViewState& State() { return m_state; }
    [[nodiscard]] const ViewState& State() const { return m_state; }

private:
    ViewState m_state;
    bool m_loaded = false;
};

}  // namespace horvik
