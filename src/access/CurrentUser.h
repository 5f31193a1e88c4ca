#pragma once

#include "access/BuiltInProfiles.h"
#include "access/ProcessLauncher.h"
#include "access/Rights.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>
#include <map>
#include <optional>

namespace horvik {

class MemTable;

class DataModule;

// What access needs to know of the workstation it runs on: some of its settings and how it reaches the
// database. Filled by start-up from the workstation settings and the database location.
struct AccessWorkstation {
    bool ignoreDepartments = true;  // "Show All Departments" for everybody at this workstation
    QString defaultDepartment;      // the department visible while nobody is logged in
    int fingerprintReader = 0;      // 0 none, 1 GrFinger, 2 DigitalPersona
    bool sampleDatabase = false;
    // Whether the demo data may replace what the database holds now; unset: on the sample database only.
    std::function<bool()> demoDataAllowed;
    QString programFolder;  // where the event scripts are
    bool serverAccess = false;
    QString serverName;
    QString hostName;
    QString dataFolder;
    // The copy of Per while the database is away (the time clock queues its punches): identification
    // then reads the employees there and writes nothing. Unset or null: the table.
    std::function<const MemTable*()> employeesAway;
};

inline constexpr const char* kNobodyName = "Nobody";
inline constexpr const char* kBlankDepartment = "<blank>";

// Who is logged in at this workstation and what the security profile that applies allows: the employee's
// profile, DEFAULT when that is missing, LOGGEDOUT while nobody is. Everything else follows from the
// rights: the table rights of every table, which commands are enabled, the status bar texts.
class CurrentUser {
public:
    CurrentUser(DataModule& data, AccessWorkstation workstation, ProcessLauncher& launcher, Taskbar& taskbar);

    // Moves to another employee, or to nobody with an empty link. Runs the "login" script after a log-in
    // and the "logout" script after a log-out of somebody; the database's audit stamps name the new user.
    void LogIn(const QString& link);
    void LogOut() { LogIn(QString()); }
    // The state of nobody, without the side effects of a log-out (screens, message, scripts, taskbar):
    // the LOGGEDOUT rights with the workstation's default department and its "Show All Departments",
    // as before the first log-in.
    void LoadLoggedOutRights();

    [[nodiscard]] RightCheck HasRight(const QString& name) const { return horvik::HasRight(m_rights, name); }
    [[nodiscard]] bool IsGranted(const QString& name) const { return HasRight(name).allowed; }

    [[nodiscard]] const QString& Link() const { return m_link; }
    [[nodiscard]] bool IsLoggedIn() const { return !m_link.isEmpty(); }
    // The employee record of the current user, when found.
    [[nodiscard]] const std::optional<Record>& Employee() const { return m_employee; }
    [[nodiscard]] const Record& Rights() const { return m_rights; }
    [[nodiscard]] bool IsAdminProfile() const;
    [[nodiscard]] const QString& Name() const { return m_name; }
    // The visible departments: the user's own first (an unknown one shows as "<blank>"), then those
    // the user manages.
    [[nodiscard]] const QStringList& DepartmentLinks() const { return m_departmentLinks; }
    [[nodiscard]] const QStringList& DepartmentIds() const { return m_departmentIds; }
    // First status bar panel: "<name> logged in." and, for somebody, the departments visible.
    [[nodiscard]] const QString& StatusText() const { return m_statusText; }
    // Second status bar panel: "Server: " ... or "Database: " + the data folder.
    [[nodiscard]] QString ConnectionText() const;
    [[nodiscard]] bool ReportListVisible() const { return m_reportListVisible; }
    [[nodiscard]] bool TaskbarHidden() const { return m_taskbarHidden; }
    // Every command of the catalogue by name, and whether it is enabled for the current user.
    [[nodiscard]] const std::map<QString, bool>& CommandStates() const { return m_commandStates; }
    [[nodiscard]] bool IsCommandEnabled(const QString& name) const;

    [[nodiscard]] const BuiltInProfiles& Profiles() const { return m_profiles; }
    void SetProfiles(const BuiltInProfiles& profiles) { m_profiles = profiles; }
    [[nodiscard]] const AccessWorkstation& Workstation() const { return m_workstation; }
    void SetWorkstation(const AccessWorkstation& workstation);
    [[nodiscard]] DataModule& Data() const { return m_data; }
    [[nodiscard]] const EventScripts& Scripts() const { return m_scripts; }

    // From here on a log-in first closes every open screen, so that none keeps an earlier user's rights.
    void MarkStartupComplete() { m_startupComplete = true; }
    // Each group of screens adds how it closes its own; a log-in closes them all.
    void AddScreenCloser(std::function<void()> close) { m_screenClosers.push_back(std::move(close)); }
    std::function<void()> clearMessage;

    // Grants rights in memory only, as the current profile's record was changed elsewhere.
    void GrantInMemory(const QString& name);

private:
    void LoadRights(const std::optional<Record>& employee);
    // The profile that applies to the current user and everything that follows from it.
    void TakeRights();
    void FindDepartments();
    void MakeStatusText();
    void ApplyTableRights();
    void ApplyTaskbar();
    void MakeCommandStates();

    DataModule& m_data;
    AccessWorkstation m_workstation;
    EventScripts m_scripts;
    Taskbar& m_taskbar;
    BuiltInProfiles m_profiles;
    QString m_link;
    std::optional<Record> m_employee;
    Record m_rights;
    QString m_name = QString::fromLatin1(kNobodyName);
    QStringList m_departmentLinks;
    QStringList m_departmentIds;
    QString m_statusText;
    bool m_reportListVisible = false;
    bool m_taskbarHidden = false;
    bool m_startupComplete = false;
    std::map<QString, bool> m_commandStates;
    std::vector<std::function<void()>> m_screenClosers;
};

}  // namespace horvik
