/*
 * Puts one workstation's time clock together from an open session and keeps its parts wired to
 * each other. The constructor builds the user first, then the access control that checks that
 * user's rights, then the punch context that draws on both, and last the list and the optional
 * offline queue. The parts reach each other through callbacks that hold references, so the station
 * must outlive whatever it hands out. Once the queue reports the database as away, the list's time
 * comes from the workstation's clock and the access control is given the employee copy in memory.
 */
#include "shell/TimeClockStation.h"

#include "access/Lookups.h"
#include "maintenance/Backup.h"
#include "maintenance/NewDatabase.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/CopySources.h"

namespace horvik {

// ports is moved into m_ports here, so the body reads m_ports throughout; the parameter is no
// longer usable.
TimeClockStation::TimeClockStation(Session& session, const WorkstationSettings& settings, StationPorts ports)
    : m_session(session), m_settings(settings), m_ports(std::move(ports)),
      m_passwords(ReadPasswordSettings(session.Store())) {
    DataModule& data = session.Data();
    const Record& location = session.Location().Configuration();

    // Workstation() may be called this early because it reads only the session, m_settings and
    // m_ports at once. Its employeesAway callback looks at m_offline when it is called, so it also
    // sees the queue that is created further down.
    m_user = std::make_unique<CurrentUser>(data, Workstation(), m_ports.logInLauncher, m_ports.taskbar);
    m_user->SetProfiles(session.Profiles());
    m_user->LoadLoggedOutRights();
    m_access = std::make_unique<AccessControl>(*m_user, location, m_passwords, m_ports.interaction);

    m_scripts = std::make_unique<EventScripts>(m_ports.programFolder, m_ports.punchLauncher);
    // CachePorts supplies the ports that read the memory copies; the lines below add the user,
    // sound, script and dialog ports before the whole set is moved into the punch context.
    PunchPorts punchPorts = CachePorts(session.Copies());
    // The callbacks refer to the CurrentUser object itself. It stays valid for them because m_user
    // is declared before m_punches and is therefore destroyed after it.
    CurrentUser& user = *m_user;
    punchPorts.hasRight = [&user](const QString& right) { return user.IsGranted(right); };
    punchPorts.currentUser = [&user] { return user.Link(); };
    punchPorts.visibleDepartments = [&user] { return user.DepartmentLinks(); };
    punchPorts.sound = &m_ports.sound;
    punchPorts.scripts = m_scripts.get();
    if (m_ports.identify) {
        punchPorts.identify = m_ports.identify;
    } else {
        AccessControl& access = *m_access;
        punchPorts.identify = [&access](IdentifyPurpose purpose, const QString& preselect) {
            return access.IdentifyEmployee(purpose, preselect);
        };
    }
    punchPorts.showDialog = m_ports.showDialog;
    if (m_ports.unreadMail) punchPorts.unreadMail = m_ports.unreadMail;
    m_punches = std::make_unique<PunchContext>(data, location, m_ports.interaction, std::move(punchPorts));
    m_punches->alwaysIn = settings.alwaysIn;
    m_filter = MakePunchFilter(*m_punches);
    // The access control and the punches need each other: identification goes through the access
    // control, and its filter is made from the punch context. The filter can therefore be set only
    // now, after both exist.
    m_access->punchFilter = m_filter;

    m_list = std::make_unique<ClockedInList>(data, location, CopyClockedInSources(session.Copies()));
    // Both the program and the workstation setting must ask for the queue; otherwise m_offline
    // stays null and PunchesNow() returns the plain context.
    if (m_ports.queuePunches && settings.offlinePunch) {
        try {
            m_offline = std::make_unique<OfflinePunching>(*m_punches, session.Copies(), session.TheClock(),
                                                          QueuePath(session));
            m_offline->ReloadClockedIn();
        } catch (const HorvikError& e) {
            // Without its queue the time clock punches as it always did.
            m_ports.interaction.ShowTimedMessage({e.Text(), MessageKind::Warning, kInformationSeconds, false});
        }
    }
}

QString TimeClockStation::QueuePath(Session& session) {
    return session.TheFolders().Base() + QString::fromLatin1(kPunchQueueFileName);
}

TimeClockStation::~TimeClockStation() = default;

void TimeClockStation::ApplySettings(const WorkstationSettings& settings) {
    // Must come before SetWorkstation, because Workstation() builds its answer from m_settings.
    m_settings = settings;
    m_user->SetWorkstation(Workstation());
}

AccessWorkstation TimeClockStation::Workstation() const {
    AccessWorkstation ws;
    ws.ignoreDepartments = m_settings.ignoreDept;
    ws.defaultDepartment = m_settings.defDept;
    ws.fingerprintReader = m_settings.useFP;
    ws.sampleDatabase = IsSampleDatabase();
    Session& session = m_session;
    // Evaluated anew at each call, and IsOpen() is tested first so that a closed session's data is
    // not asked.
    ws.demoDataAllowed = [&session] { return session.IsOpen() && IsDemoDataAllowed(session.Data()); };
    ws.programFolder = m_ports.programFolder;
    ws.serverAccess = !m_session.IsLocal();
    ws.dataFolder = m_session.DataFolder();
    ws.employeesAway = [this]() -> const MemTable* {
        return m_offline && m_offline->WasAway() ? &m_session.Copies().PerMem() : nullptr;
    };
    return ws;
}

bool TimeClockStation::IsSampleDatabase() const {
    return m_session.IsLocal() && IsSampleFolder(m_session.DataFolder());
}

// The departments are taken as they are now, while hasRight asks the user at each call. FillList
// therefore builds a new viewer for each fill, so that a change of user shows in the list.
ClockedInViewer TimeClockStation::Viewer() const {
    ClockedInViewer viewer;
    viewer.restrictIn = m_settings.restrictIn;
    viewer.clockinLink = m_settings.clockinLink;
    viewer.alwaysIn = m_settings.alwaysIn;
    viewer.visibleDepartments = m_user->DepartmentLinks();
    const CurrentUser& user = *m_user;
    viewer.hasRight = [&user](const QString& right) { return user.IsGranted(right); };
    return viewer;
}

void TimeClockStation::FillList() { m_list->Fill(Viewer(), ListTime()); }

DateTime TimeClockStation::ListTime() {
    if (m_offline && m_offline->WasAway()) return m_session.TheClock().NowLocal();
    return m_session.Db().CurrentTime();
}

// Searches the employees read through the session's data, not the memory copy, and returns the
// first match: "ab12" finds "AB12". An empty id matches an employee whose ID text is empty.
std::optional<Record> TimeClockStation::EmployeeWithId(const QString& id) const {
    for (Record& e : AllEmployees(m_session.Data())) {
        if (e.Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) return std::move(e);
    }
    return std::nullopt;
}

DemoHooks TimeClockStation::MakeDemoHooks() {
    DemoHooks hooks;
    hooks.passwords = m_passwords;
    // Copied, so the pay rate hook does not refer back to the punch context. The session and the
    // user are held by reference, so the hooks must not outlive them.
    const RecordByLink accounts = m_punches->Ports().account;
    hooks.setPayRates = [accounts](Record& times, const Record& employee) { SetPayRates(times, employee, accounts); };
    Session& session = m_session;
    hooks.applyConfiguration = [&session] { session.ApplyConfiguration(); };
    CurrentUser& user = *m_user;
    hooks.logIn = [&user](const QString& link) { user.LogIn(link); };
    hooks.exclusiveTest = m_ports.exclusiveTest;
    hooks.backUp = [&session](Progress& progress) {
        (void)BackupEngine(session.Db(), session.TheFolders().Backup(), progress).Run();
    };
    return hooks;
}

std::unique_ptr<DemoData> TimeClockStation::MakeDemoData(Progress& progress) {
    return std::make_unique<DemoData>(m_session.Data(), m_session.Location(), m_session.Copies(), m_ports.interaction,
                                      progress, MakeDemoHooks());
}

}  // namespace horvik
