/*
 * Checks the settings of one workstation, which come from three places: the location record, the
 * user's store and the machine-wide store. The OverrideLoc switch decides whether the overridable
 * values are taken from the location record or from the store. Writing stores the user's values
 * first and the machine-wide ones after them, so a refused machine write leaves a partial save.
 * The settings screen is tested on top of the same read and write functions, without showing a
 * window.
 */
#include "core/HorvikError.h"
#include "core/Settings.h"
#include "shell/WorkstationSettings.h"
#include "shell/WorkstationSettingsDialog.h"
#include "store/TableDef.h"
#include "store/schema/LocTable.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace horvik {
namespace {

class WorkstationSettingsTest : public ::testing::Test {
protected:
    // The values differ from the defaults that apply under the override, for example 7 against 20
    // for IdleLogout and 5 against 1 for Refresh, so a test can tell which source a setting came
    // from.
    WorkstationSettingsTest() {
        // The table definition has to be filled before a record is built on it.
        schema::DefineLoc(m_locDef);
        m_loc = Record(&m_locDef);
        m_loc.Set(Loc::IdleLogout, 7);
        m_loc.Set(Loc::IdleShutdown, 8);
        m_loc.Set(Loc::IdleClockout, 9);
        m_loc.Set(Loc::IdleClockin, true);
        m_loc.Set(Loc::CloseClockout, true);
        m_loc.Set(Loc::UpdatePC, false);
        m_loc.Set(Loc::UseTZ, true);
        m_loc.Set(Loc::StartTiny, true);
        m_loc.Set(Loc::Refresh, 5);
        m_loc.Set(Loc::ScanDlg, false);
    }

    // Stores a value where the per-user settings are kept, without going through
    // WriteWorkstationSettings, so a test can plant values that function might not produce.
    void User(const char* name, const QVariant& v) {
        m_store.Write(SettingsScope::User, QStringLiteral("Startup"), QString::fromLatin1(name), v);
    }

    // Declared before m_loc, which is built from its address, so it outlives the record.
    TableDef m_locDef{QStringLiteral("Loc")};
    Record m_loc;
    MemorySettings m_store;
};

TEST_F(WorkstationSettingsTest, AFreshWorkstationTakesTheLocationValues) {
    WorkstationSettings s = ReadWorkstationSettings(m_store, m_loc);
    EXPECT_FALSE(s.overrideLoc);
    EXPECT_EQ(s.idleLogout, 7);
    EXPECT_EQ(s.idleShutdown, 8);
    EXPECT_EQ(s.idleClockout, 9);
    EXPECT_TRUE(s.idleClockin);
    EXPECT_TRUE(s.closeClockout);
    EXPECT_FALSE(s.updatePC);
    EXPECT_TRUE(s.useTZ);
    EXPECT_TRUE(s.startTiny);
    EXPECT_EQ(s.refresh, 5);
    EXPECT_FALSE(s.scanDlg);
    // Of its own values "Show All Departments" is on by default.
    EXPECT_TRUE(s.ignoreDept);
    EXPECT_EQ(s.scanPort, 0);
    EXPECT_TRUE(s.loginLink.isEmpty());
}

TEST_F(WorkstationSettingsTest, WithTheOverrideTheStoredValuesAndTheirDefaultsApply) {
    // Only the switch is stored at this point, so the values that follow are the defaults under
    // the override and not those of the location.
    User("OverrideLoc", true);
    WorkstationSettings fresh = ReadWorkstationSettings(m_store, m_loc);
    EXPECT_EQ(fresh.idleLogout, 20);
    EXPECT_EQ(fresh.refresh, 1);
    EXPECT_TRUE(fresh.updatePC);
    EXPECT_TRUE(fresh.scanDlg);
    EXPECT_FALSE(fresh.idleClockin);

    User("IdleLogout", 3);
    User("Refresh", 90);
    // The stored link has 28 characters and is cut to its first 20 on reading.
    User("LoginLink", QStringLiteral("0001000000010123456789ABCDEF"));
    // Machine-wide values are stored under an empty key, unlike the per-user ones under "Startup".
    m_store.Write(SettingsScope::Machine, QString(), QStringLiteral("ScanPort"), 2);
    WorkstationSettings s = ReadWorkstationSettings(m_store, m_loc);
    EXPECT_EQ(s.idleLogout, 3);
    EXPECT_EQ(s.refresh, 1) << "a refresh of 60 or more reads as 1";
    EXPECT_EQ(s.loginLink, QStringLiteral("00010000000101234567"));
    EXPECT_EQ(s.scanPort, 2) << "written as ScanPort, read as Scanport";
}

TEST_F(WorkstationSettingsTest, OverridableValuesTypedWithTheOverrideOffAreReplacedAfterSaving) {
    WorkstationSettings s = ReadWorkstationSettings(m_store, m_loc);
    // The 99 does reach the store, but with the override off the next read takes 7 from the
    // location again. noAlarms is not overridable and so survives.
    s.idleLogout = 99;
    s.noAlarms = true;
    WriteWorkstationSettings(m_store, s);
    EXPECT_EQ(m_store.ReadInt(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 0), 99);
    WorkstationSettings again = ReadWorkstationSettings(m_store, m_loc);
    EXPECT_EQ(again.idleLogout, 7);
    EXPECT_TRUE(again.noAlarms);
}

TEST_F(WorkstationSettingsTest, ARefusedMachineWriteKeepsTheUserValuesAndSaysWhy) {
    m_store.SetMachineReadOnly(true);
    WorkstationSettings s;
    s.defDept = QStringLiteral("000100000003");
    s.useFP = 2;
    try {
        WriteWorkstationSettings(m_store, s);
        FAIL() << "a refused write passed";
    } catch (const HorvikError& e) {
        // Only the end is compared, because the text begins with the cause of the refusal,
        // followed by a blank line and this advice.
        EXPECT_TRUE(e.Text().endsWith(QStringLiteral("\r\n\r\nYou need to run Horvik as Administrator to save these settings.")));
    }
    // The per-user value is there despite the exception, so callers must not take a failed write
    // to mean that nothing changed.
    EXPECT_EQ(m_store.ReadText(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("DefDept")),
              QStringLiteral("000100000003"));
    EXPECT_FALSE(m_store.Read(SettingsScope::Machine, QString(), QStringLiteral("UseFP")).has_value());
}

TEST_F(WorkstationSettingsTest, SettingsReadAndWriteByTheirStoredNames) {
    WorkstationSettings s;
    // Names match whatever their case: "idlelogout" sets the value that is listed as IdleLogout.
    EXPECT_TRUE(SetWorkstationSetting(s, QStringLiteral("idlelogout"), QStringLiteral("15")));
    EXPECT_TRUE(SetWorkstationSetting(s, QStringLiteral("RestrictIn"), QStringLiteral("Yes")));
    // A value that cannot be read is refused and leaves the setting alone, so RestrictIn is still
    // Yes in the lines below.
    EXPECT_FALSE(SetWorkstationSetting(s, QStringLiteral("RestrictIn"), QStringLiteral("maybe")));
    EXPECT_FALSE(SetWorkstationSetting(s, QStringLiteral("Nothing"), QStringLiteral("1")));
    EXPECT_FALSE(SetWorkstationSetting(s, QStringLiteral("Refresh"), QStringLiteral("x")));
    const QStringList lines = WorkstationSettingLines(s);
    // There is one line for each setting, so this number has to follow when a setting is added or
    // removed.
    EXPECT_EQ(lines.size(), 23);
    EXPECT_TRUE(lines.contains(QStringLiteral("IdleLogout=15")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RestrictIn=Yes")));
    EXPECT_EQ(lines.front(), QStringLiteral("OverrideLoc=No"));
}

TEST_F(WorkstationSettingsTest, TheScannerDeviceIsMachineWideAndNeverCut) {
    // At 52 characters this path is well past the 20 at which the login link is cut.
    const QString device = QStringLiteral("/dev/serial/by-id/usb-Barcode_Reader_0123456789-if00");
    WorkstationSettings s;
    ASSERT_TRUE(SetWorkstationSetting(s, QStringLiteral("ScanDevice"), device));
    WriteWorkstationSettings(m_store, s);
    EXPECT_EQ(m_store.ReadText(SettingsScope::Machine, QString(), QStringLiteral("ScanDevice")), device);
    EXPECT_EQ(ReadWorkstationSettings(m_store, m_loc).scanDevice, device);
}

TEST_F(WorkstationSettingsTest, TheSettingsScreenEnablesItsControlsByTheirSwitches) {
    struct Case {
        int useFP;
        bool ignoreDept;
        bool overrideLoc;
        bool allowPwd, defDept, overrides;
    };
    // The password option needs useFP other than 0, the default department needs ignoreDept off,
    // and the overrides follow overrideLoc directly.
    const Case cases[] = {{0, true, false, false, false, false},
                          {1, true, false, true, false, false},
                          {2, false, true, true, true, true}};
    for (const Case& c : cases) {
        WorkstationSettings s;
        s.useFP = c.useFP;
        s.ignoreDept = c.ignoreDept;
        s.overrideLoc = c.overrideLoc;
        // The screen gets the values as an argument, so the rows need nothing in the store.
        const Twscfg screen(m_store, m_loc, s);
        EXPECT_EQ(screen.IsAllowPasswordEnabled(), c.allowPwd) << c.useFP;
        EXPECT_EQ(screen.IsDefaultDepartmentEnabled(), c.defDept) << c.useFP;
        EXPECT_EQ(screen.AreOverridesEnabled(), c.overrides) << c.useFP;
    }
    // The inner parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Twscfg::PortEntries(), (QStringList{QStringLiteral("Not Installed"), QStringLiteral("COM1"),
                                                  QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")}));
    EXPECT_EQ(Twscfg::ReaderEntries().size(), 3);
}

TEST_F(WorkstationSettingsTest, TheSettingsScreensOkWritesAndReadsBack) {
    ReadyCounter ready;
    test::ScriptedInteraction ui(ready);
    Twscfg screen(m_store, m_loc, ReadWorkstationSettings(m_store, m_loc));
    screen.values.idleLogout = 3;  // typed while the override is off: written, then the location's again
    screen.values.useFP = 1;
    screen.values.scanPort = 2;
    // Accepting writes the typed values and then reads them back into Saved. That is why the store
    // holds 3 for IdleLogout while Saved shows the location's 7.
    EXPECT_TRUE(screen.TryAccept(ui));
    EXPECT_EQ(m_store.ReadInt(SettingsScope::User, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 0), 3);
    EXPECT_EQ(screen.Saved().idleLogout, 7);
    EXPECT_EQ(screen.Saved().scanPort, 2);
    EXPECT_TRUE(screen.HasFingerprintReader());
    EXPECT_TRUE(ui.Messages().empty());

    // From here the per-user part of a save succeeds and the machine-wide part is refused.
    // TryAccept turns that refusal into one message and a false result instead of letting the
    // exception out.
    m_store.SetMachineReadOnly(true);
    screen.values.useFP = 0;
    screen.values.noAlarms = true;
    EXPECT_FALSE(screen.TryAccept(ui));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_TRUE(ui.Messages()[0].text.endsWith(QStringLiteral("You need to run Horvik as Administrator to save these settings.")));
    EXPECT_TRUE(screen.Saved().noAlarms) << "the per-user values were written before the refusal";
    // HasFingerprintReader follows what was saved, not what was typed: useFP is 0 on the screen
    // but still 1 in the machine-wide store.
    EXPECT_TRUE(screen.HasFingerprintReader()) << "the machine-wide reader stays as it was";
}

}  // namespace
}  // namespace horvik
