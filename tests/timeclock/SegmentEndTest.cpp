/*
 * Closes an open segment by real punches and checks that the stored end is held at the segment's
 * start when rounding would carry it lower. Both tests put the out rule into the location's
 * settings, add an open row for Ann, set the clock, close the segment and read the time records
 * back. The first runs six rules through five ways of closing; the second types a lunch into the
 * clock-out dialog and follows the pieces from start to end. Settings outlast a loop pass, so each
 * pass writes those it varies and clears the time tables.
 */
#include "timeclock/AutomaticTasks.h"
#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

// Ann's segment began at 10:07:40 (a switch that kept its seconds); the next punch comes at 10:07:50,
// and the clock-out rule may carry it below the segment's start.
class SegmentEndTest : public PunchFixture {
protected:
    // The base has to be set up first, since Config, AddEmployee and Context belong to it. The
    // hook is filled before AutomaticTasks is built, because it is handed over there.
    void SetUp() override {
        PunchFixture::SetUp();
        Config().Set(Loc::ShowTimeDlg, false);
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        m_hooks.reloadCaches = [] {};
        m_tasks = std::make_unique<AutomaticTasks>(Context(), AutomaticTaskSettings{}, m_hooks);
    }

    enum class Path { ClockOut, Switch, Pause, Automatic, Everyone };

    // The closing punch by the path, at the clock's time; true when it stored.
    bool Close(Path path) {
        // Switch and Pause replace this action and go on to the dialog below; Everyone and
        // Automatic return from their own case and do not use it.
        PunchAction action = PunchAction::ClockOut;
        switch (path) {
            case Path::Everyone: {
                // The yes has to be queued before the call, which asks its question while it runs.
                // Ann is the one employee clocked in, so anything but a single stored event counts
                // as a failure.
                m_ui.QueueAnswer(true);
                const std::optional<std::vector<AutoEvent>> events = m_tasks->ClockEveryoneOut();
                return events && events->size() == 1 && events->front().result == PunchResult::Stored;
            }
            case Path::Automatic: {
                // Needs Ann's open row, so the test adds it before it closes the segment.
                const std::optional<Record> row = RowOf(m_ann);
                return AutoClockOut(Context(), QStringLiteral("AUTO"), *row, Employee(m_ann), Context().Now()).result ==
                       PunchResult::Stored;
            }
            case Path::Switch:
                // This only queues the answer; it runs inside RunPunchDialog further down.
                AnswerDialog([this](PunchDialogModel& d) { d.SetJob(m_job); });
                action = PunchAction::Switch;
                break;
            case Path::Pause:
                AnswerDialog([](PunchDialogModel& d) { d.SetPauseType(PauseType::Break); });
                action = PunchAction::Pause;
                break;
            case Path::ClockOut:
                break;
        }
        // RunPunchDialog is given no employee, so Ann has to be named here before it starts.
        m_who = m_ann;
        return RunPunchDialog(Context(), QString(), action).result == PunchResult::Stored;
    }

    QString m_ann, m_job;
    AutomaticTaskHooks m_hooks;
    std::unique_ptr<AutomaticTasks> m_tasks;
};

TEST_F(SegmentEndTest, RoundingNeverEndsASegmentBeforeItBegan) {
    struct Rule {
        const char* label;
        HoursFormat format;
        bool use;
        int grid;
        RoundMethod method;
        DateTime out;  // the stored end: the rounded punch, or the start when that lies below it
    };
    using M = RoundMethod;
    const DateTime start = Dec(16, 10, 7, 40);
    // The clock stands at 10:07:50, ten seconds after the start. Dropping the seconds or going
    // down to the minute gives 10:07:00, and both the half hour and the quarter give 10:00:00;
    // these lie below 10:07:40, so the start is stored and the segment has no length. The last two
    // rules end after the start and are stored as rounded.
    const Rule rules[] = {
        {"seconds dropped, no rule", HoursFormat::Short, false, 0, M::Nearest, start},
        {"down to the minute", HoursFormat::Short, true, 60, M::Down, start},
        {"nearest half hour", HoursFormat::Long, true, 1800, M::Nearest, start},
        {"down to the quarter", HoursFormat::Decimal, true, 900, M::Down, start},
        {"up to the minute", HoursFormat::Short, true, 60, M::Up, Dec(16, 10, 8, 0)},
        {"no rule, seconds kept", HoursFormat::Long, false, 0, M::Nearest, Dec(16, 10, 7, 50)},
    };
    struct Closing {
        const char* label;
        Path path;
        bool continues;  // the row goes on from the end of the closed segment
    };
    const Closing paths[] = {
        {"clock-out", Path::ClockOut, false},
        {"switch", Path::Switch, true},
        {"pause", Path::Pause, true},
        {"automatic clock-out", Path::Automatic, false},
        {"clock everyone out", Path::Everyone, false},
    };
    SetEmployee(m_ann, {{Per::RecordBreaks, true}});
    for (const Closing& p : paths) {
        for (const Rule& r : rules) {
            SCOPED_TRACE(std::string(p.label) + " / " + r.label);
            ClearTime();
            m_ui.Clear();
            Config().Set(Loc::HoursFormat, static_cast<int>(r.format));
            Config().Set(Loc::UseRoundingOut, r.use);
            Config().Set(Loc::RoundTimeOut, r.grid);
            Config().Set(Loc::CfgRoundMethodOut, static_cast<int>(r.method));
            // Switch and pause take the out rule only with this on; otherwise they would end at
            // 10:07:50 under each of the rules.
            Config().Set(Loc::RoundPause, true);
            AddRow(m_ann, start, HoursType::Regular, m_job);
            At(Dec(16, 10, 7, 50));

            ASSERT_TRUE(Close(p.path));
            const std::vector<Record> records = TimeRecords(m_ann);
            // A segment of no length is still stored as a record, not dropped.
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].Date(Times::InDate), start);
            EXPECT_EQ(records[0].Date(Times::OutDate), r.out);
            const std::optional<Record> row = RowOf(m_ann);
            ASSERT_EQ(row.has_value(), p.continues);
            if (row) {
                // The new row has to begin at the stored end, not at the raw punch, or time would
                // be lost or counted twice between the two.
                EXPECT_EQ(row->Date(In::InDate), r.out);
            }
        }
    }
}

TEST_F(SegmentEndTest, ALunchTypedAtClockOutStaysInsideTheRoundedSegment) {
    struct Rule {
        const char* label;
        bool use;
        int grid;
        RoundMethod method;
        DateTime out;
        const char* hours;  // the end of the status text
    };
    using M = RoundMethod;
    // 40 minutes of lunch typed at 08:40:50 for a segment from 08:00.
    const Rule rules[] = {
        {"down to the quarter", true, 900, M::Down, Dec(16, 8, 30),
         "0.50 hours - 0.50 lunch hours = 0.00 total hours."},
        {"nearest half hour", true, 1800, M::Nearest, Dec(16, 8, 30),
         "0.50 hours - 0.50 lunch hours = 0.00 total hours."},
        {"seconds dropped", false, 0, M::Nearest, Dec(16, 8, 40), "0.67 hours - 0.67 lunch hours = 0.00 total hours."},
        {"up to the quarter", true, 900, M::Up, Dec(16, 8, 45), "0.75 hours - 0.67 lunch hours = 0.08 total hours."},
    };
    Config().Set(Loc::BoAskLunch, true);
    Config().Set(Loc::BoAskLunchSel, false);
    Config().Set(Loc::HoursFormat, static_cast<int>(HoursFormat::Short));
    // The typed 40 minutes are cut to what the rounded segment holds. Down to the quarter,
    // 08:40:50 becomes 08:30, so 30 minutes of lunch use up the 0.50 hours. Up to the quarter it
    // becomes 08:45: 45 minutes less 40 leave 5, shown as 0.08. The status text gives decimal
    // hours although the hours format is short.
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.label);
        ClearTime();
        Config().Set(Loc::UseRoundingOut, r.use);
        Config().Set(Loc::RoundTimeOut, r.grid);
        Config().Set(Loc::CfgRoundMethodOut, static_cast<int>(r.method));
        AddRow(m_ann, Dec(16, 8, 0), HoursType::Regular, m_job);
        At(Dec(16, 8, 40, 50));
        AnswerDialog([](PunchDialogModel& d) { d.SetLunchMinutes(40); });
        m_who = m_ann;
        const PunchOutcome outcome = RunPunchDialog(Context(), QString(), PunchAction::ClockOut);
        ASSERT_EQ(outcome.result, PunchResult::Stored);
        EXPECT_TRUE(outcome.statusText.endsWith(QString::fromLatin1(r.hours))) << outcome.statusText.toStdString();
        // The records follow each other from the start to the rounded end, none ending before it begins.
        const std::vector<Record> records = TimeRecords(m_ann);
        // Work, lunch and work are stored even where the lunch fills the segment and the work
        // parts have no length.
        ASSERT_EQ(records.size(), 3u);
        // Carries the end of one record to the start of the next, so a gap or an overlap fails at
        // the record where it occurs.
        DateTime reached = Dec(16, 8, 0);
        for (const Record& t : records) {
            EXPECT_EQ(t.Date(Times::InDate), reached);
            EXPECT_FALSE(t.Date(Times::OutDate) < t.Date(Times::InDate));
            reached = t.Date(Times::OutDate);
        }
        EXPECT_EQ(reached, r.out);
        EXPECT_EQ(records[1].Int(Times::TimeHT), static_cast<int>(HoursType::Lunch));
    }
}

}  // namespace
}  // namespace horvik::test
