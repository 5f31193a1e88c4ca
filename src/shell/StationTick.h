#pragma once

#include "access/devices/BadgeScanner.h"
#include "access/devices/FingerprintWindow.h"
#include "access/devices/ScanAction.h"
#include "core/Clock.h"
#include "shell/ClockTick.h"
#include "timeclock/PunchReplay.h"

#include <QString>

#include <functional>
#include <vector>

namespace horvik {

class TimeClockStation;

// What the tick shows and starts around the time clock: the windows of the desktop program, the lines
// of the headless tool. Unset hooks do nothing.
struct TickHooks {
    std::function<void(const QString& date, const QString& time)> showDateTime;
    std::function<void(const QString& hint, int picture)> showTrayHint;
    std::function<void(const QString& employee)> logIn;
    std::function<void()> logOut;
    // Ends the program without asking (idle shut-down, the fatal path).
    std::function<void()> endProgram;
    // The automatic tasks, while the time clock has them.
    std::function<void()> runAutomaticTasks;
    std::function<void()> idleClockOut;
    std::function<void()> forgetEndedAlarms;
    // Sees how each scan action ended.
    std::function<void(const ScanOutcome&)> scanned;
    // Sees each queued punch the tick sent or that was refused, and the count still waiting after them.
    std::function<void(const std::vector<ReplayOutcome>&, int waiting)> queueSent;
};

// The clock tick's reach into a running time clock: the session's copies and clock check, the station's
// punches, the scan action and the clocked-in list, and the hooks.
class StationTickActions : public TickActions {
public:
    // clockSetter may be null: "now" is then checked against the server without setting the clock.
    StationTickActions(TimeClockStation& station, ClockSetter* clockSetter, TickHooks hooks);

    void ShowDateTime(const QString& dateText, const QString& timeText) override;
    [[nodiscard]] bool IsConnected() const override;
    [[nodiscard]] bool PunchesWhileAway() const override;
    [[nodiscard]] std::int64_t LastClockCheckMs() const override;
    void ClockCheck() override;
    void IdleClockOut() override;
    void IdleShutDown() override;
    void IdleLogOut() override;
    [[nodiscard]] bool IsClockedIn(const QString& employeeLink) const override;
    [[nodiscard]] std::optional<TickEmployee> FindEmployee(const QString& link) const override;
    // The first such employee by Link when several share the code.
    [[nodiscard]] std::optional<TickEmployee> FindActiveByScanId(const QString& code) const override;
    void RunScanAction(const QString& employeeLink, bool showWindow) override;
    void SendQueuedPunches() override;
    void RefreshCaches() override;
    void ReloadCaches() override;
    void RunAutomaticTasks() override;
    void ForgetEndedAlarms() override;
    [[nodiscard]] int ClockedInCount() const override;
    void ShowTrayHint(const QString& hint, int picture) override;
    // The engines report through HorvikError like everything else: every tick error is logged.
    [[nodiscard]] bool IsEngineError(const std::exception& error) const override;
    void EndAfterFatalError() override;

    [[nodiscard]] ScanActionPorts ScanPorts();

private:
    TimeClockStation& m_station;
    ClockSetter* m_clockSetter;
    TickHooks m_hooks;
};

// The scanner's pending text and the fingerprint window's fingers as the tick takes them; either may be
// absent.
class DeviceTickInput final : public TickInput {
public:
    DeviceTickInput(BadgeScanner* scanner, TfpFrm* finger) : m_scanner(scanner), m_finger(finger) {}

    QString TakeScannedText() override { return m_scanner != nullptr ? m_scanner->TakePendingText() : QString(); }
    [[nodiscard]] bool HasPendingFinger() const override { return m_finger != nullptr && m_finger->HasPendingFinger(); }
    void ProcessFingerImage() override {
        if (m_finger != nullptr) m_finger->ProcessFingerImage();
    }
    [[nodiscard]] bool IsFingerprintWindowOnScreen() const override {
        return m_finger != nullptr && m_finger->IsOnScreen();
    }
    QString TakeIdentifiedLink() override { return m_finger != nullptr ? m_finger->TakeIdentifiedLink() : QString(); }

    void SetScanner(BadgeScanner* scanner) { m_scanner = scanner; }
    void SetFinger(TfpFrm* finger) { m_finger = finger; }

private:
    BadgeScanner* m_scanner;
    TfpFrm* m_finger;
};

}  // namespace horvik
