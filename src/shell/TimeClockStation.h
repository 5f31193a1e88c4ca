#pragma once

#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/Passwords.h"
#include "access/ProcessLauncher.h"
#include "maintenance/DemoData.h"
#include "shell/Session.h"
#include "shell/WorkstationSettings.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/OfflinePunching.h"
#include "timeclock/Punch.h"

#include <QString>

#include <functional>
#include <memory>

namespace horvik {

class PunchDialogModel;

// Starts nothing: for runs that borrow a user's rights without being that user's workstation.
class NoProcessLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString&, const QStringList&) override { return false; }
};

// The outside world of a time clock: the person, the programs it starts, the sound and the screens that
// show the identification and the punch dialog. Unset callbacks take the interaction's dialogs.
struct StationPorts {
    Interaction& interaction;
    // Starts the punch event scripts ("clockin", "clockout" ...).
    ProcessLauncher& punchLauncher;
    // Starts the "login" and "logout" scripts; a run that only borrows a user's rights passes one
    // that starts nothing.
    ProcessLauncher& logInLauncher;
    Taskbar& taskbar;
    SoundPlayer& sound;
    QString programFolder;
    std::function<IdentifyResult(IdentifyPurpose, const QString& preselect)> identify{};
    std::function<bool(PunchDialogModel&)> showDialog{};
    // Whether this program holds the only connection to the database; unset asks the engine.
    std::function<bool()> exclusiveTest{};
    // Unread internal mail of an employee, for the new-mail question after a punch; unset counts the Mail
    // table. A program without a mail screen answers 0, so the question is never asked.
    std::function<int(const QString& employee)> unreadMail{};
    // A time clock that keeps punching into the workstation's queue while the database is away (with
    // the workstation setting OfflinePunch); a run of one command has no copies to punch from.
    bool queuePunches = false;
};

// One workstation's time clock put together from an open session: who is logged in and what the
// profile allows, identification and the rights check, the punches on the in-memory copies, the
// clocked-in list, and the demo data build wired to all of them. The desktop program and the headless
// tool build the same station, so a punch runs through the same code in both.
class TimeClockStation {
public:
    // settings: this workstation's settings as read at start-up (ReadWorkstationSettings).
    TimeClockStation(Session& session, const WorkstationSettings& settings, StationPorts ports);
    ~TimeClockStation();
    TimeClockStation(const TimeClockStation&) = delete;
    TimeClockStation& operator=(const TimeClockStation&) = delete;

    [[nodiscard]] Session& TheSession() const { return m_session; }
    [[nodiscard]] const WorkstationSettings& Settings() const { return m_settings; }
    // The settings saved on the settings screen: the list and the commands follow them from now on, the
    // department grant at the next log-in.
    void ApplySettings(const WorkstationSettings& settings);
    [[nodiscard]] CurrentUser& User() { return *m_user; }
    [[nodiscard]] const CurrentUser& User() const { return *m_user; }
    [[nodiscard]] AccessControl& Access() { return *m_access; }
    [[nodiscard]] PunchContext& Punches() { return *m_punches; }
    // The context of the next punch: the queue's while the database is away or punches wait to be sent.
    [[nodiscard]] PunchContext& PunchesNow() { return m_offline ? m_offline->ForPunch() : *m_punches; }
    // The queue and its sending; null when this station does not queue punches.
    [[nodiscard]] OfflinePunching* Offline() { return m_offline.get(); }
    // The workstation's queue file: in its own base folder, never in a data folder another one shares.
    [[nodiscard]] static QString QueuePath(Session& session);
    [[nodiscard]] const PunchFilter& Filter() const { return m_filter; }
    [[nodiscard]] const PasswordSettings& Passwords() const { return m_passwords; }
    [[nodiscard]] ClockedInList& List() { return *m_list; }
    // The sample database: local access to a folder whose path holds "Sample".
    [[nodiscard]] bool IsSampleDatabase() const;

    // Who looks at the clocked-in list: this workstation and the current user.
    [[nodiscard]] ClockedInViewer Viewer() const;
    // Fills the clocked-in list from the copy of In at the database's "now".
    void FillList();
    // The "now" of the clocked-in list: the database's, or the workstation's while the database is away.
    [[nodiscard]] DateTime ListTime();

    // The employee with this ID, case ignored.
    [[nodiscard]] std::optional<Record> EmployeeWithId(const QString& id) const;

    // The demo data build with the time clock's pay rates, configuration, log-in and passwords.
    [[nodiscard]] DemoHooks MakeDemoHooks();
    [[nodiscard]] std::unique_ptr<DemoData> MakeDemoData(Progress& progress);

private:
    [[nodiscard]] AccessWorkstation Workstation() const;

    Session& m_session;
    WorkstationSettings m_settings;
    StationPorts m_ports;
    PasswordSettings m_passwords;
    std::unique_ptr<CurrentUser> m_user;
    std::unique_ptr<AccessControl> m_access;
    std::unique_ptr<EventScripts> m_scripts;
    std::unique_ptr<PunchContext> m_punches;
    PunchFilter m_filter;
    std::unique_ptr<ClockedInList> m_list;
    std::unique_ptr<OfflinePunching> m_offline;
};

}  // namespace horvik
