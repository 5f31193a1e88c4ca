/*
 * Tests pausing, resuming and switching jobs for one clocked-in employee. Two things are followed
 * through each punch: the stored time records, and the employee's row, which holds the segment
 * still running. A pause stores the work so far and restarts the row with the type of the absence;
 * a resume or a switch ends that segment, stores it if the settings ask for it, and restarts the
 * row as work. Tests queue their dialog answers before the punch that shows the dialog, then check
 * outcome, records and row.
 */
#include "timeclock/PauseResume.h"
#include "timeclock/PunchFixture.h"

#include <QFile>

namespace horvik::test {
namespace {

class PauseResumeTest : public PunchFixture {
protected:
    // The default job is what rows and records are expected to carry after a plain clock-in. The
    // second job serves as the target of a switch.
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        m_job2 = AddAccount(QStringLiteral("J2"), 0);
        SetEmployee(m_ann, {{Per::DefaultJob, m_job}});
    }

    // A failed assertion in here leaves this helper but not the calling test, which then goes on
    // without a clocked-in employee.
    void Working(DateTime from) { ASSERT_EQ(ClockInAt(from, m_ann).result, PunchResult::Stored); }

    // The answer must be queued before the punch, since the dialog opens and is answered inside
    // PunchAt.
    PunchOutcome Pause(DateTime at, PauseType type) {
        AnswerDialog([type](PunchDialogModel& d) { d.SetPauseType(type); });
        return PunchAt(at, m_ann, PunchAction::Pause);
    }

    PunchOutcome Resume(DateTime at) { return PunchAt(at, m_ann, PunchAction::Resume); }

    // Lets the cases of a loop start without earlier time and dialogs. Employee settings and
    // configuration are not touched, so a case that depends on them must set them again.
    void Reset() {
        ClearTime();
        m_ui.Clear();
    }

    QString m_ann, m_job, m_job2;
};

TEST_F(PauseResumeTest, PauseWritesTheWorkAndPutsTheRowAway) {
    Working(Dec(16, 8, 0));
    const PunchOutcome outcome = Pause(Dec(16, 12, 0), PauseType::Lunch);
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    EXPECT_EQ(m_ui.DialogsShown(), std::vector<QString>{QStringLiteral("Pause Time")});
    EXPECT_EQ(outcome.statusText,
              QStringLiteral("ANN - Ann\rClocked in : 16/12/2026 08:00:00\rTIME PAUSED at: 16/12/2026 12:00:00"));
    const std::vector<Record> records = TimeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Int(Times::TimeHT), 0);
    EXPECT_EQ(records[0].Date(Times::OutDate), Dec(16, 12, 0));
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    // The row now stands for the absence: it has the lunch type and starts at the moment of the
    // pause, but keeps the job.
    EXPECT_EQ(row->Int(In::InHT), static_cast<int>(HoursType::Lunch));
    EXPECT_EQ(row->Date(In::InDate), Dec(16, 12, 0));
    EXPECT_EQ(row->Text(In::Job), m_job);
    // Four regular hours today, in the row's running totals.
    EXPECT_DOUBLE_EQ(row->Float(In::DayTime), 4 * 3600.0);
}

// With an automatic break of 15 minutes, the last 15 minutes of a longer lunch become a break
// record: 50 minutes give 35 of lunch up to 12:35, then the break. A lunch of 10 or exactly 15
// minutes stays whole. The rule does not apply to a pause of type Break, which leaves no record
// here either.
TEST_F(PauseResumeTest, ResumeFromALongLunchAddsTheAutomaticBreak) {
    Config().Set(Loc::AddBreak, 15);
    struct Expected {
        HoursType type;
        DateTime in, out;
    };
    struct Case {
        const char* label;
        PauseType away;
        DateTime back;
        std::vector<Expected> records;  // after the morning's regular record
        QString statusEnd;
    };
    const Case cases[] = {
        {"lunch of 50 minutes",
         PauseType::Lunch,
         Dec(16, 12, 50),
         {{HoursType::Lunch, Dec(16, 12, 0), Dec(16, 12, 35)}, {HoursType::Break, Dec(16, 12, 35), Dec(16, 12, 50)}},
         QStringLiteral("\rTime resumed at: 16/12/2026 12:50:00\rLunch minutes: 35\rBreak Minutes: 15")},
        {"lunch of 10 minutes",
         PauseType::Lunch,
         Dec(16, 12, 10),
         {{HoursType::Lunch, Dec(16, 12, 0), Dec(16, 12, 10)}},
         QStringLiteral("\rTIME RESUMED at: 16/12/2026 12:10:00")},
        {"lunch of exactly 15 minutes",
         PauseType::Lunch,
         Dec(16, 12, 15),
         {{HoursType::Lunch, Dec(16, 12, 0), Dec(16, 12, 15)}},
         QStringLiteral("\rTIME RESUMED at: 16/12/2026 12:15:00")},
        {"a break is no lunch",
         PauseType::Break,
         Dec(16, 12, 50),
         {},
         QStringLiteral("\rTIME RESUMED at: 16/12/2026 12:50:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        Working(Dec(16, 8, 0));
        ASSERT_EQ(Pause(Dec(16, 12, 0), c.away).result, PunchResult::Stored);
        const PunchOutcome outcome = Resume(c.back);
        ASSERT_EQ(outcome.result, PunchResult::Stored);
        // Compares just the end of the text, where the message about the resume stands. The
        // divided lunch has its own wording, with the minutes of both parts.
        EXPECT_TRUE(outcome.statusText.endsWith(c.statusEnd)) << outcome.statusText.toStdString();
        const std::vector<Record> records = TimeRecords();
        // The extra one is the morning's work. The count is asserted, not just expected, because
        // the loop below indexes the list.
        ASSERT_EQ(records.size(), c.records.size() + 1);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i + 1].Int(Times::TimeHT), static_cast<int>(c.records[i].type));
            EXPECT_EQ(records[i + 1].Date(Times::InDate), c.records[i].in);
            EXPECT_EQ(records[i + 1].Date(Times::OutDate), c.records[i].out);
            // Without the setting that keeps the job, absences are stored without one.
            EXPECT_TRUE(records[i + 1].Text(Times::Job).isEmpty());
        }
        const std::optional<Record> row = RowOf(m_ann);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Int(In::InHT), 0);
        EXPECT_EQ(row->Date(In::InDate), c.back);
    }
}

// Pause and break segments are written only if their recording is switched on, lunch in any case.
// Whether the record carries the job is a separate setting and has no effect on whether it is
// written.
TEST_F(PauseResumeTest, BreakAndPauseSegmentsAreKeptOnlyWhenRecorded) {
    struct Case {
        const char* label;
        PauseType type;
        bool recorded, keepJob;
        bool written;
    };
    const Case cases[] = {
        {"pause not recorded", PauseType::Pause, false, false, false},
        {"pause recorded", PauseType::Pause, true, false, true},
        {"pause recorded with its job", PauseType::Pause, true, true, true},
        {"break not recorded", PauseType::Break, false, false, false},
        {"break recorded with its job", PauseType::Break, true, true, true},
        {"lunch always", PauseType::Lunch, false, false, true},
        {"lunch with its job", PauseType::Lunch, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        // All five flags are written for each case, because Reset leaves the employee as the case
        // before set it up.
        SetEmployee(m_ann, {{Per::RecordPauses, c.recorded},
                            {Per::RecordBreaks, c.recorded},
                            {Per::PauseKeepJob, c.keepJob},
                            {Per::BreakKeepJob, c.keepJob},
                            {Per::LunchKeepJob, c.keepJob}});
        Working(Dec(16, 8, 0));
        ASSERT_EQ(Pause(Dec(16, 10, 0), c.type).result, PunchResult::Stored);
        ASSERT_EQ(Resume(Dec(16, 10, 30)).result, PunchResult::Stored);
        const std::vector<Record> records = TimeRecords();
        ASSERT_EQ(records.size(), c.written ? 2u : 1u);
        if (c.written) {
            EXPECT_EQ(records[1].Int(Times::TimeHT), static_cast<int>(HoursTypeOf(c.type)));
            EXPECT_EQ(records[1].Date(Times::InDate), Dec(16, 10, 0));
            EXPECT_EQ(records[1].Date(Times::OutDate), Dec(16, 10, 30));
            EXPECT_EQ(records[1].Text(Times::Job), c.keepJob ? m_job : QString());
        }
        // Holds for unrecorded segments as well: the half hour away is not added to the work, even
        // if no record tells of it.
        EXPECT_EQ(RowOf(m_ann)->Date(In::InDate), Dec(16, 10, 30));
        EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), 0);
    }
}

// A switch during lunch does the work of a resume and a job change in one punch: it ends the lunch
// record and starts work on the new job at the same moment, 12:40.
TEST_F(PauseResumeTest, SwitchWhileOnLunchWritesTheLunchAndWorksOnTheNewJob) {
    Working(Dec(16, 8, 0));
    Config().Set(Loc::TeleEnabled, true);
    Config().Set(Loc::BoClkInNotes, true);
    Config().Set(Loc::BoClkoutNotes, true);
    // An empty file under the script name of the switch event, so that the punch finds a script to
    // start.
    QFile script(m_programFolder.File(EventScripts::ScriptName(QStringLiteral("switch"))));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    ASSERT_EQ(Pause(Dec(16, 12, 0), PauseType::Lunch).result, PunchResult::Stored);
    // Forgets what the clock-in and the pause started, so that the count at the end belongs to the
    // switch alone.
    m_launcher.starts.clear();

    std::vector<PunchPanel> panels;
    QString jobLabel;
    QString item;
    // What the dialog shows is copied into locals and compared after the punch. The reference cast
    // throws if another kind of dialog opens.
    m_ui.QueueDialog([&](DialogModel& d) {
        auto& m = dynamic_cast<PunchDialogModel&>(d);
        panels = m.VisiblePanels();
        jobLabel = m.JobLabel();
        item = m.Item();
        // The job starts out empty although the row has one, so the user must choose. The first
        // attempt to accept fails on purpose and causes the one error expected below.
        EXPECT_TRUE(m.Job().isEmpty());
        EXPECT_FALSE(m.TryAccept());  // a switch always names a job
        m.SetJob(m_job2);
        m.SetItem(QStringLiteral("lot-7"));
        // New notes go to the row for the work that begins, old notes to the lunch record that
        // ends.
        m.SetNewNotes(QStringLiteral("afternoon"));
        m.SetOldNotes(QStringLiteral("long lunch"));
        return m.TryAccept();
    });
    const PunchOutcome outcome = PunchAt(Dec(16, 12, 40), m_ann, PunchAction::Switch);
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kJobRequired)});
    EXPECT_EQ(panels, (std::vector<PunchPanel>{PunchPanel::Job, PunchPanel::Item, PunchPanel::Notes}));
    EXPECT_EQ(jobLabel, QStringLiteral("New &Job ID"));
    EXPECT_EQ(item, QStringLiteral("WS1"));  // the row's AddWS

    const std::vector<Record> records = TimeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Int(Times::TimeHT), static_cast<int>(HoursType::Lunch));
    EXPECT_EQ(records[1].Date(Times::OutDate), Dec(16, 12, 40));
    EXPECT_EQ(records[1].Text(Times::Notes), QStringLiteral("long lunch"));
    const std::optional<Record> row = RowOf(m_ann);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Int(In::InHT), 0);
    EXPECT_EQ(row->Text(In::Job), m_job2);
    // The item was entered as lot-7 and is stored in capitals.
    EXPECT_EQ(row->Text(In::AddWS), QStringLiteral("LOT-7"));
    EXPECT_EQ(row->Text(In::Notes), QStringLiteral("afternoon"));
    EXPECT_EQ(row->Date(In::InDate), Dec(16, 12, 40));
    EXPECT_TRUE(outcome.statusText.contains(QStringLiteral("\rCLOCKED OUT AT: 16/12/2026 12:40:00\r")));
    ASSERT_EQ(m_launcher.starts.size(), 1u);
    EXPECT_EQ(m_launcher.starts[0].arguments.at(1), QStringLiteral("0-2"));

    // The next segment starts from the new item code.
    AnswerDialog([](PunchDialogModel&) {});
    ASSERT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    // The item on the row at the switch becomes the starting item of the record written at
    // clock-out.
    EXPECT_EQ(TimeRecords().back().Text(Times::InWS), QStringLiteral("LOT-7"));
}

// The configured lunch job replaces the row's job at the pause. Resuming changes the type back to
// regular but does not bring back the job from before lunch.
TEST_F(PauseResumeTest, LunchJobStaysOnTheRowUntilTheNextSwitch) {
    const QString lunchJob = AddAccount(QStringLiteral("LUNCH"), 0);
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::LunchJob, lunchJob);
    Working(Dec(16, 8, 0));
    ASSERT_EQ(Pause(Dec(16, 12, 0), PauseType::Lunch).result, PunchResult::Stored);
    EXPECT_EQ(RowOf(m_ann)->Text(In::Job), lunchJob);
    ASSERT_EQ(Resume(Dec(16, 12, 30)).result, PunchResult::Stored);
    EXPECT_EQ(RowOf(m_ann)->Text(In::Job), lunchJob);
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), 0);
}

TEST_F(PauseResumeTest, PauseTypeKeepsTheLastChoiceOfTheWorkstation) {
    Working(Dec(16, 8, 0));
    // Both start with a value that is not expected below, so a dialog that never opens fails the
    // test.
    PauseType first = PauseType::Pause;
    PauseType second = PauseType::Pause;
    m_ui.QueueDialog([&](DialogModel& d) {
        auto& m = dynamic_cast<PunchDialogModel&>(d);
        first = m.ChosenPauseType();
        EXPECT_EQ(m.VisiblePanels(), std::vector<PunchPanel>{PunchPanel::PauseType});
        EXPECT_EQ(PunchDialogModel::PauseTypeItems(),
                  (QStringList{QStringLiteral("&Lunch"), QStringLiteral("&Break"), QStringLiteral("&Pause")}));
        m.SetPauseType(PauseType::Break);
        return m.TryAccept();
    });
    ASSERT_EQ(PunchAt(Dec(16, 10, 0), m_ann, PunchAction::Pause).result, PunchResult::Stored);
    ASSERT_EQ(Resume(Dec(16, 10, 10)).result, PunchResult::Stored);
    // Accepts without choosing, so the Break on the row at the end can come only from the
    // remembered choice. The first dialog, with nothing remembered, offered Lunch.
    m_ui.QueueDialog([&](DialogModel& d) {
        auto& m = dynamic_cast<PunchDialogModel&>(d);
        second = m.ChosenPauseType();
        return m.TryAccept();
    });
    ASSERT_EQ(PunchAt(Dec(16, 11, 0), m_ann, PunchAction::Pause).result, PunchResult::Stored);
    EXPECT_EQ(first, PauseType::Lunch);
    EXPECT_EQ(second, PauseType::Break);
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Break));
}

// An automatic pause asks nothing, so the notes cannot be split between old and new as in a
// switch. They go to the work record and also stay on the row.
TEST_F(PauseResumeTest, AutomaticPauseKeepsTheNotesOnRecordAndRow) {
    Working(Dec(16, 8, 0));
    Record row = *RowOf(m_ann);
    row.Set(In::Notes, QStringLiteral("press 4"));
    (void)m_data->In().UpdateImage(row, {}, false);
    // The row is read again after the update, so the pause works on what is stored, including the
    // new notes.
    const PunchOutcome outcome = AutomaticPause(Context(), *RowOf(m_ann), Employee(m_ann), Dec(16, 9, 30));
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    EXPECT_TRUE(m_ui.DialogsShown().empty());
    ASSERT_EQ(TimeRecords().size(), 1u);
    EXPECT_EQ(TimeRecords()[0].Text(Times::Notes), QStringLiteral("press 4"));
    EXPECT_EQ(TimeRecords()[0].Date(Times::RealOut), Dec(16, 9, 30));
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Pause));
    EXPECT_EQ(RowOf(m_ann)->Text(In::Notes), QStringLiteral("press 4"));
}

// With a minimum of 30 minutes from 12:00, a return at 12:20 is refused and changes nothing: the
// row stays on lunch and the morning's record is still the only one. At exactly 12:30 the same
// punch is accepted.
TEST_F(PauseResumeTest, MinimumLunchKeepsTheEmployeeOnLunch) {
    SetEmployee(m_ann, {{Per::MinLunch, 30}});
    Working(Dec(16, 8, 0));
    ASSERT_EQ(Pause(Dec(16, 12, 0), PauseType::Lunch).result, PunchResult::Stored);
    // Empties the collected dialogs and messages, so that the error list holds just what the
    // refused resume reports.
    m_ui.Clear();
    EXPECT_EQ(Resume(Dec(16, 12, 20)).result, PunchResult::Refused);
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("The earliest you can clock in from lunch is 12:30:00")});
    EXPECT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));
    EXPECT_EQ(TimeRecords().size(), 1u);
    EXPECT_EQ(Resume(Dec(16, 12, 30)).result, PunchResult::Stored);
}

}  // namespace
}  // namespace horvik::test
