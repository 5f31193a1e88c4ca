/*
 * Holds the fixed tables behind the main window's commands and hands them out as spans over static
 * storage, so callers own and free nothing. kCommands defines each command once; the menu,
 * toolbar, clock panel and tray tables refer to it by name, and FindCommand turns such a name back
 * into its entry. The compiler does not check these names, so renaming a command means changing
 * its string in each table that lists it.
 */
#include "core/CommandCatalogue.h"

namespace horvik {

namespace {

using M = CommandMenu;

// The command list. Commands that reuse a table right (fv/fe/fa/fd) and Login, Logout and MyTime add no
// field to the security profiles; every other entry adds one in this order.
constexpr CommandInfo kCommands[] = {
    {"cmPrinterSetup", "Printer Setup...", "", M::File},
    {"cmLoadReport", "Load Saved Report...", "Ctrl+O", M::File},
    {"cmPackFiles", "Pack/Rebuild Files", "", M::File},
    {"cmCreateDemoData", "Recreate Demo Data", "", M::File},
    {"cmChangePassword", "Change Your Pass&word...", "", M::File},
    {"cmExitProgram", "Exit Horvik", "Alt+X", M::File},
    {"fvTimes", "Time Records", "Ctrl+T", M::View},
    {"fvPER", "&Employee Records", "Ctrl+E", M::View},
    {"feIn", "Edit Clocked In Employees", "Ctrl+U", M::View},
    {"faIN", "Add Clocked In Employee", "", M::None, nullptr, false, false, true},
    {"fdIN", "Delete Clocked In Employee", "", M::None, nullptr, false, false, true},
    {"fvAcct", "Jobs", "Ctrl+B", M::View},
    {"feAcct", "&Phases", "Ctrl+P", M::View},
    {"fvSP", "Security Pr&ofiles", "Ctrl+I", M::View},
    {"fvDept", "Departme&nts", "", M::View},
    {"fvLoc", "Locations", "", M::View},
    {"fvMail", "Email", "F11", M::View},
    {"fvSent", "Email Archive", "", M::View},
    {"fvRESO", "System Reports", "Shift+F7", M::View, nullptr, true},
    {"fvLog", "System &Log", "Ctrl+L", M::View},
    {"feUser", "User Defined Reports", "", M::View},
    {"feLoc", "Settings", "Ctrl+S", M::View},
    {"feNetwork", "Database Location", "Ctrl+N", M::View},
    {"cmWS", "Workstation Settings", "Ctrl+W", M::View},
    {"cmClockIn", "Clock In", "F5", M::Actions},
    {"cmClockOut", "Clock Out", "F8", M::Actions},
    {"MyTime", "My Time", "Ctrl+F7", M::Actions},
    {"cmReports", "Reports", "F7", M::Actions},
    {"cmClockEveryoneOut", "Clock Everyone Out", "", M::Actions},
    {"Login", "Log In", "F9", M::Actions},
    {"Logout", "Log Out", "F12", M::Actions},
    {"cmChangeJobs", "Switch Jobs", "F6", M::Actions},
    {"cmPause", "Pause", "F3", M::Actions},
    {"cmResume", "Resume", "F4", M::Actions},
    {"cmUpdParent", "Update Data from Remote Server", "", M::ImportExport},
    {"cmExportQuickbooks", "Export to Quickbooks...", "", M::ImportExport},
    {"cmImportQuickbooks", "Import from Quickbooks...", "", M::ImportExport},
    {"cmBackupData", "Export Data...", "", M::ImportExport},
    {"cmImportData", "Import Data...", "", M::None},
    {"cmBackupAllData", "Backup All Data...", "", M::ImportExport},
    {"cmRestorefromBackup", "Restore from Backup", "", M::ImportExport},
    {"cmImportfromHorvik", "Import data from old Horvik versions", "", M::ImportExport,
     "Import from Horvik version 4 or earlier"},
    {"cmTimeClock", "Show Time Clock", "", M::Window, nullptr, false, true},
    {"cmShowToolbar", "Show Toolbar", "Shift+F3", M::Window, nullptr, false, true},
    {"cmShowClockedIn", "Show Clocked In", "Ctrl+F3", M::Window, nullptr, false, true},
    {"cmCalculator", "Calculator", "", M::Window},
    {"cmCalendar", "Calendar", "Ctrl+D", M::Window},
    {"cmShowTinyToolbar", "Show Tiny Toolbar", "Ctrl+F12", M::Window, nullptr, false, true},
    {"cmTrayIcon", "Show Icon in System Tray", "", M::Window, nullptr, false, true},
    {"NextWindow", "Next Window", "Ctrl+F6", M::Window},
    {"PreviousWindow", "Previous Window", "Shift+F6", M::Window},
    {"About", "About Horvik", "", M::Help},
    {"cmHelp", "Help Contents", "", M::Help},
    {"cmExportChanged", "Export Changed", "", M::ImportExport},
    {"cmImportChanged", "Import Changed", "", M::ImportExport},
    {"ManagerClockout", "Manager Clockout", "", M::None, nullptr, false, false, true},
    {"DepartmentIgnoreDepartments", "Show All Departments", "", M::None, nullptr, false, false, true},
    {"ReportShowPayonReports", "Reports - Show Pay on Reports", "", M::None, nullptr, false, false, true},
    {"MailDeleteAll", "Mail Delete All", "", M::None, nullptr, false, false, true},
    {"EmployeeEditPassword", "Employee Edit Password", "", M::None, nullptr, false, false, true},
    {"EmployeeEditSecurity", "Employee Edit Security", "", M::None, nullptr, false, false, true},
    {"ClockedInEditNotesOnly", "Clocked In Edit Notes Only", "", M::None, nullptr, false, false, true},
    {"Askpasswordforemplreports", "Show ONLY current employee", "", M::None, nullptr, false, false, true},
    {"PrintReports", "Reports - Print", "", M::None, nullptr, false, false, true},
    {"DisableTaskbar", "Disable Windows Taskbar", "", M::None, nullptr, false, false, true},
    {"cmADPExport", "ADP Export", "", M::ImportExport},
    {"cmPayChexExport", "PayChex Export", "", M::ImportExport},
    {"cmSharpExport", "Millennium Payroll Export", "", M::ImportExport},
    {"DisableAnon", "Mail Disable Anonymous ", "", M::None, nullptr, false, false, true},
    {"DisableClockinList", "Disable Clock In List", "", M::None, nullptr, false, false, true},
    {"cmRegFP", "Enroll Fingerprint", "", M::View},
    {"EditOwnTime", "Time Record - Edit Own Time", "", M::None, nullptr, false, false, true},
    {"DisableLoginList", "Disable Login List", "", M::None, nullptr, false, false, true},
    {"cmAccrue", "Accrue Vacation / Sick", "", M::Actions},
    {"SetupWizard", "Setup Wizard", "", M::Help},
    {"cmPayrollCS", "Payroll CS Export", "", M::ImportExport},
    // Kept for the right of the same name; it has no caption and no action.
    {"cmUseFlash", "", "", M::None, nullptr, false, false, true},
    {"ShowOwnTimes", "Time Record - Show only own times", "", M::None, nullptr, false, false, true},
    {"cmExportTele", "US Telepunch Export", "", M::ImportExport},
    {"cmImportTele", "US Telepunch Import", "", M::ImportExport},
    {"CMEXPORTDATATEL", "DataTel Export", "", M::ImportExport},
    {"cmEasyPay", "Easypay Export", "", M::ImportExport},
    {"cmShowDayHours", "Clock - Show Day Hours", "", M::None, nullptr, false, false, true},
    {"cmShowWeekHours", "Clock - Show Week Hours", "", M::None, nullptr, false, false, true},
    {"cmShowHours", "Clock - Show Hours", "", M::None, nullptr, false, false, true},
    {"fvPerWage", "Employee View Payrates", "", M::None, nullptr, false, false, true},
};

// Kept apart from kCommands because the order there is tied to the rights and cannot follow the
// menus. cmRegFP, for example, stands near the end of kCommands but comes right after fvPER here.
// Each command whose menu is not None is listed, and the entries of one menu stand together, so a
// new menu command needs a line here as well as one at the end of kCommands. fvRESO is listed
// although its menuHidden flag is set.
constexpr const char* kMenuOrder[] = {
    "cmPrinterSetup",
    "cmLoadReport",
    "cmPackFiles",
    "cmCreateDemoData",
    "cmChangePassword",
    "cmExitProgram",
    "fvTimes",
    "fvPER",
    "cmRegFP",
    "feIn",
    "fvAcct",
    "feAcct",
    "fvSP",
    "fvDept",
    "fvLoc",
    "fvMail",
    "fvSent",
    "fvRESO",
    "fvLog",
    "feUser",
    "feLoc",
    "cmWS",
    "feNetwork",
    "cmClockIn",
    "cmClockOut",
    "MyTime",
    "cmReports",
    "cmAccrue",
    "cmClockEveryoneOut",
    "Login",
    "Logout",
    "cmChangeJobs",
    "cmPause",
    "cmResume",
    "cmUpdParent",
    "cmExportQuickbooks",
    "cmImportQuickbooks",
    "cmBackupData",
    "cmBackupAllData",
    "cmRestorefromBackup",
    "cmExportChanged",
    "cmImportChanged",
    "cmADPExport",
    "cmPayChexExport",
    "cmEasyPay",
    "cmSharpExport",
    "CMEXPORTDATATEL",
    "cmPayrollCS",
    "cmExportTele",
    "cmImportTele",
    "cmImportfromHorvik",
    "cmTimeClock",
    "cmShowToolbar",
    "cmShowClockedIn",
    "cmCalculator",
    "cmCalendar",
    "cmShowTinyToolbar",
    "cmTrayIcon",
    "NextWindow",
    "PreviousWindow",
    "About",
    "cmHelp",
    "SetupWizard",
};

// These entries have no command name, so FindCommand cannot resolve them and kCommands holds no
// right for them.
constexpr EditMenuItem kEditMenu[] = {
    {"&Select All", "Ctrl+A"},
    {"Cu&t", "Ctrl+X"},
    {"&Copy", "Ctrl+C"},
    {"&Paste", "Ctrl+V"},
};

// Each nullptr closes a group, such as clock in with log in, then clock out with log out. Readers
// have to test for it before using an entry as a name.
constexpr const char* kToolbar[] = {
    "cmClockIn",    "Login", nullptr,   "cmClockOut", "Logout",    nullptr, "cmPause",    "cmResume",
    "cmChangeJobs", nullptr, "fvMail",  "MyTime",     "cmReports", nullptr, "cmCalendar", "cmCalculator",
    nullptr,        "fvPER", "fvTimes", "fvAcct",     "feNetwork", "feLoc", "cmHelp",
};

// The two columns have five entries each and no separators. Equal positions belong together:
// position 0 is clock in and clock out, 3 is pause and resume, 4 is log in and log out. Insert or
// remove in both columns to keep these pairs aligned.
constexpr const char* kClockPanelLeft[] = {"cmClockIn", "fvMail", "cmReports", "cmPause", "Login"};
constexpr const char* kClockPanelRight[] = {"cmClockOut", "MyTime", "cmChangeJobs", "cmResume", "Logout"};

// Nine commands in five groups, with the exit command in a group of its own at the end.
constexpr const char* kTrayMenu[] = {
    "cmClockIn",    "cmClockOut", nullptr,   "Login",    "Logout", nullptr,         "fvMail",
    "cmChangeJobs", nullptr,      "cmPause", "cmResume", nullptr,  "cmExitProgram",
};

// The last entry is a toggle in kCommands; the same command heads kTinyToolbarMenu under the
// caption for going back to the main window.
constexpr const char* kTinyToolbar[] = {
    "cmClockIn", "Login",        nullptr, "cmClockOut",        "Logout", nullptr, "cmPause",
    "cmResume",  "cmChangeJobs", nullptr, "cmShowTinyToolbar",
};

// Captions and shortcuts here replace those of kCommands for this menu only: cmPause shows Alt+F8
// here but has F3 in the catalogue. Changing a shortcut in kCommands therefore leaves this table
// as it was, and the two have to be compared by hand.
constexpr PlacedCommand kTinyToolbarMenu[] = {
    {"cmShowTinyToolbar", "Restore &Main", "Ctrl+F12"},
    {"cmClockIn", "&Clock In", "F5"},
    {"cmClockOut", "Clock &Out", "F8"},
    {"Login", "&Log In", "F9"},
    {"Logout", "Log O&ut", "F12"},
    {"cmChangeJobs", "Switch &Jobs", "Ctrl+J"},
    {"cmPause", "&Pause Time", "Alt+F8"},
    {"cmResume", "Re&sume Time", "Alt+F5"},
    {"fvRESO", "&Reports", "F7"},
    {"cmExitProgram", "E&xit Program", "Alt+X"},
};

}  // namespace

// The span takes its length from the array, so an added entry needs no separate count.
std::span<const CommandInfo> CommandCatalogue() { return kCommands; }

// Scans the table from the front and returns a pointer into kCommands, which stays valid for the
// whole run of the program.
const CommandInfo* FindCommand(const QString& name) {
    for (const CommandInfo& c : kCommands) {
        // Ignoring case lets the upper-cased right name find its command: CMCLOCKIN matches
        // cmClockIn. Names therefore have to differ by more than case, or the later entry could
        // not be reached.
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
    }
    // An empty name also ends here, because each entry has a name even where its caption is empty.
    return nullptr;
}

// The name lists carry no texts; caption, shortcut and flags come from the matching kCommands
// entry. The toolbar, tray and tiny toolbar lists contain nullptr separators, while the menu order
// and both clock panel columns do not.
std::span<const char* const> MenuOrder() { return kMenuOrder; }
std::span<const EditMenuItem> EditMenuItems() { return kEditMenu; }
std::span<const char* const> ToolbarCommands() { return kToolbar; }
std::span<const char* const> ClockPanelLeftColumn() { return kClockPanelLeft; }
std::span<const char* const> ClockPanelRightColumn() { return kClockPanelRight; }
std::span<const char* const> TrayMenuCommands() { return kTrayMenu; }
std::span<const char* const> TinyToolbarCommands() { return kTinyToolbar; }
std::span<const PlacedCommand> TinyToolbarMenu() { return kTinyToolbarMenu; }

// Leaves an "&" in the caption as it is; none of the commands in the two panel columns has one.
QString ClockPanelCaption(const CommandInfo& command) {
    const QString caption = QString::fromUtf8(command.caption);
    // Without this return, a command with no shortcut would end in empty brackets, as in "Calendar
    // ()". The first character is read directly, so a shortcut must be an empty string and not
    // nullptr.
    if (command.shortcut[0] == '\0') return caption;
    // Passing both texts in one arg call fills the two places at once, so a percent sign and digit
    // inside the caption would not be taken for a place.
    return QStringLiteral("%1 (%2)").arg(caption, QString::fromUtf8(command.shortcut));
}

}  // namespace horvik
