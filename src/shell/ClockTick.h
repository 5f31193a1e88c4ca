#pragma once

#include "core/Clock.h"
#include "core/Interaction.h"
#include "core/ProgramLog.h"
#include "core/TextFormats.h"
#include "shell/WorkstationSettings.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace horvik {

// Whole minutes since the last keyboard or mouse input on this workstation. Where the system cannot
// tell, 0, so that the idle rules never fire.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    [[nodiscard]] virtual int IdleMinutes() const = 0;
};

// What the badge scanner and the fingerprint reader delivered between two ticks.
class TickInput {
public:
    virtual ~TickInput() = default;
    // The text the scanner collected, each code ended by "\r"; the collected text becomes empty.
    virtual QString TakeScannedText() = 0;
    // A finger image arrived that is not processed yet, and the fingerprint window exists.
    [[nodiscard]] virtual bool HasPendingFinger() const = 0;
    // Identifies the pending image among the candidates.
    virtual void ProcessFingerImage() = 0;
    [[nodiscard]] virtual bool IsFingerprintWindowOnScreen() const = 0;
    // The link the processing identified, empty when none; the pending link becomes empty.
    virtual QString TakeIdentifiedLink() = 0;
};

// An employee of the in-memory copy of Per, with what decides whether the scan action shows its screen.
struct TickEmployee {
    QString link;
    bool orScanDlg = false;
    bool scanDlg = false;
};

// The rest of the program as the clock tick reaches it. Any call may throw; the tick then ends the
// program through its fatal path.
class TickActions {
public:
    virtual ~TickActions() = default;

    virtual void ShowDateTime(const QString& dateText, const QString& timeText) = 0;
    [[nodiscard]] virtual bool IsConnected() const = 0;
    // Badges still punch while the database is away: the punches go to the workstation's queue.
    [[nodiscard]] virtual bool PunchesWhileAway() const { return false; }

    // Monotonic milliseconds of the last server time check; the clock-checking "now" records it.
    [[nodiscard]] virtual std::int64_t LastClockCheckMs() const = 0;
    // Reads the server's time and sets the workstation's clock when it is more than 10 seconds off.
    virtual void ClockCheck() = 0;

    // Clocks out the employees clocked in at this workstation.
    virtual void IdleClockOut() = 0;
    // Closes the program.
    virtual void IdleShutDown() = 0;
    virtual void IdleLogOut() = 0;

    [[nodiscard]] virtual bool IsClockedIn(const QString& employeeLink) const = 0;
    [[nodiscard]] virtual std::optional<TickEmployee> FindEmployee(const QString& link) const = 0;
    // The active employee whose ScanID equals the code exactly (case counts).
    [[nodiscard]] virtual std::optional<TickEmployee> FindActiveByScanId(const QString& code) const = 0;
    virtual void RunScanAction(const QString& employeeLink, bool showWindow) = 0;

    // Sends a few of the punches the workstation queued while the database was away; each tick takes the
    // next few, so that a punch made meanwhile never waits for the whole queue.
    virtual void SendQueuedPunches() {}

    virtual void RefreshCaches() = 0;
    virtual void ReloadCaches() = 0;
    virtual void RunAutomaticTasks() = 0;
    // Drops from the alarm memory the clocked-in rows that are gone from the in-memory copy of In.
    virtual void ForgetEndedAlarms() = 0;

    [[nodiscard]] virtual int ClockedInCount() const = 0;
    virtual void ShowTrayHint(const QString& hint, int picture) = 0;

    // Errors of the database engine are not written to the program log by the tick.
    [[nodiscard]] virtual bool IsEngineError(const std::exception& error) const = 0;
    // Ends the program after the fatal message.
    virtual void EndAfterFatalError() = 0;
};

struct ClockTickPorts {
    const Clock& clock;
    Interaction& interaction;  // its ready counter guards the tick's work
    const IdleSource& idle;
    TickInput& input;
    TickActions& actions;
    const WorkstationSettings& settings;  // read on every tick, so a saved settings screen applies at once
    const ProgramLog* programLog = nullptr;
    DisplayFormats formats = DisplayFormats();
};

inline constexpr const char* kFatalTickErrorPrefix = "Shuting down due to serious error: ";
inline constexpr const char* kUnknownCardPrefix = "No active employee record found for card # ";
inline constexpr int kUnknownCardSeconds = 30;
inline constexpr const char* kNobodyClockedInHint = "Nobody clocked in";
inline constexpr const char* kClockedInHintSuffix = " employees clocked in";
inline constexpr int kTrayPictureNobody = 2;
inline constexpr int kTrayPictureSomebody = 4;

// The once-a-second routine of the time clock. The date and time always update; everything else runs
// only while the ready counter is above 0 and the database is connected, and holds the counter while
// it runs. An error ends the program after "Shuting down due to serious error: " and its text.
class ClockTick {
public:
    static constexpr std::int64_t kClockCheckMs = 600'000;
    static constexpr std::int64_t kFullReloadMs = 3'600'000;
    static constexpr std::int64_t kMinuteMs = 60'000;

    explicit ClockTick(ClockTickPorts ports) : m_ports(std::move(ports)) {}

    // An error of its work takes the fatal path instead of leaving the tick.
    void Tick();

    [[nodiscard]] bool HasRunFirstTick() const { return m_firstTickDone; }
    [[nodiscard]] std::int64_t LastRefreshMs() const { return m_lastRefreshMs; }
    [[nodiscard]] std::int64_t LastFullReloadMs() const { return m_lastFullReloadMs; }
    // The scanned codes alone: each code the scanner collected punches, an unknown one is a passing
    // error. Errors leave it for the caller.
    void PunchScannedCodes();

private:
    void Work(std::int64_t t, const QDateTime& local);
    void ClockInWorkstationEmployee();
    // True when the fingerprint window is on screen, which ends the tick.
    [[nodiscard]] bool HandleFinger();
    void Refresh(std::int64_t t);
    void ShowTray();
    [[nodiscard]] bool ShowsScanWindow(const TickEmployee& employee) const;
    void Fatal(const QString& text, bool engineError);

    ClockTickPorts m_ports;
    bool m_firstTickDone = false;
    std::int64_t m_lastRefreshMs = 0;
    std::int64_t m_lastFullReloadMs = 0;
};

}  // namespace horvik
