#pragma once

#include "core/Clock.h"
#include "shell/ClockTick.h"

#include <QString>

#include <functional>

namespace horvik {
class TimeClockStation;
}

namespace horvik::ui {

// What the tick shows and starts in the windows around the time clock.
struct TickView {
    std::function<void(const QString& date, const QString& time)> showDateTime;
    std::function<void(const QString& hint, int picture)> showTrayHint;
    std::function<void()> logOut;
    // Ends the program without asking (idle shut-down, the fatal path).
    std::function<void()> endProgram;
    // The automatic tasks, while the time clock has them; unset does nothing.
    std::function<void()> runAutomaticTasks;
    std::function<void()> idleClockOut;
    std::function<void()> forgetEndedAlarms;
};

// A scanner and fingerprint reader that deliver nothing: the time clock without the devices.
class NoTickInput final : public TickInput {
public:
    QString TakeScannedText() override { return QString(); }
    [[nodiscard]] bool HasPendingFinger() const override { return false; }
    void ProcessFingerImage() override {}
    [[nodiscard]] bool IsFingerprintWindowOnScreen() const override { return false; }
    QString TakeIdentifiedLink() override { return QString(); }
};

// The clock tick's reach into the running program: the session's copies and clock check, the station's
// punches and clocked-in list, and the windows.
class DesktopTickActions final : public TickActions {
public:
    DesktopTickActions(TimeClockStation& station, ClockSetter& clockSetter, TickView view);

    void ShowDateTime(const QString& dateText, const QString& timeText) override;
    [[nodiscard]] bool IsConnected() const override;
    [[nodiscard]] std::int64_t LastClockCheckMs() const override;
    void ClockCheck() override;
    void IdleClockOut() override;
    void IdleShutDown() override;
    void IdleLogOut() override;
    [[nodiscard]] bool IsClockedIn(const QString& employeeLink) const override;
    [[nodiscard]] std::optional<TickEmployee> FindEmployee(const QString& link) const override;
    [[nodiscard]] std::optional<TickEmployee> FindActiveByScanId(const QString& code) const override;
    // Without the scan action's own screen: a clock-in for an employee who is out, else the clock-out.
    void RunScanAction(const QString& employeeLink, bool showWindow) override;
    void RefreshCaches() override;
    void ReloadCaches() override;
    void RunAutomaticTasks() override;
    void ForgetEndedAlarms() override;
    [[nodiscard]] int ClockedInCount() const override;
    void ShowTrayHint(const QString& hint, int picture) override;
    // The engines report through HorvikError like everything else: every tick error is logged.
    [[nodiscard]] bool IsEngineError(const std::exception& error) const override;
    void EndAfterFatalError() override;

private:
    TimeClockStation& m_station;
    ClockSetter& m_clockSetter;
    TickView m_view;
};

}  // namespace horvik::ui
