/*
 * Holds the command catalogue against a fixed table of the main window's commands, and checks that
 * the lists which refer to commands by name agree with it. The menu order, toolbars, tray menu and
 * clock panel give only names, and each name is turned into its entry through FindCommand. A
 * command that is renamed, moved or given another shortcut must therefore be changed in the
 * catalogue, in the lists that name it and in the table here.
 */
#include "core/CommandCatalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>
#include <vector>

namespace horvik::test {
namespace {

// A command without a shortcut has an empty string, never a null pointer, because Describe joins
// the three texts.
struct MenuEntry {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// The main window's commands in menu order with their captions and shortcuts; the last one has no
// menu entry.
const MenuEntry kMenuTable[] = {
    {"cmPrinterSetup", "Printer Setup...", ""},
    {"cmLoadReport", "Load Saved Report...", "Ctrl+O"},
    {"cmPackFiles", "Pack/Rebuild Files", ""},
    {"cmCreateDemoData", "Recreate Demo Data", ""},
    {"cmChangePassword", "Change Your Pass&word...", ""},
    {"cmExitProgram", "Exit Horvik", "Alt+X"},
    {"fvTimes", "Time Records", "Ctrl+T"},
    {"fvPER", "&Employee Records", "Ctrl+E"},
    {"cmRegFP", "Enroll Fingerprint", ""},
    {"feIn", "Edit Clocked In Employees", "Ctrl+U"},
    {"fvAcct", "Jobs", "Ctrl+B"},
    {"feAcct", "&Phases", "Ctrl+P"},
    {"fvSP", "Security Pr&ofiles", "Ctrl+I"},
    {"fvDept", "Departme&nts", ""},
    {"fvLoc", "Locations", ""},
    {"fvMail", "Email", "F11"},
    {"fvSent", "Email Archive", ""},
    {"fvRESO", "System Reports", "Shift+F7"},
    {"fvLog", "System &Log", "Ctrl+L"},
    {"feUser", "User Defined Reports", ""},
    {"feLoc", "Settings", "Ctrl+S"},
    {"cmWS", "Workstation Settings", "Ctrl+W"},
    {"feNetwork", "Database Location", "Ctrl+N"},
    {"cmClockIn", "Clock In", "F5"},
    {"cmClockOut", "Clock Out", "F8"},
    {"MyTime", "My Time", "Ctrl+F7"},
    {"cmReports", "Reports", "F7"},
    {"cmAccrue", "Accrue Vacation / Sick", ""},
    {"cmClockEveryoneOut", "Clock Everyone Out", ""},
    {"Login", "Log In", "F9"},
    {"Logout", "Log Out", "F12"},
    {"cmChangeJobs", "Switch Jobs", "F6"},
    {"cmPause", "Pause", "F3"},
    {"cmResume", "Resume", "F4"},
    {"cmUpdParent", "Update Data from Remote Server", ""},
    {"cmExportQuickbooks", "Export to Quickbooks...", ""},
    {"cmImportQuickbooks", "Import from Quickbooks...", ""},
    {"cmBackupData", "Export Data...", ""},
    {"cmBackupAllData", "Backup All Data...", ""},
    {"cmRestorefromBackup", "Restore from Backup", ""},
    {"cmExportChanged", "Export Changed", ""},
    {"cmImportChanged", "Import Changed", ""},
    {"cmADPExport", "ADP Export", ""},
    {"cmPayChexExport", "PayChex Export", ""},
    {"cmEasyPay", "Easypay Export", ""},
    {"cmSharpExport", "Millennium Payroll Export", ""},
    {"CMEXPORTDATATEL", "DataTel Export", ""},
    {"cmPayrollCS", "Payroll CS Export", ""},
    {"cmExportTele", "US Telepunch Export", ""},
    {"cmImportTele", "US Telepunch Import", ""},
    {"cmImportfromHorvik", "Import data from old Horvik versions", ""},
    {"cmTimeClock", "Show Time Clock", ""},
    {"cmShowToolbar", "Show Toolbar", "Shift+F3"},
    {"cmShowClockedIn", "Show Clocked In", "Ctrl+F3"},
    {"cmCalculator", "Calculator", ""},
    {"cmCalendar", "Calendar", "Ctrl+D"},
    {"cmShowTinyToolbar", "Show Tiny Toolbar", "Ctrl+F12"},
    {"cmTrayIcon", "Show Icon in System Tray", ""},
    {"NextWindow", "Next Window", "Ctrl+F6"},
    {"PreviousWindow", "Previous Window", "Shift+F6"},
    {"About", "About Horvik", ""},
    {"cmHelp", "Help Contents", ""},
    {"SetupWizard", "Setup Wizard", ""},
    {"cmImportData", "Import Data...", ""},
};

// Puts a command on one line, such as "cmClockIn | Clock In | F5", so that a failed comparison of
// the lists prints readable text. None of the three may be null.
std::string Describe(const char* name, const char* caption, const char* shortcut) {
    return std::string(name) + " | " + caption + " | " + shortcut;
}

// Compares name, caption, shortcut and position at once, so a swapped pair fails as surely as a
// wrong caption. Captions are compared raw, with the & that marks the access key, as in
// "Pass&word".
TEST(CommandCatalogueTest, MenuHoldsTheCommandsInMenuOrder) {
    std::vector<std::string> expected;
    for (const MenuEntry& e : kMenuTable) {
        // cmImportData is in the table but not in the menu, so it is left out here and checked by
        // itself at the end.
        if (std::string(e.name) != "cmImportData") expected.push_back(Describe(e.name, e.caption, e.shortcut));
    }
    std::vector<std::string> menu;
    for (const char* name : MenuOrder()) {
        const CommandInfo* c = FindCommand(QString::fromLatin1(name));
        // Stops the test at an unknown name, because the entry is dereferenced on the next line.
        ASSERT_NE(c, nullptr) << name;
        menu.push_back(Describe(c->name, c->caption, c->shortcut));
        EXPECT_NE(c->menu, CommandMenu::None) << name;
    }
    EXPECT_EQ(menu, expected);

    const CommandInfo* importData = FindCommand(QStringLiteral("cmImportData"));
    ASSERT_NE(importData, nullptr);
    EXPECT_EQ(importData->menu, CommandMenu::None);
    EXPECT_STREQ(importData->caption, "Import Data...");
}

// Checks both directions: a command in the menu order must have a menu, and a catalogue command
// with a menu must appear in the order. Adding a command in only one of the two places fails.
TEST(CommandCatalogueTest, MenuEntriesAreTheCommandsThatHaveAMenu) {
    QSet<QString> inMenu;
    for (const char* name : MenuOrder()) {
        // The set alone would hide a name listed twice, so each name is tested before it is added.
        EXPECT_FALSE(inMenu.contains(QString::fromLatin1(name))) << name;
        inMenu << QString::fromLatin1(name);
    }
    for (const CommandInfo& c : CommandCatalogue()) {
        EXPECT_EQ(inMenu.contains(QString::fromLatin1(c.name)), c.menu != CommandMenu::None) << c.name;
        // A command marked rightOnly may not have a menu. The reverse is not required: a command
        // without a menu need not be marked.
        if (c.rightOnly) {
            EXPECT_EQ(c.menu, CommandMenu::None) << c.name;
        }
    }
}

// Lookup ignores case, so two names that differ only in case could not be told apart. The names
// are folded to upper case before they are compared.
TEST(CommandCatalogueTest, NamesAreUniqueIgnoringCase) {
    QSet<QString> seen;
    for (const CommandInfo& c : CommandCatalogue()) {
        const QString key = QString::fromLatin1(c.name).toUpper();
        EXPECT_FALSE(seen.contains(key)) << c.name;
        seen << key;
    }
    // Compares pointers, so both spellings must lead to the same entry and not merely to equal
    // ones.
    EXPECT_EQ(FindCommand(QStringLiteral("CMCLOCKIN")), FindCommand(QStringLiteral("cmClockIn")));
    // An unknown name gives a null pointer, which callers have to expect.
    EXPECT_EQ(FindCommand(QStringLiteral("cmNoSuchCommand")), nullptr);
}

// Catches a name in one of the lists that was misspelt, or left behind when its command was
// renamed.
TEST(CommandCatalogueTest, EveryPlaceNamesCatalogueCommands) {
    const std::vector<std::pair<const char*, std::span<const char* const>>> places = {
        {"toolbar", ToolbarCommands()},
        {"clock panel left", ClockPanelLeftColumn()},
        {"clock panel right", ClockPanelRightColumn()},
        {"tray", TrayMenuCommands()},
        {"tiny toolbar", TinyToolbarCommands()},
    };
    for (const auto& [place, names] : places) {
        for (const char* name : names) {
            // A null entry is allowed in these lists and names no command, so it is passed over.
            if (name != nullptr) {
                EXPECT_NE(FindCommand(QString::fromLatin1(name)), nullptr) << place << ": " << name;
            }
        }
    }
    // These entries are looked up without a null test, so each of them has to name a command.
    for (const PlacedCommand& p : TinyToolbarMenu()) {
        EXPECT_NE(FindCommand(QString::fromLatin1(p.command)), nullptr) << p.command;
    }
}

// The button text is the caption followed by the shortcut in brackets: "Clock In" and "F5" give
// "Clock In (F5)". The expected texts also fix the order of the buttons in both columns.
TEST(CommandCatalogueTest, ClockPanelButtonsShowCaptionAndShortcut) {
    const std::vector<std::pair<std::span<const char* const>, std::vector<std::string>>> columns = {
        {ClockPanelLeftColumn(), {"Clock In (F5)", "Email (F11)", "Reports (F7)", "Pause (F3)", "Log In (F9)"}},
        {ClockPanelRightColumn(),
         {"Clock Out (F8)", "My Time (Ctrl+F7)", "Switch Jobs (F6)", "Resume (F4)", "Log Out (F12)"}},
    };
    for (const auto& [names, expected] : columns) {
        std::vector<std::string> captions;
        for (const char* name : names) {
            // The result is dereferenced at once, so the two columns may hold only names that the
            // catalogue knows.
            captions.push_back(ClockPanelCaption(*FindCommand(QString::fromLatin1(name))).toStdString());
        }
        EXPECT_EQ(captions, expected);
    }
    // cmAccrue has no shortcut, and then the caption stands alone, without empty brackets.
    EXPECT_EQ(ClockPanelCaption(*FindCommand(QStringLiteral("cmAccrue"))).toStdString(), "Accrue Vacation / Sick");
}

}  // namespace
}  // namespace horvik::test
