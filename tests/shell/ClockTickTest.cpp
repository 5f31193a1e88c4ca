/*
 * Runs the workstation's periodic tick one call at a time against a fixed clock and a fake
 * workstation, and compares the actions it causes as one string of words. A tick shows the time
 * first and stops there when the ready counter is lowered or the database is away. Otherwise it
 * goes on to the clock check, the idle rules, the finger, the scanned codes and the cache work,
 * with the counter lowered meanwhile. The tests steer it through the public fields of the fake and
 * through the workstation settings, both of which may change between ticks. Time moves only when a
 * test moves the clock, so the distance to the next full minute decides whether cache words
 * appear.
 */
#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/ProgramLog.h"
#include "core/ReadyCounter.h"
#include "shell/ClockTick.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik {
namespace {

// The scanner, the reader, the idle time and every other room at once. Each action is written to one
// log as a word ("ScanAction E1 window"), so a test states the calls of a tick in their order; a
// call named in failIn throws instead of returning.
class FakeWorkstation final : public IdleSource, public TickInput, public TickActions {
public:
    explicit FakeWorkstation(const Clock& clock) : m_clock(clock) {}

    // Inputs.
    int idleMinutes = 0;
    // Codes as the scanner delivers them, each ended by a carriage return; several may wait here
    // at once.
    QString scanned;
    bool pendingFinger = false;
    bool fingerWindowOnScreen = false;
    QString identifiedLink;

    // State of the other rooms.
    bool connected = true;
    // On the scale of the monotonic clock. A negative value makes the check overdue at once
    // without moving the clock.
    std::int64_t lastClockCheckMs = 0;
    std::map<QString, TickEmployee> employees;  // by link, the in-memory copy of Per
    std::map<QString, QString> scanIds;         // ScanID of active employees -> link
    std::set<QString> clockedIn;
    // Set by hand and independent of the clockedIn set; only the tray hint uses it.
    int clockedInCount = 0;
    bool engineError = false;

    // Compared with the first word of a call, so "ScanAction" fails for any employee. When it
    // names a call, failure must hold an exception, because rethrowing an empty pointer is
    // undefined.
    std::string failIn;
    std::exception_ptr failure;
    // The ready counter as the named call saw it.
    std::string watch;
    // Stays empty when the watched call never came, which a test can tell apart from a counter of
    // 0.
    std::optional<int> readySeenByWatch;
    const ReadyCounter* ready = nullptr;

    std::vector<std::string> calls;
    int dateShown = 0;
    QString dateText;
    QString timeText;
    QString hint;
    int picture = 0;
    int endedAfterFatal = 0;

    // Joins the calls since the last Take and forgets them, so a test reads the work of its latest
    // ticks and nothing older. An empty string means that no logged action ran.
    std::string Take() {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
        calls.clear();
        return out;
    }

    int IdleMinutes() const override { return idleMinutes; }

    // Reading empties the input, as with a real buffer: a code is handed out once, and what a
    // held-back tick does not take stays for a later one.
    QString TakeScannedText() override {
        QString text = scanned;
        scanned.clear();
        return text;
    }
    bool HasPendingFinger() const override { return pendingFinger; }
    // The finger stops being pending before the call is logged, so it is used up even when the
    // call is made to throw.
    void ProcessFingerImage() override {
        pendingFinger = false;
        Call("ProcessFingerImage");
    }
    bool IsFingerprintWindowOnScreen() const override { return fingerWindowOnScreen; }
    QString TakeIdentifiedLink() override {
        QString link = identifiedLink;
        identifiedLink.clear();
        return link;
    }

    // Not written to the log: the time shows on each tick, and a word for it would turn up in each
    // expected string. The counter dateShown takes its place.
    void ShowDateTime(const QString& date, const QString& time) override {
        ++dateShown;
        dateText = date;
        timeText = time;
    }
    bool IsConnected() const override { return connected; }
    std::int64_t LastClockCheckMs() const override { return lastClockCheckMs; }
    // The time is recorded only after the logged call, so a check that throws leaves the old time
    // standing.
    void ClockCheck() override {
        Call("ClockCheck");
        lastClockCheckMs = m_clock.MonotonicMs();
    }
    // Emptying the set matters to the rule that clocks the workstation employee back in, since
    // that rule looks for an employee who is out.
    void IdleClockOut() override {
        Call("IdleClockOut");
        clockedIn.clear();
    }
    void IdleShutDown() override { Call("IdleShutDown"); }
    void IdleLogOut() override { Call("IdleLogOut"); }
    bool IsClockedIn(const QString& link) const override { return clockedIn.contains(link); }
    std::optional<TickEmployee> FindEmployee(const QString& link) const override {
        auto it = employees.find(link);
        if (it == employees.end()) return std::nullopt;
        return it->second;
    }
    // Goes through FindEmployee, so a code whose link has no employee gives nothing, just like an
    // unknown code. The map compares codes exactly, letter case included.
    std::optional<TickEmployee> FindActiveByScanId(const QString& code) const override {
        auto it = scanIds.find(code);
        if (it == scanIds.end()) return std::nullopt;
        return FindEmployee(it->second);
    }
    // Puts the employee in the set and never takes him out; a second punch shows only as a second
    // word in the log.
    void RunScanAction(const QString& link, bool showWindow) override {
        Call("ScanAction " + link.toStdString() + (showWindow ? " window" : " direct"));
        clockedIn.insert(link);
    }
    void RefreshCaches() override { Call("RefreshCaches"); }
    void ReloadCaches() override { Call("ReloadCaches"); }
    void RunAutomaticTasks() override { Call("RunAutomaticTasks"); }
    void ForgetEndedAlarms() override { Call("ForgetEndedAlarms"); }
    int ClockedInCount() const override { return clockedInCount; }
    // Tests failIn itself because it does not go through Call. The hint is set on each working
    // tick and would otherwise stand in each expected string.
    void ShowTrayHint(const QString& text, int pic) override {
        if (failIn == "ShowTrayHint") std::rethrow_exception(failure);
        hint = text;
        picture = pic;
    }
    bool IsEngineError(const std::exception&) const override { return engineError; }
    void EndAfterFatalError() override { ++endedAfterFatal; }

private:
    // The word before the first blank is the name, and a call without a blank is its own name. The
    // counter is read first, then the call is logged and only then may it throw, so the log also
    // shows the call that failed.
    void Call(const std::string& call) {
        const std::string name = call.substr(0, call.find(' '));
        if (name == watch && ready != nullptr) readySeenByWatch = ready->Value();
        calls.push_back(call);
        if (name == failIn) std::rethrow_exception(failure);
    }

    const Clock& m_clock;
};

// A workstation whose start-up is complete: the counter stands at 1. The clock starts on a Monday at
// 10:14:30 local time, away from the minute mark.
class ClockTickTest : public ::testing::Test {
protected:
    // One Raise brings the counter to 1, the value at which a tick may work. Both employees come
    // without a window override, so the workstation setting decides for them until a test changes
    // it.
    ClockTickTest() {
        ready.Raise();
        fake.ready = &ready;
        fake.employees[QStringLiteral("E1")] = {QStringLiteral("E1"), false, false};
        fake.employees[QStringLiteral("E2")] = {QStringLiteral("E2"), false, false};
        fake.scanIds[QStringLiteral("A1")] = QStringLiteral("E1");
        fake.scanIds[QStringLiteral("B2")] = QStringLiteral("E2");
    }

    static QDateTime At(int h, int m, int s) { return QDateTime(QDate(2024, 3, 4), QTime(h, m, s)); }
    // A fixed locale, so the expected texts do not depend on the machine that runs the tests.
    static DisplayFormats UsFormats() { return DisplayFormats(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Runs the first tick and forgets its calls, so a test sees only what its own ticks do.
    void WarmUp() {
        tick.Tick();
        fake.Take();
    }

    // The clock moves before the tick, so the time a test names is the time the tick sees.
    std::string TickAfter(std::int64_t ms) {
        clock.AdvanceMs(ms);
        tick.Tick();
        return fake.Take();
    }

    // The order of these members matters: they are built from top to bottom, ui needs the counter,
    // the log needs the directory and the clock, and the tick refers to nearly all of them. Being
    // last, the tick is also destroyed first.
    ReadyCounter ready;
    test::ScriptedInteraction ui{ready};
    FixedClock clock = FixedClock::AtLocal(At(10, 14, 30));
    FakeWorkstation fake{clock};
    WorkstationSettings ws;
    test::TempDir dir;
    ProgramLog log{dir.Path(), clock};
    // The fake is passed three times, once for each of its interfaces: idle time, input and
    // actions.
    ClockTick tick{{clock, ui, fake, fake, fake, ws, &log, UsFormats()}};
};

TEST_F(ClockTickTest, DateAndTimeShowOnEveryTick) {
    tick.Tick();
    EXPECT_EQ(fake.dateText, QStringLiteral("Monday, March 4, 2024"));
    EXPECT_EQ(fake.timeText, QStringLiteral("10:14:30 AM"));
    clock.AdvanceMs(1000);
    tick.Tick();
    EXPECT_EQ(fake.timeText, QStringLiteral("10:14:31 AM"));
    EXPECT_EQ(fake.dateShown, 2);
}

TEST_F(ClockTickTest, FirstTickClocksInTheWorkstationEmployeeThenRunsTheAutomaticTasks) {
    struct Case {
        const char* name;
        const char* clockinLink;
        bool clockedIn;
        const char* calls;
    };
    const Case cases[] = {
        {"no workstation employee", "", false, "RunAutomaticTasks"},
        {"employee out", "E1", false, "ScanAction E1 direct RunAutomaticTasks"},
        {"employee already in", "E1", true, "RunAutomaticTasks"},
        {"employee not on file", "E9", false, "RunAutomaticTasks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.clockinLink = QString::fromLatin1(c.clockinLink);
        fake.clockedIn.clear();
        if (c.clockedIn) fake.clockedIn.insert(ws.clockinLink);
        // A new tick object for each case, because the first-tick work happens once per object. It
        // gets no program log, which must be allowed.
        ClockTick first{{clock, ui, fake, fake, fake, ws, nullptr}};
        first.Tick();
        EXPECT_EQ(fake.Take(), c.calls);
        EXPECT_TRUE(first.HasRunFirstTick());
        // The first tick counts as a refresh and as a full reload although it calls neither, so
        // both waiting times start here.
        EXPECT_EQ(first.LastRefreshMs(), clock.MonotonicMs());
        EXPECT_EQ(first.LastFullReloadMs(), clock.MonotonicMs());
        // With the employee out again, a first-tick action that repeated itself would show as a
        // second ScanAction.
        fake.clockedIn.clear();
        clock.AdvanceMs(1000);
        first.Tick();
        EXPECT_EQ(fake.Take(), "") << "the first-tick actions happen once";
    }
}

enum class Cache { None, Refresh, Reload };

// The steps of a case build on one another: each advance counts from the tick before it, and the
// first one, of 0 ms, is the first tick itself.
struct RefreshCase {
    const char* name;
    QTime start;
    int refreshMinutes;
    std::vector<std::pair<std::int64_t, Cache>> steps;  // milliseconds to advance before a tick, and its work
};

// GoogleTest finds this function by the type of its argument and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class ClockTickRefreshTest : public ClockTickTest, public ::testing::WithParamInterface<RefreshCase> {};

// A tick on second 0 refreshes at once; one that misses the mark waits until more than the set
// minutes have passed since the last refresh. With two minutes, a refresh at 10:15:00 keeps the
// tick at 10:16:59 quiet, and the one at 10:17:05, 125 seconds later, refreshes again.
TEST_P(ClockTickRefreshTest, RefreshesOnTheMinuteOrAfterRefreshMinutesAndReloadsAfterAnHour) {
    const RefreshCase& c = GetParam();
    clock.Set(QDateTime(QDate(2024, 3, 4), c.start).toUTC());
    ws.refresh = c.refreshMinutes;
    std::int64_t advance = 0;
    for (const auto& [ms, expected] : c.steps) {
        advance += ms;
        SCOPED_TRACE(testing::Message() << "after " << advance << " ms");
        const std::string calls = TickAfter(ms);
        // Reload is looked for first, so a tick that did both would count as a reload.
        const Cache got = calls.find("ReloadCaches") != std::string::npos    ? Cache::Reload
                          : calls.find("RefreshCaches") != std::string::npos ? Cache::Refresh
                                                                             : Cache::None;
        EXPECT_EQ(static_cast<int>(got), static_cast<int>(expected)) << calls;
    }
}

// The limits are strict: 60000 ms after the first tick nothing happens, one more millisecond
// refreshes. A reload comes only when a refresh is due as well. After exactly an hour the changes
// are refreshed; the tick 1 ms later is past the hour but stays quiet, because the last refresh
// was 1 ms ago. In the last case the reload likewise waits until 60001 ms after the refresh. The
// case names become parts of test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTickRefreshTest,
    ::testing::Values(
        RefreshCase{"FullMinuteRefreshesAtOnce",
                    QTime(10, 14, 58),
                    1,
                    {{0, Cache::None},
                     {1000, Cache::None},
                     {1000, Cache::Refresh},
                     {1000, Cache::None},
                     {58000, Cache::None},
                     {1000, Cache::Refresh}}},
        RefreshCase{"FirstTickOnTheMinuteRefreshes", QTime(10, 15, 0), 1, {{0, Cache::Refresh}, {1000, Cache::None}}},
        RefreshCase{"MissedMinuteMarkRefreshesAfterMoreThanRefreshMinutes",
                    QTime(10, 14, 30),
                    1,
                    {{0, Cache::None}, {60000, Cache::None}, {1, Cache::Refresh}, {1000, Cache::None}}},
        RefreshCase{"RefreshTwoWaitsForMoreThanTwoMinutes",
                    QTime(10, 14, 30),
                    2,
                    {{0, Cache::None}, {30000, Cache::Refresh}, {119000, Cache::None}, {6000, Cache::Refresh}}},
        RefreshCase{"AnHourAndAMillisecondReloads", QTime(10, 14, 30), 1, {{0, Cache::None}, {3600001, Cache::Reload}}},
        RefreshCase{"ExactlyAnHourRefreshesChangesOnly",
                    QTime(10, 14, 30),
                    1,
                    {{0, Cache::None}, {3600000, Cache::Refresh}, {1, Cache::None}}},
        RefreshCase{"HourCountsFromTheLastFullReloadNotTheLastRefresh",
                    QTime(10, 14, 30),
                    1,
                    {{0, Cache::None}, {1800000, Cache::Refresh}, {1800001, Cache::Reload}}},
        RefreshCase{"ReloadStartsTheNextHour",
                    QTime(10, 14, 30),
                    1,
                    {{0, Cache::None}, {3600001, Cache::Reload}, {3600000, Cache::Refresh}, {60001, Cache::Reload}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClockTickTest, OneTickRunsItsStepsInOrder) {
    // The warm-up ticks at 10:14:59, one second before the mark, so the tick under test falls on
    // 10:15:00 and the cache steps join the others.
    clock.Set(At(10, 14, 59));
    WarmUp();
    // The limits and inputs are set after the warm-up, which would otherwise use them up. An idle
    // time of 25 minutes passes both limits, 15 and 20, and the last clock check lies more than
    // 600000 ms back.
    ws.idleClockout = 15;
    ws.idleLogout = 20;
    fake.idleMinutes = 25;
    fake.lastClockCheckMs = -600001;
    fake.pendingFinger = true;
    fake.identifiedLink = QStringLiteral("E2");
    fake.scanned = QStringLiteral("A1\r");
    fake.clockedInCount = 3;

    EXPECT_EQ(TickAfter(1000),
              "ClockCheck IdleClockOut IdleLogOut ProcessFingerImage ScanAction E2 window ScanAction E1 window "
              "RefreshCaches RunAutomaticTasks ForgetEndedAlarms");
    // The tray hint leaves no word in the log, so it is checked by its text.
    EXPECT_EQ(fake.hint, QStringLiteral("3 employees clocked in"));
}

TEST_F(ClockTickTest, TwoCodesBetweenTicksPunchTwiceInOrder) {
    struct Case {
        const char* name;
        const char* scanned;
        const char* calls;
        std::vector<const char*> errors;
    };
    // The text is cut at the carriage returns and each piece is a punch of its own. An unknown
    // code costs only itself: after ZZ the tick goes on to B2.
    const Case cases[] = {
        {"two codes", "A1\rB2\r", "ScanAction E1 window ScanAction E2 window", {}},
        {"reading order kept", "B2\rA1\r", "ScanAction E2 window ScanAction E1 window", {}},
        {"same badge twice", "A1\rA1\r", "ScanAction E1 window ScanAction E1 window", {}},
        {"empty pieces skipped", "\rA1\r\r", "ScanAction E1 window", {}},
        {"unknown code between",
         "A1\rZZ\rB2\r",
         "ScanAction E1 window ScanAction E2 window",
         {"No active employee record found for card # ZZ"}},
        {"letter case counts", "a1\r", "", {"No active employee record found for card # a1"}},
        {"a code shows as read", "A%dB\r", "", {"No active employee record found for card # A%dB"}},
        {"nothing scanned", "", "", {}},
    };
    WarmUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in ui, and the count below is meant for this case alone.
        ui.Clear();
        fake.scanned = QString::fromLatin1(c.scanned);
        EXPECT_EQ(TickAfter(1000), c.calls);
        EXPECT_TRUE(fake.scanned.isEmpty());
        ASSERT_EQ(ui.Messages().size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            const MessageRequest& m = ui.Messages()[i];
            // The text is compared after the seconds have been worked into it. That is the point
            // of the code A%dB: a %d that came from a badge must survive as read and not be taken
            // for a place to fill in.
            EXPECT_EQ(FormatMessageText(m.text, m.seconds), QString::fromLatin1(c.errors[i]));
            EXPECT_EQ(m.kind, MessageKind::Error);
            EXPECT_EQ(m.seconds, 30);
            // The message does not wait for an answer, so the remaining codes are punched in the
            // same tick.
            EXPECT_FALSE(m.wait);
        }
    }
}

TEST_F(ClockTickTest, ScanActionScreenFollowsTheEmployeeOverrideElseTheWorkstation) {
    struct Case {
        const char* name;
        bool orScanDlg;
        bool employeeScanDlg;
        bool workstationScanDlg;
        bool window;
    };
    // The employee's own setting counts only while his override is on. In the second case he asks
    // for the window without the override, and the workstation's "no" wins.
    const Case cases[] = {
        {"workstation shows", false, false, true, true},
        {"workstation does not show", false, true, false, false},
        {"employee override shows", true, true, false, true},
        {"employee override hides", true, false, true, false},
    };
    WarmUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.employees[QStringLiteral("E1")] = {QStringLiteral("E1"), c.orScanDlg, c.employeeScanDlg};
        ws.scanDlg = c.workstationScanDlg;
        const std::string expected = std::string("ScanAction E1 ") + (c.window ? "window" : "direct");

        fake.scanned = QStringLiteral("A1\r");
        EXPECT_EQ(TickAfter(1000), expected) << "badge";

        // The same rule has to hold for a finger, which reaches the scan action by another path in
        // the tick.
        fake.pendingFinger = true;
        fake.identifiedLink = QStringLiteral("E1");
        EXPECT_EQ(TickAfter(1000), "ProcessFingerImage " + expected) << "finger";
    }
}

TEST_F(ClockTickTest, FingerprintWindowOnScreenEndsTheTick) {
    struct Case {
        const char* name;
        bool pending;
        bool onScreen;
        const char* identified;
        const char* calls;
    };
    // Each tick also has a badge waiting, so it shows whether the tick went on past the finger.
    const Case cases[] = {
        {"no finger", false, false, "E2", "ScanAction E1 window"},
        {"identified", true, false, "E2", "ProcessFingerImage ScanAction E2 window ScanAction E1 window"},
        {"no match", true, false, "", "ProcessFingerImage ScanAction E1 window"},
        {"identified but not on file", true, false, "E9", "ProcessFingerImage ScanAction E1 window"},
        {"window on screen", true, true, "E2", "ProcessFingerImage"},
    };
    WarmUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.pendingFinger = c.pending;
        fake.fingerWindowOnScreen = c.onScreen;
        fake.identifiedLink = QString::fromLatin1(c.identified);
        fake.scanned = QStringLiteral("A1\r");
        // Emptied beforehand, so a filled hint proves that this tick got as far as the tray.
        fake.hint.clear();
        EXPECT_EQ(TickAfter(1000), c.calls);
        EXPECT_EQ(fake.hint.isEmpty(), c.onScreen) << "the tray hint comes after the finger";
        // Some cases leave the badge or the link untouched, and the next case must not inherit
        // them.
        fake.scanned.clear();
        fake.identifiedLink.clear();
    }
}

TEST_F(ClockTickTest, WindowOnScreenPostponesTheFirstTick) {
    fake.pendingFinger = true;
    fake.fingerWindowOnScreen = true;
    tick.Tick();
    EXPECT_EQ(fake.Take(), "ProcessFingerImage");
    EXPECT_FALSE(tick.HasRunFirstTick());
    // The window is still on screen, yet this tick runs to its end: no finger is pending any more,
    // and the window is looked at only after a finger.
    EXPECT_EQ(TickAfter(1000), "RunAutomaticTasks");
    EXPECT_TRUE(tick.HasRunFirstTick());
}

TEST_F(ClockTickTest, HeldBackTicksOnlyShowTheTime) {
    struct Case {
        const char* name;
        int lowered;  // dialogs holding the counter
        bool connected;
    };
    const Case cases[] = {
        {"a dialog open", 1, true},
        {"a message over a dialog", 2, true},
        {"no database connection", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own counter, fake and tick, since each needs a first tick that has
        // not run yet.
        ReadyCounter counter;
        counter.Raise();
        test::ScriptedInteraction dialogUi(counter);
        FakeWorkstation idle(clock);
        idle.employees = fake.employees;
        idle.scanIds = fake.scanIds;
        WorkstationSettings settings;
        settings.idleClockout = 1;
        ClockTick held{{clock, dialogUi, idle, idle, idle, settings, nullptr, UsFormats()}};
        // Lowered only after the tick object exists, as when a dialog opens in a running program.
        for (int i = 0; i < c.lowered; ++i) counter.Lower();
        idle.connected = c.connected;
        // Idle time, badges and an overdue clock check all wait at once, so any step that slips
        // through would leave a word in the log.
        idle.idleMinutes = 100;
        idle.scanned = QStringLiteral("A1\rB2\r");
        idle.lastClockCheckMs = -10'000'000;

        // The three ticks come at 10:14:59, 10:15:00 and 10:15:01. The full minute is among them,
        // so a refresh would show too.
        clock.Set(At(10, 14, 59));
        for (int second = 0; second < 3; ++second) {
            held.Tick();
            clock.AdvanceMs(1000);
        }
        EXPECT_EQ(idle.Take(), "");
        EXPECT_EQ(idle.dateShown, 3);
        EXPECT_EQ(idle.timeText, QStringLiteral("10:15:01 AM"));
        EXPECT_EQ(idle.scanned, QStringLiteral("A1\rB2\r")) << "codes wait for the first tick that runs";
        // A held-back tick must leave the counter as it found it, or the dialogs would no longer
        // bring it back to 1.
        EXPECT_EQ(counter.Value(), 1 - c.lowered);
        EXPECT_FALSE(held.HasRunFirstTick());

        // The tick that follows runs at 10:15:02, past the full minute, and therefore without a
        // refresh. The idle time is set to 0 to keep the idle rules quiet.
        for (int i = 0; i < c.lowered; ++i) counter.Raise();
        idle.connected = true;
        idle.idleMinutes = 0;
        held.Tick();
        EXPECT_EQ(idle.Take(), "ClockCheck ScanAction E1 window ScanAction E2 window RunAutomaticTasks");
        EXPECT_EQ(counter.Value(), 1);
    }
}

TEST_F(ClockTickTest, TheTickHoldsTheCounterWhileItWorks) {
    fake.watch = "RunAutomaticTasks";
    tick.Tick();
    ASSERT_TRUE(fake.readySeenByWatch.has_value());
    // At 0 the program looks as if a dialog were open: a second tick arriving during the work
    // would only show the time. The counter has to be back at 1 afterwards.
    EXPECT_EQ(*fake.readySeenByWatch, 0);
    EXPECT_EQ(ready.Value(), 1);
}

TEST_F(ClockTickTest, IdleRulesFireAtTheirThresholdsAndZeroIsOff) {
    struct Case {
        const char* name;
        int clockout;
        int shutdown;
        int logout;
        bool closeClockout;
        bool idleClockin;
        int idle;
        bool clockedIn;  // whether the workstation employee E1 is clocked in
        const char* calls;
    };
    // A rule fires from its limit upwards, 15 of 15 included. A shut-down clocks out first when
    // closeClockout is set, even if the idle clock-out has just done so, hence the doubled word.
    // The clock-in needs idleClockin, an idle clock-out that is on, an idle time below its limit
    // and an employee who is out.
    const Case cases[] = {
        {"all off", 0, 0, 0, true, true, 500, false, ""},
        {"nothing idle", 15, 30, 20, false, false, 0, false, ""},
        {"clock-out below", 15, 0, 0, false, false, 14, false, ""},
        {"clock-out at", 15, 0, 0, false, false, 15, false, "IdleClockOut"},
        {"log-out below", 0, 0, 20, false, false, 19, false, ""},
        {"log-out at", 0, 0, 20, false, false, 20, false, "IdleLogOut"},
        {"shut-down below", 0, 30, 0, true, false, 29, false, ""},
        {"shut-down skips the rest", 0, 30, 20, false, false, 30, false, "IdleShutDown"},
        {"shut-down clocks out first", 0, 30, 20, true, false, 31, false, "IdleClockOut IdleShutDown"},
        {"clock-out and shut-down both due", 15, 30, 0, true, false, 40, false,
         "IdleClockOut IdleClockOut IdleShutDown"},
        {"clock back in on activity", 15, 0, 0, false, true, 0, false, "ScanAction E1 direct"},
        {"clock back in below the clock-out", 15, 0, 0, false, true, 14, false, "ScanAction E1 direct"},
        {"no clock-in once idle", 15, 0, 0, false, true, 15, true, "IdleClockOut"},
        {"no clock-in while in", 15, 0, 0, false, true, 0, true, ""},
        {"no clock-in without idle clock-out", 0, 0, 0, false, true, 0, false, ""},
        {"no clock-in when switched off", 15, 0, 0, false, false, 0, false, ""},
    };
    // The sixteen cases tick from 10:14:31 to 10:14:46. A table grown to thirty would reach
    // 10:15:00, and the cache words would break its expected string.
    WarmUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.idleClockout = c.clockout;
        ws.idleShutdown = c.shutdown;
        ws.idleLogout = c.logout;
        ws.closeClockout = c.closeClockout;
        ws.idleClockin = c.idleClockin;
        ws.clockinLink = QStringLiteral("E1");
        fake.idleMinutes = c.idle;
        fake.clockedIn.clear();
        if (c.clockedIn) fake.clockedIn.insert(QStringLiteral("E1"));
        // A second employee's badge waits in each case and shows whether the tick went on after
        // the idle rules; after a shut-down it must not.
        fake.scanned = QStringLiteral("B2\r");
        const bool shutDown = std::string(c.calls).find("IdleShutDown") != std::string::npos;
        const std::string rest = shutDown ? "" : "ScanAction E2 window";
        // The two parts are joined by a blank only when neither is empty, the way Take joins them.
        const std::string expected = std::string(c.calls) + (*c.calls != '\0' && !rest.empty() ? " " : "") + rest;
        EXPECT_EQ(TickAfter(1000), expected);
        fake.scanned.clear();
    }
}

TEST_F(ClockTickTest, IdleClockOutThenKeyPressClocksTheWorkstationEmployeeBackIn) {
    ws.idleClockin = true;
    ws.idleClockout = 15;
    ws.idleLogout = 0;
    ws.clockinLink = QStringLiteral("E1");
    // Clocked in before the warm-up, so the first tick has nobody to clock in.
    fake.clockedIn.insert(QStringLiteral("E1"));
    WarmUp();

    fake.idleMinutes = 15;
    EXPECT_EQ(TickAfter(1000), "IdleClockOut");
    EXPECT_EQ(TickAfter(1000), "IdleClockOut") << "idle rules repeat while the workstation stays idle";
    fake.idleMinutes = 0;
    // The idle clock-out emptied the set, so E1 is out and activity brings him back. The scan
    // action puts him in again, which keeps the last tick silent.
    EXPECT_EQ(TickAfter(1000), "ScanAction E1 direct");
    EXPECT_EQ(TickAfter(1000), "");
}

TEST_F(ClockTickTest, WorkstationClockIsCheckedEveryTenMinutesOnlyWithUpdatePC) {
    struct Case {
        const char* name;
        bool updatePC;
        std::int64_t lastCheckMs;  // where the last check stood when the tick comes at 600000 + 1 ms
        bool checks;
    };
    // The limit is strict: 600001 - 0 is more than 600000 and checks, while 600001 - 1 is exactly
    // 600000 and does not.
    const Case cases[] = {
        {"more than ten minutes", true, 0, true},
        {"exactly ten minutes", true, 1, false},
        {"a reload checked since", true, 300000, false},
        {"switched off", false, 0, false},
        {"switched off, long ago", false, -100'000'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock local = FixedClock::AtLocal(At(10, 14, 30));
        FakeWorkstation station(local);
        WorkstationSettings settings;
        settings.updatePC = c.updatePC;
        ClockTick checked{{local, ui, station, station, station, settings, nullptr}};
        checked.Tick();
        station.Take();

        // Set after the first tick, so the tick at 600001 ms is the one that judges it.
        station.lastClockCheckMs = c.lastCheckMs;
        local.AdvanceMs(600001);
        checked.Tick();
        // Searched for and not compared whole, because ten minutes later other work may be due in
        // the same tick.
        const std::string calls = station.Take();
        EXPECT_EQ(calls.find("ClockCheck") != std::string::npos, c.checks) << calls;

        if (!c.checks) continue;
        local.AdvanceMs(1000);
        checked.Tick();
        // The fake noted the time of the check, so one second later the next is far from due.
        EXPECT_EQ(station.Take().find("ClockCheck"), std::string::npos) << "the check is recorded";
    }
}

TEST_F(ClockTickTest, TrayHintCountsTheClockedInEmployees) {
    struct Case {
        int count;
        const char* hint;
        int picture;
    };
    // The wording does not change for a single employee, and the picture depends only on whether
    // anyone is in.
    const Case cases[] = {
        {0, "Nobody clocked in", 2},
        {1, "1 employees clocked in", 4},
        {12, "12 employees clocked in", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        fake.clockedInCount = c.count;
        TickAfter(1000);
        EXPECT_EQ(fake.hint, QString::fromLatin1(c.hint));
        EXPECT_EQ(fake.picture, c.picture);
    }
}

TEST_F(ClockTickTest, AnErrorInsideTheTickEndsTheProgramWithItsText) {
    struct Case {
        const char* name;
        const char* failIn;
        std::exception_ptr error;
        bool engineError;
        const char* text;
    };
    const Case cases[] = {
        {"refresh", "RefreshCaches", std::make_exception_ptr(HorvikError(QStringLiteral("Table In is locked"), 10)),
         false, "Table In is locked"},
        {"automatic tasks", "RunAutomaticTasks", std::make_exception_ptr(std::runtime_error("out of range")), false,
         "out of range"},
        {"scan action", "ScanAction", std::make_exception_ptr(HorvikError(QStringLiteral("Record changed"))), false,
         "Record changed"},
        {"clock check from the engine", "ClockCheck",
         std::make_exception_ptr(HorvikError(QStringLiteral("database disk image is malformed"), 11)), true,
         "database disk image is malformed"},
        {"tray", "ShowTrayHint", std::make_exception_ptr(HorvikError(QStringLiteral("No tray"))), false, "No tray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir logDir;
        ProgramLog programLog(logDir.Path(), clock);
        ReadyCounter counter;
        counter.Raise();
        test::ScriptedInteraction fatalUi(counter);
        FakeWorkstation station(clock);
        station.employees = fake.employees;
        station.scanIds = fake.scanIds;
        // With a badge waiting, the clock check overdue and the clock at 10:15:00, one first tick
        // reaches each of the calls that the table lets fail.
        station.scanned = QStringLiteral("A1\r");
        station.lastClockCheckMs = -10'000'000;
        station.failIn = c.failIn;
        station.failure = c.error;
        station.engineError = c.engineError;
        clock.Set(At(10, 15, 0));
        ClockTick failing{{clock, fatalUi, station, station, station, ws, &programLog}};

        // The exception must not leave Tick, whether it is a HorvikError or another standard
        // exception.
        EXPECT_NO_THROW(failing.Tick());
        ASSERT_EQ(fatalUi.Messages().size(), 1U);
        const MessageRequest& m = fatalUi.Messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("Shuting down due to serious error: ") + QString::fromLatin1(c.text));
        EXPECT_EQ(m.kind, MessageKind::Error);
        // The message is shown while the counter is at 0, so a tick that arrives while it stands
        // can do no work.
        EXPECT_EQ(fatalUi.ReadyDuringLast(), 0);
        EXPECT_EQ(station.endedAfterFatal, 1);
        EXPECT_EQ(counter.Value(), 0) << "the fatal message leaves the counter lowered";

        // When the file cannot be opened the text stays empty, which fails the cases that expect a
        // line. An engine error must not write this line a second time or at all from here; the
        // other errors must.
        QFile file(programLog.CurrentFilePath());
        const QString logged = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const QString line = LogCodeText(17) + QStringLiteral(". ") + QString::fromLatin1(c.text);
        EXPECT_EQ(logged.contains(line), !c.engineError) << logged.toStdString();

        station.Take();
        // The failure is switched off, so the silence of the next tick comes from the lowered
        // counter and not from another exception.
        station.failIn.clear();
        clock.AdvanceMs(1000);
        failing.Tick();
        EXPECT_EQ(station.Take(), "") << "no work after the fatal message";
        // Two in all: the failed tick had also shown the time before it reached the call that
        // threw.
        EXPECT_EQ(station.dateShown, 2) << "the time still shows";
    }
}

}  // namespace
}  // namespace horvik
