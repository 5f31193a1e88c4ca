/*
 * Runs the workstation settings command on the demo database and checks the screen's controls, the
 * stored settings and the settings in effect. A DialogScript plays the user: its handlers are
 * registered first, RunCommand opens the screen, and the handlers copy what they see into local
 * variables. The expectations follow once Done confirms that the handlers ran. A saved change is
 * looked for in the running program and, for some settings, in the session's store as well.
 */
#include "core/Settings.h"
#include "access/CurrentUser.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/ScanSetupForm.h"
#include "ui/dialogs/WorkstationSettingsForm.h"
#include "core/Link.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;

// "Workstation Settings" on the demo data as its administrator opens it: the controls follow the
// override, the scanner button opens the scanner set-up whose choice returns to the screen, and OK saves.
TEST(WorkstationSettingsCommandTest, EditsSavesAndSetsUpTheScanner) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
    ASSERT_TRUE(program.Start());
    // These two hold the starting state still. Without them the later checks on the override and
    // on the fingerprint command could pass with nothing changed.
    ASSERT_FALSE(program.Workstation().overrideLoc);
    ASSERT_FALSE(program.Station()->User().IsCommandEnabled(QStringLiteral("cmRegFP")));

    QString title, setupTitle, firstPort;
    // Each flag, and the port number below, starts at the opposite of what is expected or at an
    // impossible value, so one that a handler never set fails its check.
    bool idleEnabledBefore = true, idleEnabledAfter = false, allowPwdBefore = true, allowPwdAfter = false;
    int portAfterSetup = -1;
    bool offlineBefore = false;
    DialogScript script;
    // Reads a control, changes the one it depends on, then reads it again. The order matters: idle
    // logout opens with the override, and the password box opens once a reader is chosen.
    script.On<WorkstationSettingsForm>("the settings screen", [&](WorkstationSettingsForm& window) {
        title = window.windowTitle();
        auto& idle = Child<QSpinBox>(window, "IdleLogout");
        idleEnabledBefore = idle.isEnabled();
        Child<QCheckBox>(window, "OverrideLoc").setChecked(true);
        idleEnabledAfter = idle.isEnabled();
        idle.setValue(33);
        auto& allowPwd = Child<QCheckBox>(window, "AllowPwd");
        allowPwdBefore = allowPwd.isEnabled();
        Child<QComboBox>(window, "UseFP").setCurrentIndex(2);
        allowPwdAfter = allowPwd.isEnabled();
        // Choosing row 3 first gives the scanner set-up something to replace. Its handler picks
        // row 0, so a 3 on returning would mean that the choice was lost.
        Child<QComboBox>(window, "ScanPort").setCurrentIndex(3);
        Child<QCheckBox>(window, "RestrictIn").setChecked(true);
        offlineBefore = Child<QCheckBox>(window, "OfflinePunch").isChecked();
        Child<QCheckBox>(window, "OfflinePunch").setChecked(false);
        Child<QPushButton>(window, "ScanSetup").click();
    });
    script.On<ScanSetupForm>("the scanner set-up", [&](ScanSetupForm& window) {
        setupTitle = window.windowTitle();
        auto& ports = Child<QComboBox>(window, "ScanPort");
        firstPort = ports.itemText(0);
        ports.setCurrentIndex(0);
        Child<QPushButton>(window, "ok").click();
    });
    // Nothing is entered again here. The 33 minutes, the reader and the other choices checked
    // after OK must have survived the visit to the scanner set-up.
    script.On<WorkstationSettingsForm>("the settings screen again", [&](WorkstationSettingsForm& window) {
        portAfterSetup = Child<QComboBox>(window, "ScanPort").currentIndex();
        Child<QPushButton>(window, "ok").click();
    });
    program.RunCommand(QStringLiteral("cmWS"));
    ASSERT_TRUE(script.Done());

    EXPECT_EQ(title, QStringLiteral("Workstation Settings"));
    EXPECT_FALSE(idleEnabledBefore) << "the location's value while not overridden";
    EXPECT_TRUE(idleEnabledAfter);
    EXPECT_FALSE(allowPwdBefore) << "no reader chosen";
    EXPECT_TRUE(allowPwdAfter);
    EXPECT_EQ(setupTitle, QStringLiteral("Setup Horvik Barcode Scanner"));
    EXPECT_EQ(firstPort, QStringLiteral("Don't use barcode scanner"));
    EXPECT_EQ(portAfterSetup, 0) << "the set-up's choice replaces COM3";

    Settings& store = program.TheSession()->Store();
    // The fallback passed here is 0 and the one for OfflinePunch below is true, both different
    // from the expected value, so a setting that was never written can't pass.
    EXPECT_EQ(store.ReadInt(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 0), 33);
    EXPECT_EQ(program.Workstation().idleLogout, 33);
    EXPECT_TRUE(program.Workstation().overrideLoc);
    EXPECT_EQ(program.Workstation().scanPort, 0);
    EXPECT_EQ(program.Workstation().useFP, 2);
    EXPECT_TRUE(offlineBefore) << "the time clock keeps punching while offline unless told otherwise";
    EXPECT_FALSE(store.ReadBool(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("OfflinePunch"), true));
    EXPECT_NE(program.Fingerprint(), nullptr) << "a reader set makes the fingerprint window";
    // The counterpart of the check before the screen was opened: the command was disabled then,
    // and choosing a reader must enable it without a restart.
    EXPECT_TRUE(program.Station()->User().IsCommandEnabled(QStringLiteral("cmRegFP")));
    EXPECT_TRUE(program.Station()->Viewer().restrictIn) << "the clocked-in list follows the saved settings";
    for (const QString& text : messages.Texts()) EXPECT_FALSE(text.contains(QStringLiteral("is not available")));
}

// Cancel leaves the stored settings and those in effect as they were.
TEST(WorkstationSettingsCommandTest, CancelChangesNothing) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
    ASSERT_TRUE(program.Start());
    // The new value is derived from the current one, 11 higher, so it differs from it whatever the
    // demo data holds.
    const int before = program.Workstation().idleLogout;
    DialogScript script;
    script.On<WorkstationSettingsForm>("the settings screen", [&](WorkstationSettingsForm& window) {
        Child<QCheckBox>(window, "OverrideLoc").setChecked(true);
        Child<QSpinBox>(window, "IdleLogout").setValue(before + 11);
        Child<QPushButton>(window, "cancel").click();
    });
    program.RunCommand(QStringLiteral("cmWS"));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(program.Workstation().idleLogout, before);
    EXPECT_FALSE(program.Workstation().overrideLoc);
    // Read gives an optional, so this asks that no entry exists at all. A stored "false" would
    // fail, because Cancel must not write even that.
    EXPECT_FALSE(program.TheSession()->Store().Read(SettingsScope::User, QStringLiteral("Startup"),
                                                    QStringLiteral("OverrideLoc")));
}

// The employee and department boxes choose from the in-memory copies by info text; the default
// department is open only while not every department is shown; a stored link whose record is gone stays
// as it was when OK saves without touching its box.
TEST(WorkstationSettingsCommandTest, TheEmployeeAndDepartmentBoxesChooseFromTheCopies) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
    ASSERT_TRUE(program.Start());
    Session& session = *program.TheSession();
    const QString gone = QStringLiteral("0000000FFFFF");
    // The settings in effect are copied and one field is changed before they are applied, so the
    // others stay as they were. The link put in belongs to no employee.
    WorkstationSettings stale = program.Workstation();
    stale.alwaysIn = gone;
    program.ApplyWorkstationSettings(stale);

    QString deptLink, deptText;
    // Link and text are taken in the same call, so they describe the same department whichever
    // record was visited last.
    session.Copies().DeptMem().ForEach(QString(), [&](const Record& d) {
        deptLink = d.Text(Dept::Link);
        deptText = session.Data().Dept().InfoText(d);
        return false;
    });
    ASSERT_FALSE(deptLink.isEmpty()) << "the demo data has departments";
    QString chosenEmployee;
    QStringList loginTexts, deptTexts;
    QString alwaysInShown;
    bool deptEnabledBefore = true, deptEnabledAfter = false;
    DialogScript script;
    script.On<WorkstationSettingsForm>("the settings screen", [&](WorkstationSettingsForm& window) {
        auto& login = Child<QComboBox>(window, "LoginLink");
        for (int i = 0; i < login.count(); ++i) loginTexts << login.itemText(i);
        // Row 0 is the empty "nobody" row, so row 2 is the second employee. The row's data holds
        // the link, and the row's text is compared with that record further down.
        login.setCurrentIndex(2);
        chosenEmployee = login.currentData().toString();
        alwaysInShown = Child<QComboBox>(window, "AlwaysIn").currentText();
        auto& dept = Child<QComboBox>(window, "DefDept");
        for (int i = 0; i < dept.count(); ++i) deptTexts << dept.itemText(i);
        deptEnabledBefore = dept.isEnabled();
        // Clearing this box is what opens the default department, so its state is read on both
        // sides of the change.
        Child<QCheckBox>(window, "IgnoreDept").setChecked(false);
        deptEnabledAfter = dept.isEnabled();
        // The row is found by its link and not by its text, so two departments with equal texts
        // could not be confused.
        dept.setCurrentIndex(dept.findData(deptLink));
        Child<QPushButton>(window, "ok").click();
    });
    program.RunCommand(QStringLiteral("cmWS"));
    ASSERT_TRUE(script.Done());

    const MemTable& per = session.Copies().PerMem();
    // One row per employee in the copy plus the empty row: 10 employees would give 11 rows.
    ASSERT_EQ(loginTexts.size(), per.RecordCount() + 1);
    EXPECT_TRUE(loginTexts.front().isEmpty()) << "nobody first";
    // The empty row is left out of the sorting, since it stands first by rule. The rest must
    // already be in order when case is ignored.
    QStringList sorted = loginTexts.mid(1);
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(loginTexts.mid(1), sorted);
    // Looks up the link picked in the screen, which proves that the row's data is a real key of
    // the in-memory copy.
    const Record* employee = per.FindByKey(chosenEmployee);
    ASSERT_NE(employee, nullptr);
    EXPECT_EQ(loginTexts[2], session.Data().Per().InfoText(*employee));
    EXPECT_EQ(deptTexts.size(), session.Copies().DeptMem().RecordCount() + 1);
    EXPECT_TRUE(deptTexts.contains(deptText));
    // With no record to take an info text from, the box shows the link itself in display form.
    EXPECT_EQ(alwaysInShown, Link::Display(gone));
    EXPECT_FALSE(deptEnabledBefore) << "Show All Departments is on";
    EXPECT_TRUE(deptEnabledAfter);

    EXPECT_EQ(program.Workstation().loginLink, chosenEmployee);
    EXPECT_EQ(program.Workstation().defDept, deptLink);
    // The handler read this box but did not change it, so OK must write the old link back and not
    // clear it.
    EXPECT_EQ(program.Workstation().alwaysIn, gone);
    EXPECT_EQ(session.Store().Read(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("LoginLink")).value_or(QVariant()).toString(),
              chosenEmployee);
}

}  // namespace
}  // namespace horvik::ui
