/*
 * Checks how the main window's view state moves between a settings store and memory. ReadViewState
 * fills gaps and unusable values with defaults, some of them derived from today's date, and
 * WriteViewState stores the state under fixed key and value names. ViewStateKeeper sits on top: it
 * reads the store once, hands out the state for changes and saves it again. In-memory stores
 * replace the real one, and one store that refuses writes shows which failures are passed on.
 */
#include "core/HorvikError.h"
#include "core/Settings.h"
#include "shell/ViewState.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>
#include <string>

namespace horvik {
namespace {

// Dates are stored as day numbers in which day 0 is 30 December 1899. Passing a fixed day keeps
// the default dates the same on each run.
const QDate kToday(2024, 3, 4);  // day number 45355

// A store that has nothing and refuses every write, like a registry without access.
class RefusingSettings final : public Settings {
public:
    std::optional<QVariant> Read(SettingsScope, const QString&, const QString&) const override { return std::nullopt; }
    void Write(SettingsScope, const QString&, const QString& name, const QVariant&) override {
        throw HorvikError(QStringLiteral("Unable to write the setting \"%1\": access denied.").arg(name));
    }
};

TEST(ViewStateTest, FreshUserWritesEveryValueWithItsDefault) {
    struct Case {
        const char* key;
        const char* name;
        QVariant value;
    };
    // The default period is the two weeks up to today: 45355 - 14 = 45341, which is 19 February
    // 2024.
    const Case cases[] = {
        {"Appearance", "clockpanel", 180},
        {"Appearance", "RptUser", QString()},
        {"Appearance", "StartDate", 45341},
        {"Appearance", "EndDate", 45355},
        {"Appearance", "AllEmpsVar", true},
        {"Appearance", "AllLocsVar", true},
        {"Appearance", "CLocVar", 0},
        {"Appearance", "IncludeInactive", false},
        {"Appearance", "IncludeLunch", false},
        {"Appearance", "IncPaySum", true},
        {"Appearance", "ShowDept", QString()},
        {"Appearance", "EmpFilter", 0},
        {"Appearance", "ShowLunch", 0},
        {"Appearance", "ClockDisplayMode", 1},
        {"Appearance", "MilitaryTime", false},
        {"Appearance", "DigitalColor", 0xFFFFFF},
        {"Appearance", "cmTrayIcon", false},
        {"Appearance", "cmTimeClock", true},
        {"Appearance", "cmShowClockedIn", true},
        {"Appearance", "cmShowtinytoolbar", false},
        {"Appearance", "cmshowtoolbar", true},
        {"Appearance", "Stayontop.ImageIndex", 20},
        {"Paths", "QBPath", QString()},
    };
    // The state is read from one empty store and written to another, so each value found
    // afterwards was put there by WriteViewState.
    MemorySettings fresh;
    const ViewState state = ReadViewState(fresh, kToday);
    EXPECT_FALSE(state.showReportList);
    EXPECT_EQ(state.startDate, QDate(2024, 2, 19));
    EXPECT_EQ(state.endDate, kToday);

    MemorySettings written;
    WriteViewState(written, state);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stored = written.Read(SettingsScope::User, QString::fromLatin1(c.key), QString::fromLatin1(c.name));
        ASSERT_TRUE(stored.has_value());
        // Comparing as text ignores the number type a value was stored with, but not its meaning:
        // a true stored as 1 would read "1" and differ from "true".
        EXPECT_EQ(stored->toString(), c.value.toString());
    }
    EXPECT_FALSE(written.Read(SettingsScope::User, QStringLiteral("Appearance"), QStringLiteral("ShowReportList")))
        << "the report list's own setting is only read here";
}

TEST(ViewStateTest, StoredValuesReadBackAndOddOnesFallBack) {
    struct Case {
        const char* name;
        QVariant stored;
        // Each row brings its own check, so one table can cover fields of different types.
        std::function<bool(const ViewState&)> holds;
    };
    // A stored height of 250 is kept, while 150 and the text "tall" both read as the default 180.
    // The row with SHOWREPORTLIST shows that names match whatever their case and that 1 counts as
    // true.
    const Case cases[] = {
        {"clockpanel", 250, [](const ViewState& s) { return s.clockPanel == 250; }},
        {"clockpanel", 150, [](const ViewState& s) { return s.clockPanel == 180; }},
        {"clockpanel", QStringLiteral("tall"), [](const ViewState& s) { return s.clockPanel == 180; }},
        {"StartDate", 45000, [](const ViewState& s) { return s.startDate == QDate(2023, 3, 15); }},
        {"EndDate", QStringLiteral("soon"), [](const ViewState& s) { return s.endDate == kToday; }},
        {"ShowReportList", true, [](const ViewState& s) { return s.showReportList; }},
        {"SHOWREPORTLIST", 1, [](const ViewState& s) { return s.showReportList; }},
        {"ClockDisplayMode", 0, [](const ViewState& s) { return s.clockDisplayMode == kAnalogClock; }},
        {"cmTimeClock", false, [](const ViewState& s) { return !s.timeClock; }},
        {"Stayontop.ImageIndex", 21, [](const ViewState& s) { return s.stayOnTopImageIndex == kNormalPlaceImage; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.stored.toString().toStdString());
        // A new store for each row, so a row sees its own value and defaults for everything else.
        MemorySettings store;
        store.Write(SettingsScope::User, QStringLiteral("Appearance"), QString::fromLatin1(c.name), c.stored);
        EXPECT_TRUE(c.holds(ReadViewState(store, kToday)));
    }
}

TEST(ViewStateTest, WrittenStateReadsBackUnchanged) {
    // The values set here differ from the defaults listed in the first test, so a field left out
    // of reading or writing shows up as a difference. showReportList is left alone because
    // WriteViewState does not store it, and a changed value would not come back.
    ViewState state;
    state.clockPanel = 240;
    state.rptUser = QStringLiteral("00010000002A");
    state.startDate = QDate(2024, 1, 1);
    state.endDate = QDate(2024, 1, 31);
    state.allEmps = false;
    state.allLocs = false;
    state.cLoc = 3;
    state.includeInactive = true;
    state.includeLunch = true;
    state.incPaySum = false;
    state.showDept = QStringLiteral("000100000007");
    state.empFilter = 2;
    state.showLunch = 3;
    state.clockDisplayMode = kAnalogClock;
    state.militaryTime = true;
    state.digitalColor = 0x00FF00;
    state.trayIcon = true;
    state.timeClock = false;
    state.showClockedIn = false;
    state.showTinyToolbar = true;
    state.showToolbar = false;
    state.stayOnTopImageIndex = kNormalPlaceImage;
    state.qbPath = QStringLiteral("C:/Books/company.qbw");

    MemorySettings store;
    WriteViewState(store, state);
    EXPECT_EQ(ReadViewState(store, kToday), state);
}

TEST(ViewStateTest, ReadOnceAfterStartUp) {
    MemorySettings store;
    store.Write(SettingsScope::User, QStringLiteral("Appearance"), QStringLiteral("clockpanel"), 300);
    ViewStateKeeper keeper;
    EXPECT_TRUE(keeper.Load(store, kToday));
    EXPECT_EQ(keeper.State().clockPanel, 300);

    // Changes the state in memory and then the store behind it: memory holds 220 and the store
    // 400. The second Load returns false and must leave the 220 in place, or changes made since
    // start-up would be lost.
    keeper.State().clockPanel = 220;
    store.Write(SettingsScope::User, QStringLiteral("Appearance"), QStringLiteral("clockpanel"), 400);
    EXPECT_FALSE(keeper.Load(store, kToday));
    EXPECT_EQ(keeper.State().clockPanel, 220);

    // Saving overwrites the 400 in the store with the 220 from memory.
    keeper.Save(store);
    EXPECT_EQ(store.ReadInt(SettingsScope::User, QStringLiteral("Appearance"), QStringLiteral("clockpanel"), 0), 220);
}

TEST(ViewStateTest, OnlyTheTinyToolbarStateIgnoresAFailingWrite) {
    RefusingSettings store;
    EXPECT_NO_THROW(WriteStayOnTopImage(store, kNormalPlaceImage));
    // ReadViewState does not write, so the exception can come only from WriteViewState, which
    // passes the refusal on.
    EXPECT_THROW(WriteViewState(store, ReadViewState(store, kToday)), HorvikError);

    // Repeats the write on a working store, because a function that did nothing would also pass
    // the check for no exception.
    MemorySettings good;
    WriteStayOnTopImage(good, kNormalPlaceImage);
    EXPECT_EQ(ReadViewState(good, kToday).stayOnTopImageIndex, kNormalPlaceImage);
}

}  // namespace
}  // namespace horvik
