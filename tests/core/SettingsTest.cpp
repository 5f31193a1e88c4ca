/*
 * Checks typed settings addressed by scope, key and name. The parameterised suite runs each of its
 * tests once on a store in memory and once on a store in two ini files, through the common
 * Settings interface, so both must give the same answers. A factory row supplies what the tests do
 * not reach through that interface: building the store and making its machine scope read-only. The
 * tests after the suite deal with the ini store alone: what stands in its files, flags written as
 * numbers, and a file that cannot be made.
 */
#include "core/HorvikError.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <functional>
#include <memory>
#include <ostream>

#include "support/TempDir.h"

namespace horvik {
namespace {

// Both stores must behave alike: the logic is tested against memory and runs against the real store.
struct StoreFactory {
    // Becomes part of the test name, so it may hold only letters, digits and underscores, as
    // GoogleTest requires.
    const char* name;
    // Gets the test's own folder so that file stores of different tests do not meet; the memory
    // store ignores it.
    std::function<std::unique_ptr<Settings>(const test::TempDir&)> make;
    // Casts the store to its concrete type, so it must be given a store made by the same row;
    // another kind would throw std::bad_cast.
    std::function<void(Settings&, bool)> setMachineReadOnly;
};

const StoreFactory kStores[] = {
    {"Memory", [](const test::TempDir&) { return std::make_unique<MemorySettings>(); },
     [](Settings& s, bool readOnly) { dynamic_cast<MemorySettings&>(s).SetMachineReadOnly(readOnly); }},
    {"IniFiles",
     [](const test::TempDir& dir) {
         return std::make_unique<QtSettingsStore>(dir.File(QStringLiteral("user.ini")),
                                                  dir.File(QStringLiteral("machine.ini")));
     },
     [](Settings& s, bool readOnly) { dynamic_cast<QtSettingsStore&>(s).SetMachineReadOnly(readOnly); }},
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it the row would be
// shown as raw bytes.
void PrintTo(const StoreFactory& store, std::ostream* os) { *os << store.name; }

class SettingsTest : public ::testing::TestWithParam<StoreFactory> {
protected:
    // The store is made here and not in a constructor list, from the row that GetParam gives for
    // this run.
    void SetUp() override { m_store = GetParam().make(m_dir); }

    test::TempDir m_dir;
    // Declared after m_dir and therefore destroyed before it, while the folder with the store's
    // files still exists.
    std::unique_ptr<Settings> m_store;
};

constexpr auto kUser = SettingsScope::User;
constexpr auto kMachine = SettingsScope::Machine;

TEST_P(SettingsTest, ValuesReadBackByKind) {
    Settings& s = *m_store;
    s.Write(kUser, QString(), QStringLiteral("AccessMethod"), 0);
    s.Write(kUser, QString(), QStringLiteral("ServerName"), QStringLiteral("horvik@db1"));
    s.Write(kUser, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 15);
    s.Write(kUser, QStringLiteral("Startup"), QStringLiteral("StartTiny"), true);
    s.Write(kUser, QStringLiteral("Startup"), QStringLiteral("NoAlarms"), false);
    s.Write(kMachine, QString(), QStringLiteral("ScanPort"), 3);
    s.Write(kMachine, QString(), QStringLiteral("AllowPwd"), true);

    // Each fallback in these reads differs from the stored value, so a read that misses the value
    // cannot pass by accident.
    EXPECT_EQ(s.ReadInt(kUser, QString(), QStringLiteral("AccessMethod"), 1), 0);
    EXPECT_EQ(s.ReadText(kUser, QString(), QStringLiteral("ServerName")), QStringLiteral("horvik@db1"));
    EXPECT_EQ(s.ReadInt(kUser, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 0), 15);
    EXPECT_TRUE(s.ReadBool(kUser, QStringLiteral("Startup"), QStringLiteral("StartTiny"), false));
    EXPECT_FALSE(s.ReadBool(kUser, QStringLiteral("Startup"), QStringLiteral("NoAlarms"), true));
    EXPECT_EQ(s.ReadInt(kMachine, QString(), QStringLiteral("ScanPort"), 0), 3);
    EXPECT_TRUE(s.ReadBool(kMachine, QString(), QStringLiteral("AllowPwd"), false));
    // A value written as a number can also be read as text.
    EXPECT_EQ(s.ReadText(kUser, QStringLiteral("Startup"), QStringLiteral("IdleLogout")), QStringLiteral("15"));
}

TEST_P(SettingsTest, MissingValuesGiveTheFallback) {
    Settings& s = *m_store;
    EXPECT_FALSE(s.Read(kUser, QString(), QStringLiteral("AccessMethod")).has_value());
    EXPECT_EQ(s.ReadInt(kUser, QString(), QStringLiteral("AccessMethod"), 1), 1);
    EXPECT_TRUE(s.ReadBool(kUser, QString(), QStringLiteral("UpdatePC"), true));
    // A null and an empty QString compare equal, so this does not tell which of the two comes
    // back.
    EXPECT_EQ(s.ReadText(kUser, QString(), QStringLiteral("ServerName")), QString());
    EXPECT_EQ(s.ReadText(kUser, QString(), QStringLiteral("ServerName"), QStringLiteral("none")),
              QStringLiteral("none"));
    // A value under another key or in the other scope is not this one.
    s.Write(kUser, QStringLiteral("Startup"), QStringLiteral("Refresh"), 5);
    // The value 5 was written under the Startup key in the user scope. Neither the same name
    // without a key nor the same key in the machine scope may find it.
    EXPECT_EQ(s.ReadInt(kUser, QString(), QStringLiteral("Refresh"), -1), -1);
    EXPECT_EQ(s.ReadInt(kMachine, QStringLiteral("Startup"), QStringLiteral("Refresh"), -1), -1);
}

// The reads use -1 and true as fallbacks, so those results can mean that the text was not
// understood. For example "0" gives false against a fallback of true, so it was really read, while
// "abc" gives true only because the fallback is true. Numbers other than 0 count as true, and the
// words true and false are no integers.
TEST_P(SettingsTest, TextsThatAreNoValueOfTheKindGiveTheFallback) {
    Settings& s = *m_store;
    const struct {
        const char* stored;
        int asInt;
        bool asBool;
    } cases[] = {
        {"12", 12, true},     {"0", 0, false},    {"-2", -2, true},  {"true", -1, true},
        {"false", -1, false}, {"TRUE", -1, true}, {"abc", -1, true},  // neither reads, so both give their fallbacks
        {"", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The same name is overwritten for each row, so every read sees just the latest text.
        s.Write(kUser, QString(), QStringLiteral("Value"), QString::fromLatin1(c.stored));
        EXPECT_EQ(s.ReadInt(kUser, QString(), QStringLiteral("Value"), -1), c.asInt);
        EXPECT_EQ(s.ReadBool(kUser, QString(), QStringLiteral("Value"), true), c.asBool);
    }
}

TEST_P(SettingsTest, NamesIgnoreCaseAsInTheRegistry) {
    Settings& s = *m_store;
    s.Write(kMachine, QString(), QStringLiteral("ScanPort"), 3);
    EXPECT_EQ(s.ReadInt(kMachine, QString(), QStringLiteral("Scanport"), 0), 3);
    // Writing under another spelling must replace the value and not add a second one beside it:
    // the first spelling then reads 4, not 3.
    s.Write(kMachine, QString(), QStringLiteral("Scanport"), 4);
    EXPECT_EQ(s.ReadInt(kMachine, QString(), QStringLiteral("ScanPort"), 0), 4);
    s.Write(kUser, QStringLiteral("Startup"), QStringLiteral("Refresh"), 2);
    // Keys ignore case in the same way as names.
    EXPECT_EQ(s.ReadInt(kUser, QStringLiteral("STARTUP"), QStringLiteral("refresh"), 0), 2);
}

TEST_P(SettingsTest, KeysMayUseTheRegistrysBackslash) {
    Settings& s = *m_store;
    // The doubled backslash in the source is a single one in the key. It separates levels just as
    // a slash does, so both spellings below reach the same value.
    s.Write(kUser, QStringLiteral("Views\\Times"), QStringLiteral("Columns"), QStringLiteral("In,Out"));
    EXPECT_EQ(s.ReadText(kUser, QStringLiteral("Views/Times"), QStringLiteral("Columns")), QStringLiteral("In,Out"));
    EXPECT_EQ(s.ReadText(kUser, QStringLiteral("Views\\Times"), QStringLiteral("Columns")), QStringLiteral("In,Out"));
}

TEST_P(SettingsTest, MachineScopeReadOnlyRefusesWrites) {
    Settings& s = *m_store;
    // Written before the scope is locked, so that there is an old value which the refused write
    // could damage.
    s.Write(kMachine, QString(), QStringLiteral("UseFP"), 1);
    GetParam().setMachineReadOnly(s, true);
    try {
        s.Write(kMachine, QString(), QStringLiteral("UseFP"), 2);
        // Without this a write that is let through would leave the try block quietly and the test
        // would go on.
        FAIL() << "the write went through";
    } catch (const HorvikError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
        // The message has to name the setting, so the user can tell which one was refused.
        EXPECT_TRUE(e.Text().contains(QStringLiteral("UseFP")));
    }
    // The refused value must not linger in the store either: the read still gives 1, not 2.
    EXPECT_EQ(s.ReadInt(kMachine, QString(), QStringLiteral("UseFP"), 0), 1);
    // The user's own values are still written.
    EXPECT_NO_THROW(s.Write(kUser, QString(), QStringLiteral("UpdatePC"), false));
    EXPECT_FALSE(s.ReadBool(kUser, QString(), QStringLiteral("UpdatePC"), true));
    // The lock can be lifted again, after which the same write succeeds.
    GetParam().setMachineReadOnly(s, false);
    s.Write(kMachine, QString(), QStringLiteral("UseFP"), 2);
    EXPECT_EQ(s.ReadInt(kMachine, QString(), QStringLiteral("UseFP"), 0), 2);
}

// The generator puts the store's name in place of a bare index, so a failure shows at once whether
// the memory or the ini store is concerned.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsTest, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<StoreFactory>& row) { return std::string(row.param.name); });

TEST(QtSettingsStoreTest, ValuesLiveInTheGivenIniFiles) {
    test::TempDir dir;
    const QString userFile = dir.File(QStringLiteral("user.ini"));
    const QString machineFile = dir.File(QStringLiteral("machine.ini"));
    {
        // The store is destroyed at the end of this block, so the checks that follow do not depend
        // on when a living store writes its values out.
        QtSettingsStore store(userFile, machineFile);
        store.Write(kUser, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 15);
        store.Write(kUser, QString(), QStringLiteral("ServerName"), QStringLiteral("horvik@db1"));
        store.Write(kMachine, QString(), QStringLiteral("AllowPwd"), true);
    }
    QSettings user(userFile, QSettings::IniFormat);
    // Read with plain QSettings to pin the layout: key and name are joined by a slash, and a name
    // without a key stands at the top level.
    EXPECT_EQ(user.value(QStringLiteral("Startup/IdleLogout")).toInt(), 15);
    EXPECT_EQ(user.value(QStringLiteral("ServerName")).toString(), QStringLiteral("horvik@db1"));
    // The machine value must not leak into the user's file.
    EXPECT_FALSE(user.contains(QStringLiteral("AllowPwd")));
    QSettings machine(machineFile, QSettings::IniFormat);
    EXPECT_TRUE(machine.value(QStringLiteral("AllowPwd")).toBool());

    // A second store on the same files sees everything, with its kinds.
    QtSettingsStore again(userFile, machineFile);
    // An ini file keeps just text, so the number and the flag have to be converted back from it
    // when they are read.
    EXPECT_EQ(again.ReadInt(kUser, QStringLiteral("Startup"), QStringLiteral("IdleLogout"), 0), 15);
    EXPECT_EQ(again.ReadText(kUser, QString(), QStringLiteral("ServerName")), QStringLiteral("horvik@db1"));
    EXPECT_TRUE(again.ReadBool(kMachine, QString(), QStringLiteral("AllowPwd"), false));
}

TEST(QtSettingsStoreTest, FlagsKeptAsNumbersReadAsBooleans) {
    test::TempDir dir;
    const QString userFile = dir.File(QStringLiteral("user.ini"));
    {
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QSettings treats the General section as the top level, so these names are found with an
        // empty key. The 2 shows that a flag is true for a number other than 1 too.
        file.write("[General]\nUseFP=1\nNoAlarms=0\nStartTiny=2\n");
    }
    QtSettingsStore store(userFile, dir.File(QStringLiteral("machine.ini")));
    EXPECT_TRUE(store.ReadBool(kUser, QString(), QStringLiteral("UseFP"), false));
    // The fallback is the opposite of the expected answer, so the 0 in the file must have been
    // read.
    EXPECT_FALSE(store.ReadBool(kUser, QString(), QStringLiteral("NoAlarms"), true));
    EXPECT_TRUE(store.ReadBool(kUser, QString(), QStringLiteral("StartTiny"), false));
    EXPECT_EQ(store.ReadInt(kUser, QString(), QStringLiteral("usefp"), 0), 1);
}

TEST(QtSettingsStoreTest, AFileThatCannotBeWrittenThrows) {
    test::TempDir dir;
    // Below a plain file no folder can be made, whoever runs the test.
    QFile plain(dir.File(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Only the machine file lies below the plain file; the user file is in a usable folder, so the
    // two scopes can be told apart.
    QtSettingsStore store(dir.File(QStringLiteral("user.ini")), dir.File(QStringLiteral("plain/machine.ini")));
    EXPECT_THROW(store.Write(kMachine, QString(), QStringLiteral("ScanPort"), 1), HorvikError);
    // After the failed write the value must not stay behind in memory, or the program would see a
    // setting that was never saved.
    EXPECT_FALSE(store.Read(kMachine, QString(), QStringLiteral("ScanPort")).has_value());
    // A failure in one scope does not stop writes to the other.
    EXPECT_NO_THROW(store.Write(kUser, QString(), QStringLiteral("Refresh"), 1));
}

}  // namespace
}  // namespace horvik
