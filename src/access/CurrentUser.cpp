/*
 * Holds who is logged in and derives from that person's rights what the program shows and allows.
 * LogIn sets the link, employee and name, and TakeRights then loads the profile and works out the
 * rest in a fixed order; LogIn alone adds the closing of screens, the taskbar and the scripts. The
 * rights are a copy in memory, so the adjustments made to them here do not reach the stored
 * profile.
 */
#include "access/CurrentUser.h"

#include "access/Lookups.h"
#include "core/CommandCatalogue.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

namespace horvik {

namespace {

const QString kIgnoreDepartments = QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS");

bool Named(const char* command, const char* name) {
    return QLatin1String(command).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The script folder is read from m_workstation, since the parameter has been moved from by then.
// This relies on m_workstation being declared before m_scripts.
CurrentUser::CurrentUser(DataModule& data, AccessWorkstation workstation, ProcessLauncher& launcher, Taskbar& taskbar)
    : m_data(data),
      m_workstation(std::move(workstation)),
      m_scripts(m_workstation.programFolder, launcher),
      m_taskbar(taskbar) {}

// Only the script folder and the command states follow at once; the department settings take
// effect when the rights are next taken. Before the first TakeRights there are no command states,
// and none are made here.
void CurrentUser::SetWorkstation(const AccessWorkstation& workstation) {
    m_workstation = workstation;
    m_scripts.SetProgramFolder(workstation.programFolder);
    // A reader set or removed shows in Enroll Fingerprint at once, not at the next log-in.
    if (!m_commandStates.empty()) MakeCommandStates();
}

void CurrentUser::LoadLoggedOutRights() {
    m_link.clear();
    m_employee.reset();
    m_name = QString::fromLatin1(kNobodyName);
    TakeRights();
}

// Callers set m_link, m_employee and m_name first. The rights must be loaded before everything
// else, and the departments found before the status text that lists them.
void CurrentUser::TakeRights() {
    LoadRights(m_employee);
    m_data.Db().Context().userLink = m_link;
    FindDepartments();
    MakeStatusText();
    m_reportListVisible = IsAdminProfile();
    ApplyTableRights();
    // The workstation's grant comes after the status text, which shows what the profile itself allows.
    if (m_workstation.ignoreDepartments) SetRight(m_rights, kIgnoreDepartments, true);
    // Comes last, so that the commands are judged by the final rights, the workstation's grant
    // included.
    MakeCommandStates();
}

void CurrentUser::LoadRights(const std::optional<Record>& employee) {
    if (m_link.isEmpty()) {
        m_rights = EnsureBuiltInProfile(m_data.Sp(), BuiltInProfile::LoggedOut);
        // Nobody has no own times to be narrowed to; the stored profile keeps its value.
        SetRight(m_rights, QStringLiteral("SHOWOWNTIMES"), false);
        return;
    }
    // A link without an employee record, or an employee whose profile is gone, ends at DEFAULT,
    // which is made if it is missing too.
    std::optional<Record> profile = employee ? FindProfile(m_data, employee->Text(Per::Sec)) : std::nullopt;
    m_rights = profile ? *profile : EnsureBuiltInProfile(m_data.Sp(), BuiltInProfile::Default);
}

void CurrentUser::LogIn(const QString& link) {
    if (m_startupComplete) {
        // Screens close before anything changes, while the former user's link and rights are still
        // in place.
        for (const std::function<void()>& close : m_screenClosers) close();
    }
    if (clearMessage) clearMessage();

    // Kept for the logout script, which needs the link that is about to be overwritten.
    const QString previous = m_link;
    m_link = link;
    m_employee = m_link.isEmpty() ? std::nullopt : FindEmployee(m_data, m_link);
    if (m_link.isEmpty()) {
        m_name = QString::fromLatin1(kNobodyName);
    } else {
        // A link that finds no employee still counts as logged in, with an empty name and the
        // DEFAULT rights.
        m_name = m_employee ? m_employee->Text(Per::Name) : QString();
    }
    TakeRights();
    ApplyTaskbar();

    // Going straight from A to B runs only "login" with B; "logout" runs only when nobody follows
    // A. From nobody to nobody runs neither.
    if (!m_link.isEmpty()) {
        m_scripts.Run(QStringLiteral("login"), {m_link});
    } else if (!previous.isEmpty()) {
        m_scripts.Run(QStringLiteral("logout"), {previous});
    }
}

// False until rights have first been loaded, as an unbound record has no ID to read.
bool CurrentUser::IsAdminProfile() const {
    return m_rights.IsBound() &&
           m_rights.Text(SP::ID).compare(QString::fromLatin1(kAdminProfileId), Qt::CaseInsensitive) == 0;
}

// The two lists run in parallel: the same index gives a department's link and its ID.
void CurrentUser::FindDepartments() {
    m_departmentLinks.clear();
    m_departmentIds.clear();
    const QString own =
        m_link.isEmpty() ? m_workstation.defaultDepartment : (m_employee ? m_employee->Text(Per::Dept) : QString());
    std::optional<Record> department = FindDepartment(m_data, own);
    // The own department is listed even when its link is empty or unknown, so the first entry is
    // there for everybody.
    m_departmentLinks << own;
    m_departmentIds << (department ? department->Text(Dept::ID) : QString::fromLatin1(kBlankDepartment));
    if (m_link.isEmpty()) return;
    for (const Record& managed : DepartmentsManagedBy(m_data, m_link)) {
        const QString link = managed.Text(Dept::Link);
        // Somebody may manage his own department: with D1 as his own and D1 and D2 managed, the
        // lists hold D1 and D2.
        if (m_departmentLinks.contains(link, Qt::CaseInsensitive)) continue;
        m_departmentLinks << link;
        m_departmentIds << managed.Text(Dept::ID);
    }
}

void CurrentUser::MakeStatusText() {
    m_statusText = m_name + QStringLiteral(" logged in.");
    if (m_link.isEmpty()) return;
    if (IsGranted(kIgnoreDepartments)) {
        m_statusText += QStringLiteral(" Departments visible: All");
    } else {
        m_statusText += QStringLiteral(" Departments visible: ") + m_departmentIds.join(QStringLiteral(", "));
    }
}

QString CurrentUser::ConnectionText() const {
    if (!m_workstation.serverAccess) return QStringLiteral("Database: ") + m_workstation.dataFolder;
    QString text = QStringLiteral("Server: ") + m_workstation.serverName;
    if (!m_workstation.hostName.isEmpty()) text += QStringLiteral(" Host: ") + m_workstation.hostName;
    return text;
}

// The right's name is a prefix and the table's name: for Per, viewing follows FVPer and deleting
// FDPer.
void CurrentUser::ApplyTableRights() {
    for (const auto& table : m_data.Db().Tables()) {
        const QString& name = table->TableName();
        table->rights.view = IsGranted(QStringLiteral("FV") + name);
        table->rights.add = IsGranted(QStringLiteral("FA") + name);
        table->rights.edit = IsGranted(QStringLiteral("FE") + name);
        table->rights.del = IsGranted(QStringLiteral("FD") + name);
    }
}

// m_taskbarHidden remembers that the bar was hidden from here, so it is shown again only in that
// case and otherwise left alone.
void CurrentUser::ApplyTaskbar() {
    if (IsGranted(QStringLiteral("DISABLETASKBAR"))) {
        m_taskbar.SetHidden(true);
        m_taskbarHidden = true;
    } else if (m_taskbarHidden) {
        m_taskbar.SetHidden(false);
        m_taskbarHidden = false;
    }
}

// A command is enabled by the right of the same name, unless one of the cases below replaces that
// answer or narrows it.
void CurrentUser::MakeCommandStates() {
    m_commandStates.clear();
    for (const CommandInfo& command : CommandCatalogue()) {
        bool enabled = IsGranted(QString::fromLatin1(command.name));
        if (Named(command.name, "Login")) {
            enabled = true;
        } else if (Named(command.name, "Logout")) {
            enabled = IsLoggedIn();
        } else if (Named(command.name, "MyTime")) {
            // Follows the right to a system report instead of a right called MyTime.
            enabled = IsGranted(schema::SystemReportRight(0x1A));
        } else if (Named(command.name, "cmRegFP")) {
            enabled = enabled && m_workstation.fingerprintReader != 0;
        } else if (Named(command.name, "cmCreateDemoData")) {
            // When demoDataAllowed is set, it decides in place of sampleDatabase. It is asked
            // here, and its answer stands until the states are next made.
            enabled = enabled && (m_workstation.demoDataAllowed ? m_workstation.demoDataAllowed()
                                                                : m_workstation.sampleDatabase);
        }
        m_commandStates[QString::fromLatin1(command.name)] = enabled;
    }
}

// The map's keys are case-sensitive, so the names are compared one by one. A name outside the
// catalogue counts as disabled.
bool CurrentUser::IsCommandEnabled(const QString& name) const {
    for (const auto& [command, enabled] : m_commandStates) {
        if (command.compare(name, Qt::CaseInsensitive) == 0) return enabled;
    }
    return false;
}

// HasRight sees the grant at once; the table rights, status text and command states stay as they
// were last worked out.
void CurrentUser::GrantInMemory(const QString& name) { SetRight(m_rights, name, true); }

}  // namespace horvik
