#pragma once

#include "access/ProcessLauncher.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "shell/ClockTick.h"
#include "shell/ClosingRules.h"
#include "shell/CommandLine.h"
#include "shell/HostEnvironment.h"
#include "shell/SingleInstance.h"
#include "shell/WorkstationSettings.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace horvik {
class AutomaticTasks;
class BadgeScanner;
class IdentifyDialogModel;
class FprintReader;
class QtRepeatingTimer;
class TfpFrm;
class DeviceTickInput;
class SerialPort;
class ClockedInListWidget;
class Session;
class SystemClockSetter;
class TimeClockStation;
}  // namespace horvik

namespace horvik::ui {

class DesktopTickActions;
class MainWindow;
class ProgressWindow;
class QtInteraction;
class QtSoundPlayer;
class StartupWindow;
class X11IdleSource;

inline constexpr const char* kNotAvailableSuffix = " is not available in this version.";

struct DesktopOptions {
    // The parameters after the program's own name.
    QStringList arguments;
    QString programFolder;
    HostEnvironment env;
    // Where the one-program-per-computer lock lives; empty for the computer's shared folder.
    QString lockFolder;
    // A clock standing at this local time (scripted runs and tests); the database's time follows it.
    std::optional<QDateTime> fixedLocalNow;
    // The once-a-second timer; tests call Tick() themselves.
    bool startTimer = true;
    // The badge scanner's line; unset: the machine's serial port.
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort;
};

// The desktop program: the start-up sequence from the single-instance rule and the command line to the
// logged-in time clock, the commands of the main window, the clock tick's timer and the program end.
// Everything it runs lives in the logic rooms; this class only puts them together with the windows.
class DesktopProgram final : public QObject {
    Q_OBJECT

public:
    explicit DesktopProgram(DesktopOptions options);
    ~DesktopProgram() override;
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // Runs start-up. True: the time clock is on screen and the event loop should run. False: the
    // program ends now with ExitCode() (another instance runs, the BACKUP parameter, a failed start).
    bool Start();
    [[nodiscard]] int ExitCode() const { return m_exitCode; }

    // One clock tick, as the timer raises it once a second.
    void Tick();
    // A command of the catalogue by name, as a menu entry, button or shortcut runs it.
    void RunCommand(const QString& name);
    // Runs work of a command, showing its error instead of letting it reach the event loop.
    void Guarded(const std::function<void()>& work);
    // The close rules of the main window or the tiny toolbar; true when the program is ending.
    bool RequestClose(CloseOrigin origin);
    [[nodiscard]] bool IsEnding() const { return m_ending; }

    [[nodiscard]] MainWindow* Window() const { return m_window.get(); }
    [[nodiscard]] TimeClockStation* Station() const { return m_station.get(); }
    [[nodiscard]] Session* TheSession() const { return m_session.get(); }
    [[nodiscard]] const ClockTick* TheTick() const { return m_tick.get(); }
    [[nodiscard]] ReadyCounter& Ready() { return m_ready; }
    [[nodiscard]] const StartupPlan& Plan() const { return m_plan; }
    [[nodiscard]] StartupWindow* Startup() const { return m_startup.get(); }
    [[nodiscard]] QtInteraction& TheInteraction() const { return *m_interaction; }
    [[nodiscard]] Progress& TheProgress() const { return *m_progress; }
    // The fingerprint window; null without a reader configured.
    [[nodiscard]] TfpFrm* Fingerprint() const { return m_finger.get(); }
    // The workstation settings in effect (the main window and the clock tick read them).
    [[nodiscard]] const WorkstationSettings& Workstation() const { return m_settings; }
    // The badge scanner; null until the clock has started.
    [[nodiscard]] BadgeScanner* Scanner() const { return m_scanner.get(); }
    // After the settings screen's OK: the settings read back take effect, the fingerprint window is made
    // once a reader is set, the commands are enabled anew and the clocked-in list is read again.
    void ApplyWorkstationSettings(const WorkstationSettings& saved);

    // The office commands live in files of their own (DesktopCommands.h): each group adds its runs here
    // once the window is built. A run is called only while the time clock is up and the profile holds
    // the command.
    void AddCommand(const QString& name, std::function<void()> run);
    // Re-reads the clocked-in list after a command changed time records.
    void ReloadClockedIn() { ReloadList(); }

Q_SIGNALS:
    // The program has ended: the view state is written; the event loop may stop.
    void ended();

private:
    class Closing;

    [[nodiscard]] bool OpenDatabase();
    void ReadStartupData();
    // The log-in of start-up, the command-line actions; false when the program ends after them.
    [[nodiscard]] bool FinishStartup();
    // The R parameter's DataTel export; true when the file was written.
    [[nodiscard]] bool RunDataTelParameter();
    void BuildWindow();
    void CreateSession();
    void StartClock();
    // Opens the badge scanner of the workstation settings; a port that fails is off for the run.
    void OpenScanner();
    // Creates the fingerprint window on the workstation's reader when one is configured.
    void OpenFingerprintReader();
    // The identification of a punch or log-in through the fingerprint window; true when it identified.
    bool IdentifyByFinger(IdentifyDialogModel& identify);
    void LogIn(const QString& link);
    void AfterLogIn();
    void ReloadList();
    // The user's text, and the connection's with the count of punches waiting to be sent.
    void ShowStatusBar();
    [[nodiscard]] QString SelectedEmployee() const;
    void Punch(const QString& command, const QString& employee);
    void Dispatch(const QString& name);
    void ShowNotAvailable(const QString& name);
    // The Database Location dialog of a running program: a new location takes effect at the next start.
    void ChangeLocation();
    void End();
    void ShowStartup(const char* activity);

    DesktopOptions m_options;
    ReadyCounter m_ready;
    StartupPlan m_plan;
    bool m_ending = false;
    int m_exitCode = 0;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<StartupWindow> m_startup;
    std::unique_ptr<QtInteraction> m_interaction;
    // The progress window (owned by the main window), or for a run that ends by itself no window at all.
    Progress* m_progress = nullptr;
    NoProgress m_noProgress;
    std::unique_ptr<Session> m_session;
    WorkstationSettings m_settings;
    std::unique_ptr<QtSoundPlayer> m_sound;
    QtProcessLauncher m_launcher;
    NoTaskbar m_taskbar;
    std::unique_ptr<TimeClockStation> m_station;
    std::unique_ptr<AutomaticTasks> m_tasks;
    ClockedInListWidget* m_list = nullptr;
    bool m_newSample = false;
    bool m_sampleRefreshed = false;
    std::unique_ptr<X11IdleSource> m_idle;
    std::unique_ptr<SerialPort> m_serial;
    std::unique_ptr<BadgeScanner> m_scanner;
    std::unique_ptr<FprintReader> m_reader;
    std::unique_ptr<QtRepeatingTimer> m_candidateTimer;
    std::unique_ptr<TfpFrm> m_finger;
    // The identification the fingerprint window answers while it is on screen.
    IdentifyDialogModel* m_fingerIdentify = nullptr;
    std::unique_ptr<DeviceTickInput> m_input;
    std::map<QString, std::function<void()>> m_commands;
    std::unique_ptr<SystemClockSetter> m_clockSetter;
    std::unique_ptr<DesktopTickActions> m_actions;
    std::unique_ptr<ClockTick> m_tick;
    QTimer m_timer;
};

}  // namespace horvik::ui
