/*
 * Builds the desktop time clock, starts it, runs it and ends it. Start goes through fixed stages:
 * session, single-instance check, window, database, station and tasks, log-in, and last the
 * one-second tick. It answers false when the run ends before the screen, with the result in
 * m_exitCode. From then on, commands arrive through RunCommand and Dispatch, and the timer through
 * Tick. They share the station, the settings and the window, and m_ending stops them once End has
 * begun. Many callbacks hold this object, which is why the destructor takes things down in a set
 * order.
 */
#include "ui/desktop/DesktopProgram.h"

#include "access/IdentifyDialog.h"
#include "access/devices/FingerprintWindow.h"
#include "access/devices/FprintReader.h"
#include "access/devices/QtSerialPort.h"
#include "access/Administrator.h"
#include "core/CommandCatalogue.h"
#include "core/HorvikError.h"
#include "core/Version.h"
#include "interchange/payroll/DataTelExport.h"
#include "maintenance/Backup.h"
#include "maintenance/DemoData.h"
#include "maintenance/NewDatabase.h"
#include "maintenance/SetupWizard.h"
#include "shell/DatabaseLocation.h"
#include "shell/DatabaseLocationDialog.h"
#include "shell/PayrollSetup.h"
#include "shell/ServerDiscovery.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "store/schema/PerTable.h"
#include "timeclock/AutomaticTasks.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopTick.h"
#include "ui/dialogs/ProgressWindow.h"
#include "ui/desktop/StartupWindow.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/platform/QtSoundPlayer.h"
#include "ui/platform/X11IdleSource.h"
#include "ui/punch/ClockedInItemModel.h"
#include "ui/punch/ClockedInListWidget.h"
#include "ui/punch/PunchDialogWindow.h"
#include "ui/windows/MainWindow.h"

#include <QAction>
#include <QApplication>

#include <map>
#include <set>

namespace horvik::ui {

namespace {

// Built at the first call and shared afterwards. Dispatch tests a name against this map before
// Punch looks it up with at(), which throws for a name that is not there.
const std::map<QString, PunchAction>& PunchCommands() {
    static const std::map<QString, PunchAction> commands = {{QStringLiteral("cmClockIn"), PunchAction::ClockIn},
                                                            {QStringLiteral("cmClockOut"), PunchAction::ClockOut},
                                                            {QStringLiteral("cmChangeJobs"), PunchAction::Switch},
                                                            {QStringLiteral("cmPause"), PunchAction::Pause},
                                                            {QStringLiteral("cmResume"), PunchAction::Resume}};
    return commands;
}

// A caption as a sentence: the access-key marks go, a doubled one stays as one "&".
QString PlainCaption(const char* caption) {
    QString text = QString::fromLatin1(caption);
    // The doubled mark is parked as a control character, or the removal of single marks would take
    // it too. "Save && E&xit" first keeps its pair as that character, then loses the mark before
    // the x, and ends as "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

}  // namespace

// Closing the program as the close rules reach it.
class DesktopProgram::Closing final : public ClosingActions {
public:
    explicit Closing(DesktopProgram& program) : m_program(program) {}

    // RequestClose makes this object only after it has found a station, so the station is not
    // tested here.
    [[nodiscard]] bool HasRight(const QString& right) const override {
        return m_program.m_station->User().IsGranted(right);
    }
    void IdleClockOut() override {
        // The tasks are built later than the station, so a close that falls between the two, such
        // as during the setup wizard, finds none and clocks nobody out.
        if (m_program.m_tasks) (void)m_program.m_tasks->IdleClockOut();
    }
    void SaveStayOnTop() override { m_program.m_window->SaveStayOnTop(); }
    void SaveViewState() override { m_program.m_window->SaveViewState(); }
    void SaveMainWindowPlacement() override { m_program.m_window->SavePlacement(); }

private:
    DesktopProgram& m_program;
};

DesktopProgram::DesktopProgram(DesktopOptions options) : m_options(std::move(options)) {
    // There is no window yet, hence the null parent; BuildWindow sets the real one. The timer is
    // only prepared here and starts in StartClock.
    m_interaction = std::make_unique<QtInteraction>(m_ready, nullptr);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DesktopProgram::Tick);
}

DesktopProgram::~DesktopProgram() {
    // No tick may come while the parts it uses are being taken down.
    m_timer.stop();
    if (m_session && m_session->IsOpen()) {
        // Both callbacks hold this program and lead to its list and its tasks, so they are removed
        // before those parts go.
        m_session->Copies().clockedInListLoaded = nullptr;
        m_session->Copies().claimAutoWorkstation = nullptr;
    }
    // The windows go before the logic they show.
    m_window.reset();
    m_startup.reset();
}

void DesktopProgram::ShowStartup(const char* activity) {
    // Nobody watches a run that ends by itself.
    if (m_startup && !m_interaction->IsUnattended()) m_startup->ShowStartup(QString::fromLatin1(activity));
}

bool DesktopProgram::Start() {
    const QStringList& arguments = m_options.arguments;
    // The folders and the program log come first: a run that ends by itself writes its messages there,
    // the complaints about its own command line included.
    CreateSession();
    if (EndsByItself(arguments)) m_interaction->RunUnattended(m_session->Log());
    if (HasRebuildParameter(arguments)) {
        m_interaction->ShowInformation(QStringLiteral("The table repair utility") +
                                       QString::fromLatin1(kNotAvailableSuffix));
        m_exitCode = 1;
        return false;
    }
    // Kept as a member so that it lives as long as the program and not just through the check
    // below.
    m_instance = std::make_unique<SingleInstance>(m_options.lockFolder.isEmpty() ? SingleInstance::DefaultLockFolder()
                                                                                 : m_options.lockFolder);
    if (!CheckSingleInstance(*m_instance, HasNoDupCheckParameter(arguments), *m_interaction)) {
        m_exitCode = 1;
        return false;
    }

    QApplication::setApplicationName(QString::fromLatin1(kProductName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kProductName));
    m_startup = std::make_unique<StartupWindow>();
    ShowStartup(kStartingText);
    // The window comes before the database, so that messages and dialogs of the next steps have a
    // parent. Commands may be added this early because RunCommand ignores them until the station
    // exists.
    BuildWindow();
    AddOfficeCommands(*this);

    // The callback lets the parser notice that the program was ended while one of its messages was
    // open.
    m_plan = ParseCommandLine(arguments, *m_interaction, [this] { return m_ending; });
    try {
        // A false from FinishStartup has already set the exit code; a HorvikError from one of the
        // three steps is shown and gives exit code 1.
        if (!OpenDatabase()) return false;
        ReadStartupData();
        if (!FinishStartup()) return false;
    } catch (const HorvikError& e) {
        m_interaction->ShowError(e.Text());
        m_exitCode = 1;
        return false;
    }

    m_startup->hide();
    m_window->ShowAtStart();
    // From here on the tick works and the dialogs hold it back.
    m_ready.Raise();
    StartClock();
    // The log-in of start-up asks about new mail as the Log In command does, once the clock runs on screen.
    m_station->Access().OfferNewMail();
    return true;
}

// Makes the session without opening a database. Folders, log and settings can be used from here
// on, which the steps before OpenDatabase rely on.
void DesktopProgram::CreateSession() {
    SessionOptions options;
    options.programFolder = m_options.programFolder;
    options.fixedLocalNow = m_options.fixedLocalNow;
    m_session = std::make_unique<Session>(options, m_options.env);
}

// Settles where the data is and opens it. The stored location comes first, then the command line's
// change to it, then a search of the network when no server is named. It returns true or leaves
// with an exception, which Start shows.
bool DesktopProgram::OpenDatabase() {
    Folders& folders = m_session->TheFolders();
    if (m_plan.temporaryFolder) (void)folders.UseTemporaryFolder(*m_plan.temporaryFolder);

    Settings& store = m_session->Store();
    DatabaseLocation location = ReadDatabaseLocation(store, folders);
    ApplyLocationParameter(m_plan, folders, location);
    AvahiServerFinder finder;
    // The database is closed while the dialog is open, so "Find My Data" may replace its files.
    const DataCopyPorts dataCopy{m_session->Log(), m_session->TheClock(), folders.Backup()};
    if (location.accessMethod == AccessMethod::Network && location.serverName.isEmpty()) {
        const std::vector<FoundServer> servers = finder.FindServers(kServerSearchMs);
        // The first server found is taken without asking, also when several answered. With none
        // found the user has to choose, and Cancel ends the start-up through the exception.
        if (!servers.empty()) {
            location.serverName = servers.front().name;
            try {
                WriteDatabaseLocation(store, location);
            } catch (const HorvikError&) {
                // The server found serves this run; the next start searches again.
            }
        } else {
            m_startup->hide();
            if (ChooseLocation(*m_interaction, store, location, &finder, false, &dataCopy) ==
                LocationChoice::Cancelled) {
                throw HorvikError(QStringLiteral("No database location selected."));
            }
        }
    }
    // One of the two arguments stays empty: local access passes the folder without a server, other
    // access the server without a folder.
    const auto useLocation = [this](const DatabaseLocation& chosen) {
        if (chosen.accessMethod == AccessMethod::Local) {
            m_session->UseLocation(chosen.dataLocation, QString());
        } else {
            m_session->UseLocation(QString(), chosen.serverName);
        }
    };
    useLocation(location);
    // Answers whether to try again after a failure: true once a new location is in use, false when
    // the user cancelled. It refers to locals of this method, so it is good only during the
    // opening below and is removed after it.
    m_session->chooseLocation = [this, &store, &location, &finder, useLocation,
                                 &dataCopy](const HorvikError& failure) {
        m_startup->hide();
        m_interaction->ShowError(failure.Text());
        if (ChooseLocation(*m_interaction, store, location, &finder, false, &dataCopy) == LocationChoice::Cancelled) {
            return false;
        }
        useLocation(location);
        return true;
    };
    if (!m_session->IsLocal()) ShowStartup(kLocatingServerText);
    ShowStartup(kCheckingFilesText);
    // Has to be determined before the opening, because afterwards the folder holds a database and
    // no longer looks new. ReadStartupData builds the demo data at once when this is set.
    m_newSample = m_session->IsLocal() && IsSampleFolder(m_session->DataFolder()) &&
                  !FolderHoldsDatabase(m_session->DataFolder());
    m_session->OpenDatabase(*m_interaction, *m_progress);
    m_session->chooseLocation = nullptr;
    return true;
}

// Builds the running parts in the order they depend on each other: settings, sound, station, then
// the tasks, which need the station's punches. The session's callbacks are set after that, since
// one of them calls the tasks. The demo data comes last because its log-in needs the station.
void DesktopProgram::ReadStartupData() {
    ShowStartup(kReadingStartupText);
    Session& session = *m_session;
    const Record& configuration = session.Location().Configuration();
    // Assigned in place: the main window has referred to this very object since BuildWindow.
    m_settings = ReadWorkstationSettings(session.Store(), configuration);

    m_sound = std::make_unique<QtSoundPlayer>();
    StationPorts ports{*m_interaction, m_launcher, m_launcher, m_taskbar, *m_sound, m_options.programFolder};
    ports.queuePunches = true;
    ports.showDialog = [this](PunchDialogModel& dialog) { return ShowPunchDialog(dialog, m_window.get()); };
    m_station = std::make_unique<TimeClockStation>(session, m_settings, std::move(ports));

    // The sample database never shows the wizard; its locations have completed it.
    if (ShouldOfferSetupWizard(configuration, m_station->IsSampleDatabase())) {
        // The start-up window stays on top; the wizard must not open underneath it.
        m_startup->hide();
        (void)RunSetupWizard(session.Location(), session.Data().Loc(), *m_interaction);
    }

    AutomaticTaskHooks taskHooks;
    taskHooks.reloadClockedIn = [this] { ReloadList(); };
    taskHooks.reloadCaches = [this] { m_session->Copies().ReloadCaches(); };
    ConnectDesktopMail(*this, taskHooks);
    ConnectRecordScreens(*this);
    m_tasks = session.MakeAutomaticTasks(m_station->Punches(), m_settings.noAlarms, *m_interaction, *m_progress,
                                         std::move(taskHooks));
    session.Copies().claimAutoWorkstation = [this] { (void)m_tasks->ClaimAutoWorkstation(); };
    session.Copies().clockedInListLoaded = [this] { ReloadList(); };

    if (m_station->IsSampleDatabase()) {
        DemoHooks hooks = m_station->MakeDemoHooks();
        // A log-in by the demo data goes through LogIn of this class, so the enabled commands, the
        // status line and the list follow the new user.
        hooks.logIn = [this](const QString& link) { LogIn(link); };
        DemoData demo(session.Data(), session.Location(), session.Copies(), *m_interaction, *m_progress,
                      std::move(hooks));
        // A sample folder without a database gets the demo data at once; an existing one only when it is old.
        if (m_newSample) {
            // Both branches record whether the sample data is new in this run; FinishStartup uses
            // that to choose who is logged in.
            m_sampleRefreshed = demo.BuildDemoData() == DemoBuild::Built;
        } else {
            m_sampleRefreshed =
                RefreshOldSampleData(demo, session.Data().Times(), session.Db().CurrentTime(), true);
        }
    }
}

// Logs in, then carries out a job given on the command line. True goes on to the screen; a job
// returns false with exit code 0 when it was done and 1 when not. The export is tested first, so
// if both jobs are set the backup does not run.
bool DesktopProgram::FinishStartup() {
    Session& session = *m_session;
    StartupLoginInputs inputs;
    inputs.fingerprintReader = m_settings.useFP;
    if (m_plan.login) {
        inputs.commandLineId = m_plan.login->employeeId;
        inputs.commandLinePassword = m_plan.login->password;
    }
    inputs.sampleJustRefreshed = m_sampleRefreshed;
    inputs.workstationLoginLink = m_settings.loginLink;
    if (m_settings.useFP > 0) {
        // The administrator counts as enrolled with a print this reader loads.
        if (!m_reader) m_reader = std::make_unique<FprintReader>();
        // Without a connected reader the pointer is null and is passed on as such. The reader
        // object stays in m_reader, where OpenFingerprintReader finds it again.
        const FingerprintReader* reader = m_reader->ReaderCount() > 0 ? m_reader.get() : nullptr;
        inputs.enrolled = [reader](const QByteArray& print) { return IsEnrolledOn(reader, print); };
    }
    const StartupLogin login =
        ChooseStartupLogin(session.Data(), session.Administrator(), inputs, m_station->Passwords());
    // The messages do not stop the start-up: the log-in below follows with the link chosen, even
    // an empty one.
    for (const QString& message : login.messages) m_interaction->ShowError(message);

    // Fresh sample data starts with its administrator, unless the command line chose someone.
    LogIn(login.link.isEmpty() && m_sampleRefreshed ? QString::fromLatin1(kDemoEmployeeLink) : login.link);

    if (m_plan.dataTel) {
        m_exitCode = RunDataTelParameter() ? 0 : 1;
        return false;
    }
    if (m_plan.backup) {
        const bool done = RunCommandLineBackup(
            {session.Db(), session.Location(), session.TheFolders().Backup(), *m_interaction, *m_progress});
        m_exitCode = done ? 0 : 1;
        return false;
    }
    // Only a run that goes on to the screen gets here; both jobs have returned before.
    m_station->User().MarkStartupComplete();
    return true;
}

// Call this only when the plan holds a DataTel run, as it is read without a test. A missing right
// and a failed export both return false, so either way the exit code is 1.
bool DesktopProgram::RunDataTelParameter() {
    // The export is the DataTel command's run, so it needs the command's right like its menu entry.
    if (!m_station->Access().CheckRight(QStringLiteral("CMEXPORTDATATEL"))) return false;
    const DataTelParameter& run = *m_plan.dataTel;
    return RunUnattendedDataTel(PayrollContextOf(*m_session, *m_interaction, *m_progress), run.payCycle,
                                run.endDate.Date(), run.file);
}

void DesktopProgram::BuildWindow() {
    // The window keeps the workstation settings by reference; they are read once the database is open.
    m_window = std::make_unique<MainWindow>(m_session->Store(), m_settings);
    m_window->setObjectName(QStringLiteral("MainWindow"));
    m_interaction->SetParentWindow(m_window.get());
    // An unattended run reports its progress to an object that shows no window. Otherwise the
    // ProgressWindow is a child of the main window, which frees it; m_progress only points to it.
    if (m_interaction->IsUnattended()) {
        m_progress = &m_noProgress;
    } else {
        m_progress = new ProgressWindow(m_window.get());
    }
    // These handlers can be called before the station exists. RunCommand then drops the command,
    // while RequestClose ends the program at once.
    m_window->SetCommandHandler([this](const QString& name) { RunCommand(name); });
    m_window->SetCloseHandler([this](CloseOrigin origin) { return RequestClose(origin); });
}

// Builds the tick from the bottom up: idle source and devices, the input over the devices, the
// actions, and then the ClockTick that works with them. They are members because the tick goes on
// using them after this method returns.
void DesktopProgram::StartClock() {
    m_idle = std::make_unique<X11IdleSource>();
    OpenScanner();
    if (!m_finger) OpenFingerprintReader();
    // OpenScanner leaves a scanner object behind in any case, so what counts is whether its port
    // is open; a closed one is passed as null.
    m_input = std::make_unique<DeviceTickInput>(m_scanner->IsOpen() ? m_scanner.get() : nullptr, m_finger.get());
    m_clockSetter = std::make_unique<SystemClockSetter>();
    TickView view;
    view.showDateTime = [this](const QString& date, const QString& time) { m_window->ShowDateTime(date, time); };
    view.showTrayHint = [this](const QString& hint, int picture) { m_window->ShowTrayHint(hint, picture); };
    view.logOut = [this] { LogIn(QString()); };
    view.endProgram = [this] { End(); };
    view.runAutomaticTasks = [this] { (void)m_tasks->RunAutomaticTasks(); };
    view.idleClockOut = [this] { (void)m_tasks->IdleClockOut(); };
    view.forgetEndedAlarms = [this] { m_tasks->ForgetEndedAlarms(); };
    view.logIn = [this](const QString& employee) { LogIn(employee); };
    // Sending the queue can change both the number of waiting punches in the status line and the
    // rows of the list, so both are refreshed.
    view.queueSent = [this](const std::vector<ReplayOutcome>&, int) {
        ShowStatusBar();
        ReloadList();
    };
    m_actions = std::make_unique<DesktopTickActions>(*m_station, m_clockSetter.get(), std::move(view));
    ClockTickPorts ports{m_session->TheClock(), *m_interaction, *m_idle, *m_input, *m_actions, m_settings,
                         &m_session->Log(), m_session->Db().Formats()};
    m_tick = std::make_unique<ClockTick>(std::move(ports));
    // The labels show the time at once, not a second later.
    const QDateTime local = m_session->TheClock().NowUtc().toLocalTime();
    const DisplayFormats& formats = m_session->Db().Formats();
    m_window->ShowDateTime(formats.Locale().toString(local.date(), QLocale::LongFormat),
                           formats.LongTime(DateTime::FromLocal(local)));
    // With startTimer off everything is built but at rest, and no tick comes from the timer.
    if (m_options.startTimer) m_timer.start();
}

// The port comes from the options if they supply a maker, otherwise it is the Qt one. The scanner
// keeps working on that port, so m_serial has to stay alive beside it.
void DesktopProgram::OpenScanner() {
    if (m_options.makeSerialPort) {
        m_serial = m_options.makeSerialPort();
    } else {
        m_serial = std::make_unique<QtSerialPort>();
    }
    m_scanner = std::make_unique<BadgeScanner>(*m_serial);
    const QString device = ScannerDevice(m_settings.scanPort, m_settings.scanDevice);
    if (device.isEmpty()) return;
    // A port that does not open leaves the workstation without a scanner for this run, silently.
    if (!m_scanner->Open(device)) {
        // Only the settings in memory are cleared and nothing is written to the store here, so the
        // saved choice of port is not changed by a failed attempt.
        m_settings.scanPort = 0;
        m_settings.scanDevice.clear();
    }
}

// Takes over settings saved while the program runs. They are copied into m_settings, not put in
// its place, so references to it stay good. The reader comes before the station and the input, so
// that the input is handed the window just made.
void DesktopProgram::ApplyWorkstationSettings(const WorkstationSettings& saved) {
    m_settings = saved;
    if (m_settings.useFP > 0 && !m_finger) OpenFingerprintReader();
    m_station->ApplySettings(m_settings);
    // The scanner set-up may have opened or closed the port; the tick reads whatever is open now.
    if (m_input) {
        // Before StartClock there is no input to update; StartClock then picks up the devices as
        // it finds them.
        m_input->SetScanner(m_scanner && m_scanner->IsOpen() ? m_scanner.get() : nullptr);
        m_input->SetFinger(m_finger.get());
    }
    // Nobody logs in here; the call is made for its refresh of commands, status line and list.
    AfterLogIn();
}

// Both callers test m_finger first. A second call would replace the window and add one more dialog
// runner to the interaction.
void DesktopProgram::OpenFingerprintReader() {
    if (m_settings.useFP <= 0) return;
    if (!m_reader) m_reader = std::make_unique<FprintReader>();
    FingerprintPorts ports{m_session->Data(), m_session->Copies().PerMem(), *m_interaction,
                           m_session->Location().Configuration()};
    ports.family = m_settings.useFP;
    ports.allowPwd = m_settings.allowPwd;
    // Without a reader the window still serves password entry.
    ports.reader = m_reader->ReaderCount() > 0 ? m_reader.get() : nullptr;
    ports.playSound = [this](const QString& file) { m_station->Punches().PlaySound(file); };
    ports.checkPassword = [this](const QString& link, const QString& password) {
        // A password can be checked only while IdentifyByFinger has an identification in hand; at
        // other times the answer is the invalid-password message. During one, the entry goes
        // through that identification's own model, so its rules decide, and the messages of Accept
        // are returned.
        if (m_fingerIdentify == nullptr) return QStringList{QString::fromLatin1(kInvalidPassword)};
        m_fingerIdentify->RequirePassword();
        (void)m_fingerIdentify->Select(link);
        m_fingerIdentify->SetPassword(password);
        return m_fingerIdentify->Accept();
    };
    // Held as a member because the fingerprint window is given only a pointer to it.
    m_candidateTimer = std::make_unique<QtRepeatingTimer>();
    ports.candidateTimer = m_candidateTimer.get();
    m_finger = std::make_unique<TfpFrm>(std::move(ports));
    // Who punches or logs in is told by a finger wherever the identification would ask.
    m_interaction->AddDialogRunner([this](DialogModel& dialog, QWidget*) -> std::optional<bool> {
        auto* identify = dynamic_cast<IdentifyDialogModel*>(&dialog);
        // No value leaves the dialog to its usual handling: it is not an identification, it does
        // not use fingerprints, or there is no fingerprint window.
        if (identify == nullptr || !identify->UsesFingerprint() || !m_finger) return std::nullopt;
        return IdentifyByFinger(*identify);
    });
}

// Runs the fingerprint window in place of the identification dialog. The result is true only if
// the window was accepted, it named somebody, and the identification takes that employee.
bool DesktopProgram::IdentifyByFinger(IdentifyDialogModel& identify) {
    std::set<QString> offered;
    for (const Record& e : identify.Employees()) offered.insert(e.Text(Per::Link));
    // The filter gets its own copy of the links, so it stays valid after this method returns. It
    // lets through only employees whom the replaced dialog would have offered.
    m_finger->SetFilter([offered](const Record& e) { return offered.count(e.Text(Per::Link)) > 0; });
    m_finger->SetPasswordBox(m_settings.allowPwd);
    m_finger->SetMode(FingerMode::Verify);
    m_finger->Show();
    // Set only while the dialog runs, so that the password check can reach this identification. It
    // must be cleared afterwards, because the object belongs to the caller.
    m_fingerIdentify = &identify;
    const bool ok = m_interaction->RunDialog(*m_finger);
    m_fingerIdentify = nullptr;
    // Copied before the next two calls, so the result does not depend on what they do to the
    // window.
    const QString link = m_finger->IdentifiedLink();
    (void)m_finger->TakeIdentifiedLink();
    m_finger->Close();
    return ok && !link.isEmpty() && identify.Select(link);
}

// Does nothing before the clock is built, nor for a timer event that still arrives after End.
void DesktopProgram::Tick() {
    if (m_tick && !m_ending) m_tick->Tick();
}

// An empty link logs the current user out. What is on screen is refreshed in both cases.
void DesktopProgram::LogIn(const QString& link) {
    m_station->User().LogIn(link);
    AfterLogIn();
}

// Brings the screen in line with the current user: which commands are enabled, the status line and
// the clocked-in list. Call it after each change of user that does not go through LogIn.
void DesktopProgram::AfterLogIn() {
    const CurrentUser& user = m_station->User();
    m_window->EnableCommands([&user](const QString& name) { return user.IsCommandEnabled(name); });
    ShowStatusBar();
    ReloadList();
}

void DesktopProgram::ShowStatusBar() {
    const CurrentUser& user = m_station->User();
    QString connection = user.ConnectionText();
    if (OfflinePunching* offline = m_station->Offline()) {
        const QString waiting = OfflineStatusText(offline->WaitingCount());
        // The text about waiting punches goes in front of the connection text, four spaces apart.
        // If it is empty, the connection text stands alone.
        if (!waiting.isEmpty()) connection = waiting + QStringLiteral("    ") + connection;
    }
    m_window->ShowStatus(user.StatusText(), connection);
}

void DesktopProgram::ReloadList() {
    // A reload asked for before the station exists is dropped. The widget is made by the first
    // reload after that, because it needs the station's list; later calls only fill it again.
    if (!m_station) return;
    if (m_list == nullptr) {
        m_list = new ClockedInListWidget(m_station->List(), m_window.get());
        m_list->setObjectName(QStringLiteral("ClockedInList"));
        if (OfflinePunching* offline = m_station->Offline()) {
            m_list->ItemModel().isQueued = [offline](const QString& employee) { return offline->IsQueued(employee); };
        }
        // An activated row goes straight to Punch and not through RunCommand, so it needs a
        // Guarded of its own to catch errors.
        connect(m_list, &ClockedInListWidget::employeeActivated, this,
                [this](const QString& employee) { Guarded([&] { Punch(QStringLiteral("cmClockOut"), employee); }); });
        connect(m_list, &ClockedInListWidget::commandChosen, this,
                [this](const QString& command, const QString&) { RunCommand(command); });
        m_window->SetClockedInList(m_list);
    }
    m_list->Reload(m_station->Viewer(), m_station->ListTime());
}

// Empty as long as no list has been made.
QString DesktopProgram::SelectedEmployee() const {
    return m_list != nullptr ? m_list->CurrentEmployeeLink() : QString();
}

// The command must be a key of PunchCommands. Clocking in takes no employee from here; the other
// actions start with the preselected one or, if that is empty, with the row selected in the list.
// cmPause from the menu, for example, opens on the selected row. Status line and list are
// refreshed even if no punch was made.
void DesktopProgram::Punch(const QString& command, const QString& preselect) {
    PunchContext& punches = m_station->PunchesNow();
    const PunchAction action = PunchCommands().at(command);
    if (action == PunchAction::ClockIn) {
        (void)ClockIn(punches);
    } else {
        (void)RunPunchDialog(punches, QString(), action, preselect.isEmpty() ? SelectedEmployee() : preselect);
    }
    ShowStatusBar();
    ReloadList();
}

void DesktopProgram::RunCommand(const QString& name) {
    // The station is missing until the database is open, and Dispatch uses it without a test.
    if (m_ending || !m_station) return;
    Guarded([&] { Dispatch(name); });
}

void DesktopProgram::AddCommand(const QString& name, std::function<void()> run) {
    // A second registration of a name replaces the first. For a command in the catalogue the name
    // must be spelled as it is there, because Dispatch looks it up in that spelling.
    m_commands[name] = std::move(run);
}

// Shows the error and carries on, so that neither kind of exception leaves a slot into Qt's event
// loop. A HorvikError is shown with its code, another standard exception with its own text.
void DesktopProgram::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const HorvikError& e) {
        m_interaction->ShowError(e.TextWithCode());
    } catch (const std::exception& e) {
        m_interaction->ShowError(QString::fromLocal8Bit(e.what()));
    }
}

namespace {

// The view commands the main window carries out on its own before it reports them.
const std::set<QString>& WindowViewCommands() {
    // Without these names Dispatch would go on to the registered commands and, finding none there,
    // report the command as not available.
    static const std::set<QString> commands = {QStringLiteral("cmTimeClock"), QStringLiteral("cmShowToolbar"),
                                               QStringLiteral("cmShowClockedIn"), QStringLiteral("cmTrayIcon"),
                                               QStringLiteral("cmShowTinyToolbar")};
    return commands;
}

}  // namespace

// Tries the punches first, then the commands built in here, the window's own ones, the registered
// ones, and at last the notice that the command is not available. A name handled here therefore
// wins over a registration of the same name.
void DesktopProgram::Dispatch(const QString& name) {
    CurrentUser& user = m_station->User();
    const CommandInfo* command = FindCommand(name);
    // A shortcut or button of a command the profile does not hold does nothing, like its menu entry.
    if (command != nullptr && !user.IsCommandEnabled(QString::fromLatin1(command->name))) return;
    // From here on the catalogue's spelling counts, however the caller wrote the name. A name the
    // catalogue does not hold is tried as it stands.
    const QString key = command != nullptr ? QString::fromLatin1(command->name) : name;

    if (PunchCommands().count(key) != 0) {
        Punch(key, QString());
    } else if (key == QStringLiteral("Login")) {
        // The prompt does the log-in itself, so only the refresh is left; if it returns false, the
        // screen stays as it is.
        if (m_station->Access().LogInPrompt()) AfterLogIn();
    } else if (key == QStringLiteral("Logout")) {
        LogIn(QString());
    } else if (key == QStringLiteral("cmChangePassword")) {
        (void)m_station->Access().ChangePassword();
    } else if (key == QStringLiteral("cmCreateDemoData")) {
        DemoHooks hooks = m_station->MakeDemoHooks();
        hooks.logIn = [this](const QString& link) { LogIn(link); };
        DemoData demo(m_session->Data(), m_session->Location(), m_session->Copies(), *m_interaction, *m_progress,
                      std::move(hooks));
        (void)RecreateDemoData(demo, *m_interaction, IsDemoDataAllowed(m_session->Data()));
        ReloadList();
    } else if (key == QStringLiteral("cmClockEveryoneOut")) {
        (void)m_tasks->ClockEveryoneOut();
        ReloadList();
    } else if (key == QStringLiteral("fdIN")) {
        AccessControl& access = m_station->Access();
        // The rights are asked through the callback while the deletion runs, and the list is
        // reloaded only if it answers true.
        if (m_station->List().DeleteSelected([&access](const QString& right) { return access.CheckRight(right); },
                                             *m_interaction)) {
            ReloadList();
        }
    } else if (key == QStringLiteral("Refresh")) {
        m_station->List().Refresh(m_station->Viewer(), m_session->Db().CurrentTime());
        ReloadList();
    } else if (key == QStringLiteral("cmExitProgram")) {
        (void)RequestClose(CloseOrigin::MainWindow);
    } else if (key == QStringLiteral("feNetwork")) {
        ChangeLocation();
    } else if (WindowViewCommands().count(key) != 0) {
        // The window has already shown or hidden the panel itself.
    } else if (auto run = m_commands.find(key); run != m_commands.end()) {
        run->second();
    } else {
        ShowNotAvailable(key);
    }
}

void DesktopProgram::ChangeLocation() {
    DatabaseLocation location = ReadDatabaseLocation(m_session->Store(), m_session->TheFolders());
    // The dialog should start from the database in use, which a command-line parameter can have
    // made different from the stored location. The chosen location is not opened in this run: a
    // change ends the program.
    location.accessMethod = m_session->IsLocal() ? AccessMethod::Local : AccessMethod::Network;
    if (m_session->IsLocal()) location.dataLocation = m_session->DataFolder();
    AvahiServerFinder finder;
    // Without data-copy ports: the open database cannot be given up under the running time clock, so
    // "Find My Data" is offered only while start-up looks for the data.
    if (ChooseLocation(*m_interaction, m_session->Store(), location, &finder, true) == LocationChoice::Changed) End();
}

// A catalogue command is named by its caption without access keys, another one by the name it was
// called with.
void DesktopProgram::ShowNotAvailable(const QString& name) {
    const CommandInfo* command = FindCommand(name);
    const QString caption = command != nullptr ? PlainCaption(command->caption) : name;
    m_interaction->ShowInformation(caption + QString::fromLatin1(kNotAvailableSuffix));
}

// Tells the window whether it may close. A request that comes while the program is already ending
// gets a yes without a second question. Without a station there is no user or time to look after,
// so the program ends at once; otherwise CloseProgram decides.
bool DesktopProgram::RequestClose(CloseOrigin origin) {
    if (m_ending) return true;
    if (!m_station) {
        End();
        return true;
    }
    Closing closing(*this);
    bool close = false;
    try {
        close = CloseProgram(origin, m_settings, *m_interaction, closing);
    } catch (const HorvikError& e) {
        // A clock-out that failed keeps the program open, so nobody's time is left open unnoticed.
        m_interaction->ShowError(e.TextWithCode());
        return false;
    }
    if (close) End();
    return close;
}

// Takes effect once. The flag is set first, so a close request, command or tick set off by the
// steps below finds the program already ending. The window is only hidden here; the destructor
// frees it.
void DesktopProgram::End() {
    if (m_ending) return;
    m_ending = true;
    m_timer.stop();
    if (m_window) m_window->hide();
    Q_EMIT ended();
}

}  // namespace horvik::ui
