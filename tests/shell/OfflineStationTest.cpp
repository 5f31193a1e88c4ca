/*
 * Runs a time clock station against a real session and database in a temporary folder, and
 * simulates a lost network share by renaming the data folder. Punches go through whichever target
 * PunchesNow returns, the offline queue or the database, and a station tick sends what is queued.
 * The tests check the order this needs: the folder has to be back before anything is sent, and the
 * queue has to be empty before punches go directly to the database again.
 */
#include "shell/Session.h"
#include "shell/StationTick.h"
#include "shell/TimeClockStation.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

#include <gtest/gtest.h>

#include <QDir>

namespace horvik {
namespace {

// A time clock on a data folder shared over the network: the folder goes away while the clock runs
// and comes back. The workstation's own folder (its queue) stays.
class OfflineStation : public ::testing::Test {
protected:
    // The workstation's folder "Local" and the data folder "Shared" are siblings under the
    // temporary folder, so renaming one leaves the other in place.
    void SetUp() override {
        m_env.variables.insert(QStringLiteral("HORVIK_HOME"), m_home.File(QStringLiteral("Local")));
        m_env.variables.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        m_env.variables.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("WS1"));
        m_options.programFolder = m_home.Path();
        m_options.dataFolder = Shared();
        m_session = std::make_unique<Session>(m_options, m_env);
        m_session->OpenDatabase(m_ui, m_progress);
        Record e = m_session->Data().Per().NewImage();
        e.Set(Per::ID, QStringLiteral("ANN"));
        e.Set(Per::Name, QStringLiteral("Ann"));
        e.Set(Per::Active, true);
        m_session->Data().Per().InsertImage(e);
        // This is the employee's link, not the ID "ANN"; the punches and the queries in the tests
        // identify her by it.
        m_ann = e.Text(Per::Link);
        // Reloading after the insert lets the cached copies pick up the new employee.
        m_session->Copies().ReloadCaches();
        // The configuration as the reload left it, asking nothing at the punches.
        Record& config = m_session->Location().Configuration();
        for (int field : {Loc::BoClkInNotes, Loc::BoClkoutNotes, Loc::BoAskLunch, Loc::BoClkInJob, Loc::BoClkInPhase,
                          Loc::BoClkInDept, Loc::TeleEnabled, Loc::ShowTimeDlg}) {
            config.Set(field, false);
        }
    }

    [[nodiscard]] QString Shared() const { return m_home.File(QStringLiteral("Shared")); }

    // Builds a station on the fixture's session; calling it again in one test stands for a restart
    // of the program on the same workstation folder.
    std::unique_ptr<TimeClockStation> MakeStation(bool offlinePunch) {
        WorkstationSettings settings;
        settings.offlinePunch = offlinePunch;
        StationPorts ports{m_ui, m_launcher, m_launcher, m_taskbar, m_sound, m_home.Path()};
        // This is on for both kinds of station, so the offlinePunch setting alone decides whether
        // a queue exists.
        ports.queuePunches = true;
        return std::make_unique<TimeClockStation>(*m_session, settings, std::move(ports));
    }

    // Calls must alternate between true and false, because each direction needs the name the other
    // one left behind. QDir::rename does not replace an existing entry, so coming back also fails
    // if something has recreated the shared folder in the meantime.
    void SetAway(bool away) {
        const QString there = Shared();
        const QString gone = there + QStringLiteral(".away");
        ASSERT_TRUE(away ? QDir().rename(there, gone) : QDir().rename(gone, there));
    }

    std::vector<Record> Records() { return m_session->Data().Times().Select(Query().Equals(Times::Emp, m_ann)); }

    test::TempDir m_home;
    HostEnvironment m_env;
    SessionOptions m_options;
    // Declared before m_ui, whose initialiser uses it.
    ReadyCounter m_ready;
    test::ScriptedInteraction m_ui{m_ready};
    NoProgress m_progress;
    NoProcessLauncher m_launcher;
    NoTaskbar m_taskbar;
    NoSound m_sound;
    // Declared after the temporary folder and the ports, so it is destroyed before them and closes
    // while its folder still exists.
    std::unique_ptr<Session> m_session;
    QString m_ann;
};

TEST_F(OfflineStation, PunchesWhileTheFolderIsAwayAreSentByTheTickWhenItIsBack) {
    std::unique_ptr<TimeClockStation> station = MakeStation(true);
    ASSERT_NE(station->Offline(), nullptr);
    EXPECT_TRUE(QFile::exists(TimeClockStation::QueuePath(*m_session)));
    EXPECT_FALSE(TimeClockStation::QueuePath(*m_session).startsWith(Shared()));
    StationTickActions tick(*station, nullptr, {});

    SetAway(true);
    EXPECT_FALSE(tick.IsConnected());
    EXPECT_TRUE(tick.PunchesWhileAway());
    // Stored is the result even though the database is out of reach: the punch lands in the queue
    // and the waiting count becomes 1.
    ASSERT_EQ(ClockIn(station->PunchesNow(), m_ann).result, PunchResult::Stored);
    EXPECT_EQ(OfflineStatusText(station->Offline()->WaitingCount()), QStringLiteral("Offline: 1 punches waiting"));
    // The clock-out follows the clock-in into the queue although no record of that clock-in has
    // reached the database yet.
    ASSERT_EQ(RunPunchDialog(station->PunchesNow(), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(station->Offline()->WaitingCount(), 2);
    tick.SendQueuedPunches();
    EXPECT_EQ(station->Offline()->WaitingCount(), 2) << "nothing is sent while the folder is away";

    SetAway(false);
    // Punches made before the queue is empty queue behind it, in order.
    EXPECT_EQ(&station->PunchesNow(), &station->Offline()->ForPunch());
    // Addresses are compared because the question is which punch target is in use. The folder is
    // back here, yet the two waiting punches still keep the direct target out of use.
    EXPECT_NE(&station->PunchesNow(), &station->Punches());
    tick.SendQueuedPunches();
    EXPECT_EQ(station->Offline()->WaitingCount(), 0);
    EXPECT_EQ(OfflineStatusText(0), QString());
    // The clock-in and the clock-out form one time record, so two queued punches give a count of
    // 1, not 2.
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(tick.IsConnected());
    EXPECT_EQ(&station->PunchesNow(), &station->Punches());
    bool passing = false;
    // Searches the whole message list, so the test does not depend on the notice's position or on
    // how many other messages were shown.
    for (const MessageRequest& m : m_ui.Messages()) passing = passing || m.text == QLatin1String(kSavedOfflineText);
    EXPECT_TRUE(passing);
}

TEST_F(OfflineStation, AQueueLeftByAnEarlierRunIsSentOnceTheDatabaseIsOpen) {
    {
        // The inner scope destroys the first station before the second is made, so the waiting
        // punch can reach the second one only through what was kept on disk.
        std::unique_ptr<TimeClockStation> first = MakeStation(true);
        SetAway(true);
        ASSERT_EQ(ClockIn(first->PunchesNow(), m_ann).result, PunchResult::Stored);
        SetAway(false);
    }
    std::unique_ptr<TimeClockStation> restarted = MakeStation(true);
    ASSERT_EQ(restarted->Offline()->WaitingCount(), 1);
    // Shown in the list from the start, sent at the first tick.
    bool listed = false;
    // Looks at the in-memory copy of who is clocked in, which shows the punch before any tick has
    // run.
    m_session->Copies().InMem().ForEach(QString(), [&](const Record& r) {
        listed = listed || r.Text(In::Emp) == m_ann;
        return true;
    });
    EXPECT_TRUE(listed);
    StationTickActions tick(*restarted, nullptr, {});
    tick.SendQueuedPunches();
    EXPECT_EQ(restarted->Offline()->WaitingCount(), 0);
    // This asks the database table itself, which is where the tick has to have put the punch.
    EXPECT_TRUE(m_session->Data().In().First(Query().Equals(In::Emp, m_ann)).has_value());
}

TEST_F(OfflineStation, WithoutTheSettingTheClockPunchesAsItAlwaysDid) {
    std::unique_ptr<TimeClockStation> station = MakeStation(false);
    EXPECT_EQ(station->Offline(), nullptr);
    EXPECT_EQ(&station->PunchesNow(), &station->Punches());
    // With the setting off not even an empty queue file is created.
    EXPECT_FALSE(QFile::exists(TimeClockStation::QueuePath(*m_session)));
}

}  // namespace
}  // namespace horvik
