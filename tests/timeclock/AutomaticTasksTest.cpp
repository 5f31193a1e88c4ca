/*
 * Checks the tasks that run without anyone at the time clock: closing-time and hour-limit
 * clock-outs, alarms, automatic pauses, clocking everyone out, idle clock-outs and the choice of
 * the workstation that does all this. Most tests write clocked-in rows straight into the table,
 * set the clock, run the tasks once and compare the returned events with the rows and time records
 * left behind. Settings changed through Config() live in memory, while the automatic workstation
 * and the last backup are read from the stored location record, which StoreLocation changes. The
 * last group starts real processes on one database.
 */
#include "timeclock/AutomaticTasks.h"
#include "timeclock/PunchFixture.h"

#include <QFile>
#include <QProcess>

#include <map>

namespace horvik::test {
namespace {

// Ann and Bob on a location that asks nothing at the time clock and shows no status messages unless a
// test says so. WS1 is the automatic-tasks workstation the new database names.
class AutomaticTasksTest : public PunchFixture {
protected:
    // The hooks are filled before the tasks object is built, because it receives them at
    // construction. Each hook just counts its calls, so a test can tell whether and how often it
    // ran.
    void SetUp() override {
        PunchFixture::SetUp();
        Config().Set(Loc::ShowTimeDlg, false);
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        m_lunchJob = AddAccount(QStringLiteral("LUNCH"), 0);
        m_breakJob = AddAccount(QStringLiteral("BREAK"), 0);
        m_hooks.newMailNotice = [this] { ++m_mailNotices; };
        m_hooks.reloadClockedIn = [this] { ++m_listReloads; };
        m_hooks.reloadCaches = [this] { ++m_cacheReloads; };
        m_hooks.automaticBackup = [this] { ++m_backups; };
        m_tasks = std::make_unique<AutomaticTasks>(Context(), AutomaticTaskSettings{}, m_hooks);
    }

    // A clocked-in row with the running totals a test gives (written as an edit would).
    QString AddRowWith(const QString& emp, DateTime in, HoursType type,
                       const std::vector<std::pair<int, Value>>& fields = {}) {
        // Goes past the punch code, so no dialog, rounding or schedule rule touches the row. The
        // extra fields are set last and can override the ones above them. The returned link is the
        // key under which the alarm memory knows the row.
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, emp);
        r.Set(In::InHT, static_cast<int>(type));
        r.Set(In::InDate, in);
        r.Set(In::RealIn, in);
        for (const auto& [field, value] : fields) r.Set(field, value);
        m_data->In().InsertImage(r, {}, false);
        return r.Text(In::Link);
    }

    // Changes the stored location record (not the configuration in memory).
    void StoreLocation(const std::vector<std::pair<int, Value>>& fields) {
        // Needed where the code under test, or another process, reads the location from the
        // database; a change through Config() would not be seen there.
        m_data->Loc().LocateForEdit(Value(0));
        Record loc = *m_data->Loc().Current();
        for (const auto& [field, value] : fields) loc.Set(field, value);
        (void)m_data->Loc().UpdateImage(loc);
    }
    [[nodiscard]] Record StoredLocation() { return *m_data->Loc().First(Query().Equals(Loc::ID, 0)); }

    // The clock is set before the run, so every rule in it judges the rows at t.
    AutoRun RunAt(DateTime t) {
        At(t);
        return m_tasks->RunAutomaticTasks();
    }

    // For runs where one row raises several events, such as an alarm together with a pause.
    static std::vector<AutoEvent> OfKind(const AutoRun& run, AutoEvent::Kind kind) {
        std::vector<AutoEvent> out;
        for (const AutoEvent& e : run.events) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    QString m_ann, m_bob, m_job, m_lunchJob, m_breakJob;
    AutomaticTaskHooks m_hooks;
    std::unique_ptr<AutomaticTasks> m_tasks;
    // Counters for the four hooks. Tests that loop over cases compare them with the value before
    // the run, because they are not reset in between.
    int m_mailNotices = 0;
    int m_listReloads = 0;
    int m_cacheReloads = 0;
    int m_backups = 0;
};

TEST_F(AutomaticTasksTest, TheClosingWindowClocksOutAtBothEndsAndAcrossMidnight) {
    // One row per position of the run against a window. The employee's window has a flag that
    // makes it replace the location's and another that switches it on.
    struct Case {
        const char* label;
        QTime locFrom, locTo;
        bool locUse;
        bool own, ownUse;  // the employee's OR Auto Out and Use Auto Out
        QTime ownFrom, ownTo;
        // When the employee clocked in and when the tasks run.
        DateTime in, run;
        const char* note;  // nullptr: stays clocked in
    };
    // An invalid time, stored further down as an empty date.
    const QTime none;
    // The note quotes both ends of the window that applied, so it also shows whether the
    // location's or the employee's was used.
    const char* const late = "AUTO Clockout: clocked in between 23:00:00 and 23:59:00";
    const char* const night = "AUTO Clockout: clocked in between 22:00:00 and 02:00:00";
    // Both ends belong to the window, to the second: 23:59:00 clocks out and 23:59:01 does not. A
    // window from 22:00 to 02:00 runs over midnight, so 01:30 lies inside and 21:59 outside. An
    // employee's own window replaces the location's even when it is switched off, so such an
    // employee stays clocked in at 23:30.
    const Case cases[] = {
        {"before the window", QTime(23, 0), QTime(23, 59), true, false, false, none, none, Dec(16, 22, 0),
         Dec(16, 22, 59, 59), nullptr},
        {"at its start", QTime(23, 0), QTime(23, 59), true, false, false, none, none, Dec(16, 22, 0), Dec(16, 23, 0),
         late},
        {"at its end", QTime(23, 0), QTime(23, 59), true, false, false, none, none, Dec(16, 22, 0), Dec(16, 23, 59),
         late},
        {"a second after its end", QTime(23, 0), QTime(23, 59), true, false, false, none, none, Dec(16, 22, 0),
         Dec(16, 23, 59, 1), nullptr},
        {"window switched off", QTime(23, 0), QTime(23, 59), false, false, false, none, none, Dec(16, 22, 0),
         Dec(16, 23, 30), nullptr},
        {"wrapping, after midnight", QTime(22, 0), QTime(2, 0), true, false, false, none, none, Dec(16, 20, 0),
         Dec(17, 1, 30), night},
        {"wrapping, at its end", QTime(22, 0), QTime(2, 0), true, false, false, none, none, Dec(16, 20, 0),
         Dec(17, 2, 0), night},
        {"wrapping, just after it", QTime(22, 0), QTime(2, 0), true, false, false, none, none, Dec(17, 1, 0),
         Dec(17, 2, 1), nullptr},
        {"wrapping, just before it", QTime(22, 0), QTime(2, 0), true, false, false, none, none, Dec(16, 20, 0),
         Dec(16, 21, 59), nullptr},
        {"the employee's window", QTime(23, 0), QTime(23, 59), true, true, true, QTime(18, 0), QTime(19, 0),
         Dec(16, 8, 0), Dec(16, 18, 30), "AUTO Clockout: clocked in between 18:00:00 and 19:00:00"},
        {"the employee's window, not the location's", QTime(23, 0), QTime(23, 59), true, true, true, QTime(18, 0),
         QTime(19, 0), Dec(16, 20, 0), Dec(16, 23, 30), nullptr},
        {"the employee's window switched off", QTime(23, 0), QTime(23, 59), true, true, false, QTime(18, 0),
         QTime(19, 0), Dec(16, 20, 0), Dec(16, 23, 30), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        Config().Set(Loc::UseAutoOut, c.locUse);
        Config().Set(Loc::AutoOut, DateTime::FromTime(c.locFrom));
        Config().Set(Loc::AutoOut2, DateTime::FromTime(c.locTo));
        // All four fields are written in each round, so that an override from one case does not
        // leak into the next.
        SetEmployee(m_ann, {{Per::ORAutoOut, c.own},
                            {Per::UseAutoOut, c.ownUse},
                            {Per::AutoOut, c.ownFrom.isValid() ? DateTime::FromTime(c.ownFrom) : DateTime()},
                            {Per::AutoOut2, c.ownTo.isValid() ? DateTime::FromTime(c.ownTo) : DateTime()}});
        AddRowWith(m_ann, c.in, HoursType::Regular, {{In::Notes, QStringLiteral("north gate")}});

        const AutoRun run = RunAt(c.run);
        // The rows were looked at even when nobody was due; this flag tells who is responsible,
        // not whether something was done.
        EXPECT_TRUE(run.handledRows);
        if (c.note == nullptr) {
            EXPECT_TRUE(run.events.empty());
            EXPECT_TRUE(RowOf(m_ann));
            continue;
        }
        ASSERT_EQ(run.events.size(), 1u);
        EXPECT_EQ(run.events[0].kind, AutoEvent::Kind::ClockOut);
        EXPECT_EQ(run.events[0].employee, m_ann);
        EXPECT_EQ(run.events[0].text, QString::fromLatin1(c.note));
        EXPECT_FALSE(RowOf(m_ann));
        const std::vector<Record> records = TimeRecords(m_ann);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Date(Times::InDate), c.in);
        // The segment ends at the time of the run, not at the start of the window.
        EXPECT_EQ(records[0].Date(Times::OutDate), c.run);
        // The note goes after the existing notes, separated by a carriage return.
        EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("north gate\r") + QString::fromLatin1(c.note));
    }
}

TEST_F(AutomaticTasksTest, TheClosingWindowOutTimeIsRoundedByTheClockOutRule) {
    Config().Set(Loc::UseAutoOut, true);
    Config().Set(Loc::AutoOut, TimeOfDay(23, 0));
    Config().Set(Loc::AutoOut2, TimeOfDay(23, 59));
    Config().Set(Loc::UseRoundingOut, true);
    // In seconds, so a quarter of an hour: 23:01 rounded up becomes 23:15, while the real out time
    // keeps 23:01.
    Config().Set(Loc::RoundTimeOut, 900);
    Config().Set(Loc::CfgRoundMethodOut, static_cast<int>(RoundMethod::Up));
    AddRowWith(m_ann, Dec(16, 22, 0), HoursType::Regular);
    ASSERT_EQ(RunAt(Dec(16, 23, 1)).events.size(), 1u);
    const std::vector<Record> records = TimeRecords(m_ann);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Date(Times::OutDate), Dec(16, 23, 15));
    EXPECT_EQ(records[0].Date(Times::RealOut), Dec(16, 23, 1));
    // Without notes on the row the note stands alone.
    EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("AUTO Clockout: clocked in between 23:00:00 and 23:59:00"));
}

TEST_F(AutomaticTasksTest, TooManyHoursEndTheSegmentWhereTheLimitWasReached) {
    // The hours of the day are those of its closed records plus the open segment.
    struct Case {
        const char* label;
        bool locUse;
        double locLimit;
        bool own, ownUse;
        double ownLimit;
        HoursType type;
        double dayTime;  // seconds of the day's closed records
        DateTime in, run;
        // Empty when the employee stays clocked in.
        std::optional<DateTime> out;
        const char* note;
    };
    // Six closed hours (21600 seconds) leave four of ten, so from 13:00 the limit falls at 17:00.
    // At 17:00 sharp nothing happens; at 17:01 the segment is closed as of 17:00. With eleven
    // closed hours the limit was passed before the segment began, and it ends at its own start.
    // With an employee's limit of 7.5 hours and a start at 08:00, the end is 15:30.
    const Case cases[] = {
        {"over by a minute", true, 10, false, false, 0, HoursType::Regular, 21600, Dec(16, 13, 0), Dec(16, 17, 1),
         Dec(16, 17, 0), "AUTO Clockout: more than 10.00 hours"},
        {"exactly at the limit", true, 10, false, false, 0, HoursType::Regular, 21600, Dec(16, 13, 0), Dec(16, 17, 0),
         std::nullopt, nullptr},
        {"closed hours over the limit", true, 10, false, false, 0, HoursType::Regular, 39600, Dec(16, 13, 0),
         Dec(16, 13, 1), Dec(16, 13, 0), "AUTO Clockout: more than 10.00 hours"},
        {"switched off", false, 10, false, false, 0, HoursType::Regular, 39600, Dec(16, 13, 0), Dec(16, 18, 0),
         std::nullopt, nullptr},
        {"the employee's limit", true, 10, true, true, 7.5, HoursType::Regular, 0, Dec(16, 8, 0), Dec(16, 16, 0),
         Dec(16, 15, 30), "AUTO Clockout: more than 7.50 hours"},
        {"the employee's rule switched off", true, 10, true, false, 7.5, HoursType::Regular, 0, Dec(16, 8, 0),
         Dec(16, 19, 0), std::nullopt, nullptr},
        {"not for a row on lunch", true, 10, false, false, 0, HoursType::Lunch, 39600, Dec(16, 13, 0), Dec(16, 14, 0),
         std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        Config().Set(Loc::UseAutoHrs, c.locUse);
        Config().Set(Loc::AutoOutHrs, c.locLimit);
        SetEmployee(m_ann, {{Per::ORAutoHrs, c.own}, {Per::UseAutoHrs, c.ownUse}, {Per::AutoOutHrs, c.ownLimit}});
        AddRowWith(m_ann, c.in, c.type, {{In::DayTime, c.dayTime}});

        const AutoRun run = RunAt(c.run);
        if (!c.out) {
            EXPECT_TRUE(run.events.empty());
            EXPECT_TRUE(RowOf(m_ann));
            continue;
        }
        ASSERT_EQ(run.events.size(), 1u);
        // The time of the event is the moment the limit was reached, which lies before the time of
        // the run.
        EXPECT_EQ(run.events[0].time, *c.out);
        EXPECT_EQ(run.events[0].text, QString::fromLatin1(c.note));
        EXPECT_FALSE(RowOf(m_ann));
        const std::vector<Record> records = TimeRecords(m_ann);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Date(Times::OutDate), *c.out);
        EXPECT_EQ(records[0].Text(Times::Notes), QString::fromLatin1(c.note));
    }
}

// The records, the sound, the status text and the event script of an automatic clock-out are those of
// a manual clock-out at the same time; only the note added to the segment's notes differs.
TEST_F(AutomaticTasksTest, AnAutomaticClockOutWritesWhatAManualOneWrites) {
    // Each case is punched twice, by hand and automatically, under the same settings.
    struct Case {
        const char* label;
        // The changes are not undone afterwards, so a later case runs on top of the earlier ones.
        // The order of the cases is therefore part of the test.
        std::function<void()> setUp;
        DateTime in, out;
        // More than one when the clock-out splits or adds records: three with the lunch deduction,
        // two with the Saturday bonus.
        std::size_t records;
    };
    const Case cases[] = {
        {"plain", [] {}, Dec(16, 8, 0), Dec(16, 17, 0), 1},
        {"rounded out time",
         [this] {
             Config().Set(Loc::UseRoundingOut, true);
             Config().Set(Loc::RoundTimeOut, 900);
             Config().Set(Loc::CfgRoundMethodOut, static_cast<int>(RoundMethod::Up));
         },
         Dec(16, 8, 0), Dec(16, 16, 53), 1},
        {"schedule enforced",
         [this] {
             SetEmployee(m_ann, {{Per::Force, true}, {Per::ClockOutBy, TimeOfDay(16, 30)}});
         },
         Dec(16, 8, 0), Dec(16, 16, 53), 1},
        {"automatic lunch deduction",
         [this] {
             Config().Set(Loc::UseAutoLunch, true);
             Config().Set(Loc::AutoLunch, 5.0);
             Config().Set(Loc::LunchDed, 30);
             Config().Set(Loc::MaxLunch, 30);
             Config().Set(Loc::LunchTime, TimeOfDay(12, 0));
         },
         Dec(16, 8, 0), Dec(16, 17, 0), 3},
        {"weekend bonus and pay rates",
         [this] {
             SetEmployee(m_ann, {{Per::SatTH, 4.0}, {Per::SatMins, 60}, {Per::HourlyRate, Money::FromUnits(200'000)}});
         },
         Dec(12, 8, 0), Dec(12, 13, 0), 2},
    };
    // An empty file is enough: the test looks at what would be started, not at what the script
    // does.
    QFile script(m_programFolder.File(EventScripts::ScriptName(QStringLiteral("clockout"))));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    Config().Set(Loc::DoClockoutAlert, true);
    Config().Set(Loc::ClockOutAlert, QStringLiteral("/prog/alarm_7.wav"));
    // SetUp switched this off; here the status message is one of the things compared.
    Config().Set(Loc::ShowTimeDlg, true);
    SetEmployee(m_ann, {{Per::DefaultJob, m_job}});

    // What one clock-out left behind, copied out so that the next punch can clear the fakes.
    struct Punched {
        std::vector<Record> records;
        std::vector<QString> sounds;
        std::vector<QStringList> scripts;
        std::vector<QString> messages;
    };
    // Clocks in by a real punch, puts notes on the row and clocks out one way or the other at the
    // same time.
    auto punch = [this](const Case& c, bool automatic) {
        ClearTime();
        EXPECT_EQ(ClockInAt(c.in, m_ann).result, PunchResult::Stored);
        std::optional<Record> row = RowOf(m_ann);
        row->Set(In::Notes, QStringLiteral("north gate"));
        (void)m_data->In().UpdateImage(*row, {}, false);
        // The clock-in leaves messages, sounds and script starts too. They are cleared here, so
        // that what is collected below belongs to the clock-out alone.
        m_ui.Clear();
        m_sound.played.clear();
        m_launcher.starts.clear();
        At(c.out);
        const PunchOutcome outcome =
            automatic ? AutoClockOut(Context(), QStringLiteral("closing"), *RowOf(m_ann), Employee(m_ann), c.out)
                      : PunchAt(c.out, m_ann, PunchAction::ClockOut);
        EXPECT_EQ(outcome.result, PunchResult::Stored);
        Punched p{TimeRecords(m_ann), m_sound.played, {}, {}};
        for (const auto& s : m_launcher.starts) p.scripts.push_back(s.arguments);
        for (const MessageRequest& m : m_ui.Messages()) p.messages.push_back(m.text);
        return p;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.setUp();
        // The manual punch comes first and serves as the standard for the automatic one.
        const Punched manual = punch(c, false);
        const Punched automatic = punch(c, true);
        ASSERT_EQ(manual.records.size(), c.records);
        ASSERT_EQ(automatic.records.size(), manual.records.size());
        for (std::size_t i = 0; i < manual.records.size(); ++i) {
            const Record& m = manual.records[i];
            const Record& a = automatic.records[i];
            // Compares all fields, so a column added to the time table later is covered without a
            // change here.
            for (int f = 0; f < m.Size(); ++f) {
                // The link identifies the record itself and differs between two records by nature.
                if (f == Times::Link) continue;
                // Where the manual record carries the row's notes, the automatic one must carry
                // them with the note added. Any other text, such as that of an added record, has
                // to be equal.
                if (f == Times::Notes && m.Text(f) == QStringLiteral("north gate")) {
                    EXPECT_EQ(a.Text(f), QStringLiteral("north gate\rclosing")) << "record " << i;
                    continue;
                }
                EXPECT_TRUE(m.Get(f) == a.Get(f))
                    << "record " << i << " field " << m.Def().Fields()[static_cast<std::size_t>(f)].name.toStdString()
                    << ": " << m.Text(f).toStdString() << " / " << a.Text(f).toStdString();
            }
        }
        EXPECT_EQ(automatic.sounds, manual.sounds);
        // Checked against fixed values as well, because two empty lists would also be equal.
        EXPECT_EQ(automatic.sounds, std::vector<QString>{QStringLiteral("/prog/alarm_7.wav")});
        EXPECT_EQ(automatic.scripts, manual.scripts);
        EXPECT_EQ(automatic.scripts.size(), 1u);
        EXPECT_EQ(automatic.messages, manual.messages);
        EXPECT_EQ(automatic.messages.size(), 1u);
    }
}

TEST_F(AutomaticTasksTest, ARefusedClockOutShowsTheManagerNoticeAndIsTriedAgain) {
    Config().Set(Loc::UseAutoOut, true);
    Config().Set(Loc::AutoOut, TimeOfDay(23, 0));
    Config().Set(Loc::AutoOut2, TimeOfDay(23, 59));
    Config().Set(Loc::UseMgrOut, true);
    // Clocked in at 10:00, Ann has passed twelve hours by 23:10, so the clock-out needs a manager.
    Config().Set(Loc::MgrOutHrs, 12.0);
    AddRowWith(m_ann, Dec(16, 10, 0), HoursType::Regular);

    // Two runs a minute apart: a refusal is not remembered, so the second tries again and shows
    // the notice again.
    for (const DateTime t : {Dec(16, 23, 10), Dec(16, 23, 11)}) {
        m_ui.Clear();
        const AutoRun run = RunAt(t);
        ASSERT_EQ(run.events.size(), 1u);
        EXPECT_EQ(run.events[0].result, PunchResult::Refused);
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_TRUE(m_ui.Messages()[0].text.endsWith(QStringLiteral("A manager must be logged in to clock out.")));
        EXPECT_EQ(m_ui.Messages()[0].seconds, 30);
        EXPECT_TRUE(RowOf(m_ann));
    }
    // A refused clock-out changes no row, so the clocked-in list is not reloaded.
    EXPECT_EQ(m_listReloads, 0);

    // With the right granted the same row goes through at the next run, without any other change.
    m_rights << QStringLiteral("ManagerClockout");
    ASSERT_EQ(RunAt(Dec(16, 23, 12)).events.size(), 1u);
    EXPECT_FALSE(RowOf(m_ann));
    EXPECT_EQ(m_listReloads, 1);
}

// Alarm files by kind, played only with their switch on; rows with time left, without an estimate or
// paused raise none.
TEST_F(AutomaticTasksTest, RemainingTimeAlarmsSoundByKind) {
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchJob, m_lunchJob);
    Config().Set(Loc::BreakJob, m_breakJob);
    Config().Set(Loc::LunchAlarmFile, QStringLiteral("lunch.wav"));
    Config().Set(Loc::BreakAlarmFile, QStringLiteral("break.wav"));
    Config().Set(Loc::AlarmRemainFile, QStringLiteral("job.wav"));
    struct Case {
        const char* label;
        HoursType type;
        QString job;
        // Seconds left at clock-in. The run comes 30 minutes later, so 1800 is just used up and
        // 1860 still has a minute to go.
        double remain;
        // Set for a job without an estimate, which has no time to run out of.
        bool nonQuoted;
        bool switchOn;
        std::optional<RemainingKind> kind;  // none: no alarm
        // The file expected to play. Empty means that the alarm is raised but no sound is played.
        const char* played;
    };
    // The kind follows the hours type first and then the job: regular work on the lunch job raises
    // the lunch alarm, on the break job the break alarm. The last four rows have used up nothing,
    // have no estimate, have no job, or are paused.
    const Case cases[] = {
        {"lunch row", HoursType::Lunch, m_lunchJob, 1800, false, true, RemainingKind::Lunch, "lunch.wav"},
        {"break row", HoursType::Break, QString(), 1800, false, true, RemainingKind::Break, "break.wav"},
        {"working on the lunch job", HoursType::Regular, m_lunchJob, 1800, false, true, RemainingKind::Lunch,
         "lunch.wav"},
        {"working on the break job", HoursType::Regular, m_breakJob, 1800, false, true, RemainingKind::Break,
         "break.wav"},
        {"working on a job over its estimate", HoursType::Regular, m_job, 1800, false, true, RemainingKind::Job,
         "job.wav"},
        {"switch off: sounds, plays nothing", HoursType::Lunch, QString(), 1800, false, false, RemainingKind::Lunch,
         ""},
        {"time left", HoursType::Regular, m_job, 1860, false, true, std::nullopt, nullptr},
        {"job without estimate", HoursType::Regular, m_job, 0, true, true, std::nullopt, nullptr},
        {"working without a job", HoursType::Regular, QString(), 0, false, true, std::nullopt, nullptr},
        {"paused", HoursType::Pause, m_job, 0, false, true, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        m_sound.played.clear();
        // All three switches change together, so the file that plays shows which kind was picked.
        for (int field : {Loc::LunchAlarm, Loc::BreakAlarm, Loc::AlarmRemain}) Config().Set(field, c.switchOn);
        // A new object starts with an empty alarm memory, so no case is silenced by the alarm of
        // an earlier one.
        AutomaticTasks tasks(Context());
        AddRowWith(m_ann, Dec(16, 12, 0), c.type,
                   {{In::Job, c.job}, {In::PhaseRemain, c.remain}, {In::NonQuoted, c.nonQuoted}});
        At(Dec(16, 12, 30));
        const AutoRun run = tasks.RunAutomaticTasks();
        if (!c.kind) {
            EXPECT_TRUE(run.events.empty());
            EXPECT_TRUE(m_sound.played.empty());
            continue;
        }
        ASSERT_EQ(run.events.size(), 1u);
        EXPECT_EQ(run.events[0].kind, AutoEvent::Kind::Alarm);
        EXPECT_EQ(run.events[0].remaining, *c.kind);
        EXPECT_EQ(run.events[0].text, QString::fromLatin1(c.played));
        // An empty name must become an empty list, not a list holding one empty file name.
        const std::vector<QString> expected =
            *c.played == '\0' ? std::vector<QString>{} : std::vector<QString>{QString::fromLatin1(c.played)};
        EXPECT_EQ(m_sound.played, expected);
        // An alarm alone writes nothing.
        EXPECT_TRUE(TimeRecords().empty());
    }
}

TEST_F(AutomaticTasksTest, AnAlarmRepeatsEveryIntervalWhileTheRowStays) {
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchAlarm, true);
    Config().Set(Loc::LunchAlarmFile, QStringLiteral("lunch.wav"));
    struct Case {
        int repeat;
        std::vector<int> minutes;  // the minutes after 12:00 at which it sounds, runs from 12:28 to 12:41
    };
    // The allowance of 1800 seconds is used up at 12:30, so no run before that sounds. An interval
    // of 5 gives 30, 35 and 40; an interval of 0 gives one alarm without repeats.
    const Case cases[] = {
        {5, {30, 35, 40}},
        {0, {30}},
        {3, {30, 33, 36, 39}},
        {1, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        ClearTime();
        Config().Set(Loc::AlarmRepeat, c.repeat);
        AutomaticTasks tasks(Context());
        const QString row = AddRowWith(m_ann, Dec(16, 12, 0), HoursType::Lunch, {{In::PhaseRemain, 1800.0}});
        std::vector<int> sounded;
        // One run a minute, so an interval is met on the minute and not merely passed between two
        // runs.
        for (int minute = 28; minute <= 41; ++minute) {
            At(Dec(16, 12, minute));
            if (!tasks.RunAutomaticTasks().events.empty()) sounded.push_back(minute);
        }
        EXPECT_EQ(sounded, c.minutes);
        // The row is remembered even with an interval of 0; that memory is what keeps the alarm
        // from sounding again.
        EXPECT_TRUE(tasks.Alarms().Remembers(row));
    }
}

// Works on the memory alone. From 23:58 to 00:02 are four minutes, too few for an interval of
// five; at 00:03 it sounds. R2 is new and sounds at once, whatever R1 did.
TEST_F(AutomaticTasksTest, AnAlarmRepeatCountsAcrossMidnight) {
    AlarmMemory memory;
    EXPECT_TRUE(memory.Sounds(QStringLiteral("R1"), Dec(16, 23, 58), 5));
    EXPECT_FALSE(memory.Sounds(QStringLiteral("R1"), Dec(17, 0, 2), 5));
    EXPECT_TRUE(memory.Sounds(QStringLiteral("R1"), Dec(17, 0, 3), 5));
    EXPECT_TRUE(memory.Sounds(QStringLiteral("R2"), Dec(17, 0, 3), 5));
    // Drops the entries whose link the test function does not accept.
    memory.KeepOnly([](const QString& link) { return link == QStringLiteral("R2"); });
    EXPECT_FALSE(memory.Remembers(QStringLiteral("R1")));
    EXPECT_EQ(memory.Size(), 1u);
}

TEST_F(AutomaticTasksTest, RowsThatLeaveTheListLeaveTheAlarmMemory) {
    Config().Set(Loc::ShowRemain, true);
    const QString lunch = AddRowWith(m_ann, Dec(16, 12, 0), HoursType::Lunch, {{In::PhaseRemain, 1800.0}});
    const QString other = AddRowWith(m_bob, Dec(16, 12, 0), HoursType::Lunch, {{In::PhaseRemain, 1800.0}});
    // Both rows must have sounded first, otherwise there would be nothing to forget.
    ASSERT_EQ(RunAt(Dec(16, 12, 30)).events.size(), 2u);
    // The delete acts on the current record, so Ann's row is selected first.
    m_data->In().SetCurrent(*RowOf(m_ann));
    m_data->In().DeleteLogged();
    m_tasks->ForgetEndedAlarms();
    EXPECT_FALSE(m_tasks->Alarms().Remembers(lunch));
    EXPECT_TRUE(m_tasks->Alarms().Remembers(other));
}

// "Don't sound alarms on this computer": neither alarms nor pauses, while the clock-outs go on.
TEST_F(AutomaticTasksTest, NoAlarmsSilencesAlarmsAndPausesButNotClockOuts) {
    // Ann's lunch allowance is used up by 12:30, so at 13:00 she would get both an alarm and a
    // pause. Bob has five hours against a limit of four.
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchAlarm, true);
    Config().Set(Loc::AutoPauseLunch, true);
    Config().Set(Loc::UseAutoHrs, true);
    Config().Set(Loc::AutoOutHrs, 4.0);
    // The first flag silences the alarms here; the second says that the database belongs to this
    // computer alone.
    m_tasks->SetSettings({true, false});
    AddRowWith(m_ann, Dec(16, 12, 0), HoursType::Lunch, {{In::PhaseRemain, 1800.0}});
    AddRowWith(m_bob, Dec(16, 8, 0), HoursType::Regular);
    const AutoRun run = RunAt(Dec(16, 13, 0));
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].kind, AutoEvent::Kind::ClockOut);
    EXPECT_EQ(run.events[0].employee, m_bob);
    EXPECT_TRUE(m_sound.played.empty());
    // Still on lunch, so the automatic pause did not take place either.
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));
}

TEST_F(AutomaticTasksTest, AutomaticPausesEndTheSegmentAndKeepTheNotes) {
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchJob, m_lunchJob);
    struct Case {
        const char* label;
        HoursType type;
        QString job;
        // The one pause switch that is on in the case.
        int pauseSwitch;
        bool recordBreaks;
        std::optional<HoursType> written;  // the record written; none: no record
        // Whether the row ends up as a pause.
        bool paused;
    };
    // The switch goes by the kind of allowance, the record by the row's own type: work on the
    // lunch job is paused by the lunch switch but written as regular time. A break leaves a record
    // only if the employee's breaks are recorded. With the switch of another kind the row raises
    // its alarm and stays as it is.
    const Case cases[] = {
        {"lunch used up", HoursType::Lunch, QString(), Loc::AutoPauseLunch, false, HoursType::Lunch, true},
        {"break used up, breaks recorded", HoursType::Break, QString(), Loc::AutoPauseBreak, true, HoursType::Break,
         true},
        {"break used up, breaks not recorded", HoursType::Break, QString(), Loc::AutoPauseBreak, false, std::nullopt,
         true},
        {"estimate used up", HoursType::Regular, m_job, Loc::AutoPauseJob, false, HoursType::Regular, true},
        {"lunch job used up", HoursType::Regular, m_lunchJob, Loc::AutoPauseLunch, false, HoursType::Regular, true},
        {"another kind's switch", HoursType::Lunch, QString(), Loc::AutoPauseJob, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearTime();
        // All three go off before one goes on, so the switch of the previous case cannot cause a
        // pause.
        for (int field : {Loc::AutoPauseLunch, Loc::AutoPauseBreak, Loc::AutoPauseJob}) Config().Set(field, false);
        Config().Set(c.pauseSwitch, true);
        SetEmployee(m_ann, {{Per::RecordBreaks, c.recordBreaks}});
        AutomaticTasks tasks(Context(), {}, m_hooks);
        AddRowWith(m_ann, Dec(16, 12, 0), c.type,
                   {{In::Job, c.job}, {In::PhaseRemain, 1800.0}, {In::Notes, QStringLiteral("north gate")}});
        const int reloads = m_listReloads;
        // 31 minutes after the start, a minute past the allowance of 30.
        At(Dec(16, 12, 31));
        const AutoRun run = tasks.RunAutomaticTasks();
        const std::vector<AutoEvent> pauses = OfKind(run, AutoEvent::Kind::Pause);
        const std::vector<Record> records = TimeRecords(m_ann);
        // The row must still be there: a pause changes the type of the clocked-in row and does not
        // clock the employee out.
        const Record row = *RowOf(m_ann);
        // The alarm is raised in each case, whether a pause follows or not.
        EXPECT_EQ(OfKind(run, AutoEvent::Kind::Alarm).size(), 1u);
        EXPECT_EQ(row.Text(In::Notes), QStringLiteral("north gate"));
        if (!c.paused) {
            EXPECT_TRUE(pauses.empty());
            EXPECT_TRUE(records.empty());
            EXPECT_EQ(row.Int(In::InHT), static_cast<int>(c.type));
            // Without a pause nothing was written, so the list is not reloaded.
            EXPECT_EQ(m_listReloads, reloads);
            continue;
        }
        ASSERT_EQ(pauses.size(), 1u);
        EXPECT_EQ(pauses[0].result, PunchResult::Stored);
        EXPECT_EQ(row.Int(In::InHT), static_cast<int>(HoursType::Pause));
        // The pause begins at the moment the written segment ends, so no time is lost or counted
        // twice.
        EXPECT_EQ(row.Date(In::InDate), Dec(16, 12, 31));
        EXPECT_EQ(m_listReloads, reloads + 1);
        if (!c.written) {
            // The break is gone without a record, although the row has moved on to the pause.
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Int(Times::TimeHT), static_cast<int>(*c.written));
        EXPECT_EQ(records[0].Date(Times::InDate), Dec(16, 12, 0));
        EXPECT_EQ(records[0].Date(Times::OutDate), Dec(16, 12, 31));
        EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("north gate"));
    }
}

// The lunch of a real pause punch: its allowance comes from the running totals, the pause writes the
// Lunch record, and the Pause row that follows raises no alarm.
TEST_F(AutomaticTasksTest, ALunchPastItsAllowanceBecomesAPauseThatRaisesNoAlarm) {
    // Here the allowance is not put on the row by the test; it comes from the location's 30 lunch
    // minutes when the pause is punched.
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchAlarmMins, 30);
    Config().Set(Loc::LunchAlarm, true);
    Config().Set(Loc::LunchAlarmFile, QStringLiteral("lunch.wav"));
    Config().Set(Loc::AutoPauseLunch, true);
    ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
    // The answer has to be set up before the punch, which asks for the kind of pause.
    AnswerDialog([](PunchDialogModel& d) { d.SetPauseType(PauseType::Lunch); });
    ASSERT_EQ(PunchAt(Dec(16, 12, 0), m_ann, PunchAction::Pause).result, PunchResult::Stored);
    ASSERT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));

    // A minute before the allowance runs out nothing happens; at 12:30, with exactly nothing left,
    // alarm and pause come in the same run.
    EXPECT_TRUE(RunAt(Dec(16, 12, 29)).events.empty());
    const AutoRun run = RunAt(Dec(16, 12, 30));
    EXPECT_EQ(OfKind(run, AutoEvent::Kind::Alarm).size(), 1u);
    EXPECT_EQ(OfKind(run, AutoEvent::Kind::Pause).size(), 1u);
    EXPECT_EQ(m_sound.played, std::vector<QString>{QStringLiteral("lunch.wav")});
    const std::vector<Record> records = TimeRecords(m_ann);
    // The first record is the work from 08:00 to 12:00, closed by the pause punch; the second is
    // the lunch.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Int(Times::TimeHT), static_cast<int>(HoursType::Lunch));
    EXPECT_EQ(records[1].Date(Times::InDate), Dec(16, 12, 0));
    EXPECT_EQ(records[1].Date(Times::OutDate), Dec(16, 12, 30));
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Pause));

    // Ten more runs on the pause row raise no event, and the sound count stays at one.
    for (int minute = 31; minute <= 40; ++minute) EXPECT_TRUE(RunAt(Dec(16, 12, minute)).events.empty());
    EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(AutomaticTasksTest, ClockEveryoneOutAsksThenClocksOutAllButTheRefused) {
    const QString cid = AddEmployee(QStringLiteral("CID"), QStringLiteral("Cid"));
    // A lunch begun at 16:30 may end at 17:30 at the earliest, so at 17:00 this clock-out is
    // refused.
    SetEmployee(cid, {{Per::MinLunch, 60}});
    AddRowWith(m_ann, Dec(16, 8, 0), HoursType::Regular, {{In::Notes, QStringLiteral("north gate")}});
    AddRowWith(m_bob, Dec(16, 9, 0), HoursType::Regular);
    AddRowWith(cid, Dec(16, 16, 30), HoursType::Lunch);
    At(Dec(16, 17, 0));

    // No answer is queued, so the question is not confirmed. The call then returns an empty
    // optional, which differs from an empty list of events, and leaves rows and caches alone.
    EXPECT_FALSE(m_tasks->ClockEveryoneOut());
    ASSERT_EQ(m_ui.Questions().size(), 1u);
    EXPECT_EQ(m_ui.Questions()[0].text, QStringLiteral("Are you sure you want to clock everyone out ?"));
    EXPECT_FALSE(m_ui.Questions()[0].defaultYes);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(m_cacheReloads, 0);

    m_ui.QueueAnswer(true);
    const std::optional<std::vector<AutoEvent>> events = m_tasks->ClockEveryoneOut();
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 3u);
    // Looked up by employee, so the test does not depend on the order in which the rows are
    // handled.
    std::map<QString, PunchResult> results;
    for (const AutoEvent& e : *events) results[e.employee] = e.result;
    EXPECT_EQ(results[m_ann], PunchResult::Stored);
    EXPECT_EQ(results[m_bob], PunchResult::Stored);
    EXPECT_EQ(results[cid], PunchResult::Refused);
    // One refusal shows its error and does not stop the others from being clocked out.
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("The earliest you can clock in from lunch is 17:30:00")});
    const std::vector<Record> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(In::Emp), cid);
    const QString note = QStringLiteral("Automatic clockout by manager on 16/12/2026 17:00:00");
    EXPECT_EQ(TimeRecords(m_ann).at(0).Text(Times::Notes), QStringLiteral("north gate\r") + note);
    EXPECT_EQ(TimeRecords(m_bob).at(0).Text(Times::Notes), note);
    // The caches are reloaded once for the whole action, not once per employee.
    EXPECT_EQ(m_cacheReloads, 1);
}

TEST_F(AutomaticTasksTest, IdleClockOutTakesTheWorkingRowsOfThisWorkstation) {
    const QString cid = AddEmployee(QStringLiteral("CID"), QStringLiteral("Cid"));
    AddRowWith(m_ann, Dec(16, 8, 0), HoursType::Regular);
    AddRowWith(cid, Dec(16, 8, 0), HoursType::Lunch);
    // A row belongs to the workstation in effect when it is written, so Bob's is put on WS2.
    m_db->Context().workstation = QStringLiteral("WS2");
    AddRowWith(m_bob, Dec(16, 8, 0), HoursType::Regular);
    // Lower case on purpose: Ann's row was written under WS1 and must still match.
    m_db->Context().workstation = QStringLiteral("ws1");

    At(Dec(16, 11, 0));
    const std::vector<AutoEvent> events = m_tasks->IdleClockOut();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].employee, m_ann);
    EXPECT_FALSE(RowOf(m_ann));
    EXPECT_TRUE(RowOf(m_bob));
    // Cid's row is on this workstation too, but a lunch is not work and stays.
    EXPECT_TRUE(RowOf(cid));
    const std::vector<Record> records = TimeRecords(m_ann);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("Auto Clockout: Workstation idle."));
    EXPECT_EQ(records[0].Date(Times::OutDate), Dec(16, 11, 0));
    // A second call finds no working row left here.
    EXPECT_TRUE(m_tasks->IdleClockOut().empty());
}

// The claim of the location record at a refresh at 12:00, by WS1.
TEST_F(AutomaticTasksTest, AWorkstationTakesTheTasksOverOnlyFromASilentOne) {
    struct Case {
        const char* label;
        bool force;
        const char* autoWs;
        // The last sign of life stored by the workstation that holds the tasks.
        DateTime active;
        bool claimed;
        const char* after;  // AutoWS afterwards
    };
    // The old claim must be more than ten minutes old: 11:49:59 gives way at 12:00:00, 11:50:00
    // does not. A stamp in the future does not count as silence. A workstation may renew its own
    // claim at any time. With a fixed workstation nobody claims, however old the stamp is.
    const Case cases[] = {
        {"silent for 11 minutes", false, "WS2", Dec(16, 11, 49), true, "WS1"},
        {"silent for exactly 10 minutes", false, "WS2", Dec(16, 11, 50), false, "WS2"},
        {"silent for 10 minutes and a second", false, "WS2", Dec(16, 11, 49, 59), true, "WS1"},
        {"never active", false, "", DateTime(), true, "WS1"},
        {"its own claim renewed", false, "WS1", Dec(16, 11, 59), true, "WS1"},
        {"another's claim from the future", false, "WS2", Dec(16, 12, 30), false, "WS2"},
        {"fixed to another", true, "WS2", Dec(16, 8, 0), false, "WS2"},
        {"fixed to this one", true, "WS1", Dec(16, 8, 0), false, "WS1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreLocation({{Loc::ForceAutoWS, c.force}, {Loc::AutoWS, c.autoWs}, {Loc::AutoWSActive, c.active}});
        // Counted after the set-up write, which may log an entry of its own.
        const std::size_t logEntries = m_data->Log().Select(Query()).size();
        At(Dec(16, 12, 0));
        const AutoClaim claim = m_tasks->ClaimAutoWorkstation();
        EXPECT_EQ(claim.claimed, c.claimed);
        EXPECT_EQ(claim.autoWorkstation, QString::fromLatin1(c.after));
        // Claiming and running here are two answers: a workstation fixed to the tasks runs them
        // without making a claim.
        EXPECT_EQ(claim.runsHere, QString::fromLatin1(c.after) == QStringLiteral("WS1"));
        EXPECT_EQ(m_tasks->IsAutoWorkstation(), claim.runsHere);
        const Record stored = StoredLocation();
        EXPECT_EQ(stored.Text(Loc::AutoWS), QString::fromLatin1(c.after));
        // A refused claim must leave the stamp as it was; otherwise asking alone would keep a
        // silent holder alive.
        EXPECT_EQ(stored.Date(Loc::AutoWSActive), c.claimed ? Dec(16, 12, 0) : c.active);
        // A claim is repeated at each refresh, so it must not add entries to the log.
        EXPECT_EQ(m_data->Log().Select(Query()).size(), logEntries);
    }
}

TEST_F(AutomaticTasksTest, OnlyTheAutomaticTasksWorkstationHandlesTheRows) {
    Config().Set(Loc::UseAutoOut, true);
    Config().Set(Loc::AutoOut, TimeOfDay(23, 0));
    Config().Set(Loc::AutoOut2, TimeOfDay(23, 59));
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchAlarm, true);
    AddRowWith(m_ann, Dec(16, 22, 0), HoursType::Regular);
    // Bob's 60 seconds are long used up, so his row would sound an alarm as well as fall into the
    // closing window.
    AddRowWith(m_bob, Dec(16, 22, 0), HoursType::Lunch, {{In::PhaseRemain, 60.0}});
    StoreLocation({{Loc::AutoWS, QStringLiteral("WS2")}, {Loc::AutoWSActive, Dec(16, 23, 0)}});

    // The stored record names WS2, so this run leaves both rows alone, and the flag tells this
    // apart from a run with nothing due.
    const AutoRun elsewhere = RunAt(Dec(16, 23, 5));
    EXPECT_FALSE(elsewhere.handledRows);
    EXPECT_TRUE(elsewhere.events.empty());
    EXPECT_TRUE(m_sound.played.empty());
    EXPECT_EQ(Rows().size(), 2u);

    // A database of this computer alone knows no automatic-tasks workstation.
    m_tasks->SetSettings({false, true});
    const AutoRun here = RunAt(Dec(16, 23, 6));
    EXPECT_TRUE(here.handledRows);
    // The closing window takes the row on lunch as well, not just the working one.
    EXPECT_EQ(OfKind(here, AutoEvent::Kind::ClockOut).size(), 2u);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AutomaticTasksTest, MailOnceAMinuteListReloadAfterChangesBackupADayAfterTheLast) {
    RunAt(Dec(16, 12, 0));
    // Half a minute later within the same minute: no second notice.
    RunAt(Dec(16, 12, 0, 30));
    EXPECT_EQ(m_mailNotices, 1);
    RunAt(Dec(16, 12, 1));
    EXPECT_EQ(m_mailNotices, 2);
    // Runs that change no row do not reload the list.
    EXPECT_EQ(m_listReloads, 0);

    struct Case {
        bool thisComputerOnly;
        DateTime lastBackup;
        bool started;
    };
    // A day must have passed: exactly 24 hours start nothing, a minute more does. A database
    // shared with other computers is not backed up from here, even fifteen days after the last
    // backup.
    const Case cases[] = {
        {true, Dec(15, 12, 0), false},
        {true, Dec(15, 11, 59), true},
        {false, Dec(1, 12, 0), false},
    };
    for (const Case& c : cases) {
        StoreLocation({{Loc::LastBackup, c.lastBackup}});
        m_tasks->SetSettings({false, c.thisComputerOnly});
        const int before = m_backups;
        EXPECT_EQ(RunAt(Dec(16, 12, 0)).backupStarted, c.started);
        EXPECT_EQ(m_backups, before + (c.started ? 1 : 0));
    }
}

// Two workstations, each a process of its own with its own connection to one SQLite database, and a
// fixed clock: at every refresh exactly one of them holds the automatic tasks, the other takes over
// only once the claim is more than ten minutes old, and only the holder clocks employees out.
class AutoPeersTest : public AutomaticTasksTest {
protected:
    // What one process printed, taken apart into its claim and its clock-outs.
    struct PeerRun {
        bool claimed = false;
        QString autoWorkstation;
        QStringList clockOuts;
    };

    // Starts the workstations at the local time; with together set they wait for each other's start.
    std::vector<PeerRun> RunPeers(const QStringList& workstations, const QString& time, bool together) {
        // A new name in each round, since the files of earlier rounds still exist and would let
        // the processes go at once.
        const QString start = m_dir.File(QStringLiteral("start-") + QString::number(++m_rounds));
        std::vector<std::unique_ptr<QProcess>> peers;
        for (const QString& ws : workstations) {
            auto p = std::make_unique<QProcess>();
            // Error output goes through to the test's own, which keeps it out of the lines parsed
            // below.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QStringList args{m_dir.Path(), ws, time};
            if (together) args << start;
            // The macro has to expand to a string literal with the path of the peer program.
            p->start(QStringLiteral(HORVIK_AUTO_PEER), args);
            EXPECT_TRUE(p->waitForStarted());
            peers.push_back(std::move(p));
        }
        if (together) {
            // Created once all processes have been started, and it releases them together. Each
            // one looks for it every 5 milliseconds for up to 15 seconds, so it must appear within
            // that time.
            QFile go(start);
            EXPECT_TRUE(go.open(QIODevice::WriteOnly));
        }
        std::vector<PeerRun> runs;
        for (auto& p : peers) {
            EXPECT_TRUE(p->waitForFinished(120'000));
            // The peer ends with 1 after a program error and with 2 when arguments are missing.
            EXPECT_EQ(p->exitCode(), 0);
            PeerRun run;
            for (const QString& line :
                 QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList parts = line.split(QLatin1Char(' '));
                // Three words are required, so a workstation name in these tests must not contain
                // a space.
                if (parts.at(0) == QStringLiteral("claimed") && parts.size() == 3) {
                    run.claimed = parts.at(1) == QStringLiteral("yes");
                    run.autoWorkstation = parts.at(2);
                } else if (parts.at(0) == QStringLiteral("clock-out") && parts.size() == 3) {
                    run.clockOuts << parts.at(1) + QLatin1Char(' ') + parts.at(2);
                } else {
                    // Whatever else is printed, such as an error line, fails the test and shows up
                    // in its output.
                    ADD_FAILURE() << line.toStdString();
                }
            }
            runs.push_back(run);
        }
        // In the order of the workstations passed in, which lets the tests match results to names
        // by index.
        return runs;
    }

    // One process without a start file, so it asks as soon as it is ready.
    PeerRun RunPeer(const QString& workstation, const QString& time) {
        return RunPeers({workstation}, time, false).at(0);
    }

    int m_rounds = 0;
};

TEST_F(AutoPeersTest, ExactlyOneWorkstationHoldsTheTasksAndTheOtherTakesOverAfterTenMinutes) {
    // These go into the database, because the other processes load their own configuration and do
    // not see this one's memory.
    StoreLocation({{Loc::UseAutoOut, true},
                   {Loc::AutoOut, TimeOfDay(23, 0)},
                   {Loc::AutoOut2, TimeOfDay(23, 59)},
                   {Loc::ShowTimeDlg, false}});
    AddRowWith(m_ann, Dec(16, 21, 0), HoursType::Regular);
    const QStringList both{QStringLiteral("WSA"), QStringLiteral("WSB")};
    auto text = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };

    // Each round comes 11 minutes after the last, so both may claim, and both ask at once.
    QDateTime t(QDate(2026, 12, 16), QTime(8, 0));
    QString holder;
    // The rounds run from 08:00 to 10:01, long before the closing window, so they concern the
    // claim alone.
    for (int round = 0; round < 12; ++round, t = t.addSecs(11 * 60)) {
        SCOPED_TRACE(round);
        const std::vector<PeerRun> runs = RunPeers(both, text(t), true);
        ASSERT_EQ(runs.size(), 2u);
        // Different answers from two processes mean that exactly one claimed; two winners or none
        // would both fail here.
        EXPECT_NE(runs[0].claimed, runs[1].claimed);
        holder = runs[0].claimed ? QStringLiteral("WSA") : QStringLiteral("WSB");
        EXPECT_EQ(runs[0].autoWorkstation, holder);
        EXPECT_EQ(runs[1].autoWorkstation, holder);
        // The stored name decides, and both processes must have reported that same name.
        EXPECT_EQ(StoredLocation().Text(Loc::AutoWS), holder);
    }
    const QString other = holder == QStringLiteral("WSA") ? QStringLiteral("WSB") : QStringLiteral("WSA");
    // The loop has already moved t on by one step, so this is the time of the last claim.
    const QDateTime last = t.addSecs(-11 * 60);

    // At exactly 600 seconds the claim still holds; one second later it can be taken. The refused
    // attempt must leave the stamp alone, or the next one would come too early.
    EXPECT_FALSE(RunPeer(other, text(last.addSecs(600))).claimed);
    const PeerRun takeover = RunPeer(other, text(last.addSecs(601)));
    EXPECT_TRUE(takeover.claimed);
    EXPECT_EQ(takeover.autoWorkstation, other);
    // The new claim is one second old, so the former holder has to wait like any other.
    const PeerRun former = RunPeer(holder, text(last.addSecs(602)));
    EXPECT_FALSE(former.claimed);
    EXPECT_EQ(former.autoWorkstation, other);

    // At closing time both ask at once: one claims, and that one alone clocks Ann out.
    const std::vector<PeerRun> closing = RunPeers(both, QStringLiteral("2026-12-16 23:00:00"), true);
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_NE(closing[0].claimed, closing[1].claimed);
    const PeerRun& winner = closing[0].claimed ? closing[0] : closing[1];
    const PeerRun& loser = closing[0].claimed ? closing[1] : closing[0];
    // The winner clocks out in the same run in which it claims, and the loser must not even try.
    EXPECT_EQ(winner.clockOuts, QStringList{m_ann + QStringLiteral(" stored")});
    EXPECT_TRUE(loser.clockOuts.empty());
    EXPECT_FALSE(RowOf(m_ann));
    const std::vector<Record> records = TimeRecords(m_ann);
    // One record shows that the two processes did not both write the clock-out.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Text(Times::OutWS), winner.autoWorkstation);
}

}  // namespace
}  // namespace horvik::test
