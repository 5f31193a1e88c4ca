/*
 * Runs clock-outs through the punch dialog against a test store and checks what they leave behind.
 * A typical test puts Ann's open row in place, sets configuration or employee fields, queues the
 * dialog's answer, then punches at a fixed time on the 16th. It then reads the outcome, the open
 * row, the time records and the recorded messages. Configuration, rows and records live on across
 * the cases of one test, so the looping tests reset what the previous case left, and answers have
 * to be queued before the punch that consumes them.
 */
#include "core/LogCodes.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/PunchFixture.h"

#include <QFile>

namespace horvik::test {
namespace {

// Adds one employee to the punch fixture whose default job, phase and department are filled in, so
// that a plain clock-in gives a segment with known accounts.
class ClockOutTest : public PunchFixture {
protected:
    // The base SetUp comes first, because the Add calls and SetEmployee work on what the fixture
    // prepares.
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_job = AddAccount(QStringLiteral("J1"), 0);
        m_phase = AddAccount(QStringLiteral("P1"), 1);
        m_dept = AddDept(QStringLiteral("SHOP"));
        SetEmployee(m_ann, {{Per::DefaultJob, m_job}, {Per::DefaultPhase, m_phase}, {Per::Dept, m_dept}});
    }

    // Ann clocked in at 08:00 with a note; the dialog of the clock-out is answered by fill.
    void InAtEight(const QString& notes = QStringLiteral("north gate")) {
        // An ASSERT inside a helper leaves just the helper. The calling test runs on after a
        // failed clock-in, and its later failures are then consequences of this one.
        ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
        std::optional<Record> row = RowOf(m_ann);
        // The note is written straight into the open row, so no dialog has to be answered to get
        // it there. Tests on the closed segment look for this text in the time records.
        row->Set(In::Notes, notes);
        (void)m_data->In().UpdateImage(*row, {}, false);
        // Drops what the clock-in showed. Tests that count messages, errors or questions after the
        // clock-out rely on this.
        m_ui.Clear();
    }

    QString m_ann, m_job, m_phase, m_dept;
};

TEST_F(ClockOutTest, TheSegmentBecomesOneRecordAndTheRowGoes) {
    InAtEight();
    // An empty file under the script's name is enough, since the launcher of the fixture notes the
    // start in m_launcher.starts and the test looks just at its arguments.
    QFile script(m_programFolder.File(EventScripts::ScriptName(QStringLiteral("clockout"))));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    Config().Set(Loc::DoClockoutAlert, true);
    Config().Set(Loc::ClockOutAlert, QStringLiteral("/prog/alarm_7.wav"));
    // The rate is set after the clock-in on purpose of the check below: the record has to carry
    // the rate the employee has at the clock-out.
    SetEmployee(m_ann, {{Per::HourlyRate, Money::FromUnits(200'000)}});

    const PunchOutcome outcome = PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut);
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    // With no lunch, production or out time to ask for, the punch is stored without opening a
    // dialog.
    EXPECT_TRUE(m_ui.DialogsShown().empty());
    EXPECT_FALSE(RowOf(m_ann));
    const std::vector<Record> records = TimeRecords();
    ASSERT_EQ(records.size(), 1u);
    const Record& r = records.front();
    EXPECT_EQ(r.Int(Times::TimeHT), 0);
    EXPECT_EQ(r.Text(Times::Emp), m_ann);
    EXPECT_EQ(r.Text(Times::Job), m_job);
    EXPECT_EQ(r.Text(Times::Phase), m_phase);
    EXPECT_EQ(r.Text(Times::Dept), m_dept);
    EXPECT_EQ(r.Date(Times::InDate), Dec(16, 8, 0));
    EXPECT_EQ(r.Date(Times::OutDate), Dec(16, 17, 0));
    // No rounding is configured here, so the real times equal the stored ones. The rounding test
    // covers the cases where they part.
    EXPECT_EQ(r.Date(Times::RealIn), Dec(16, 8, 0));
    EXPECT_EQ(r.Date(Times::RealOut), Dec(16, 17, 0));
    EXPECT_EQ(r.Text(Times::InWS), QStringLiteral("WS1"));
    EXPECT_EQ(r.Text(Times::OutWS), QStringLiteral("WS1"));
    EXPECT_EQ(r.Text(Times::Notes), QStringLiteral("north gate"));
    EXPECT_EQ(r.MoneyValue(Times::PayRate), Money::FromUnits(200'000));
    EXPECT_FALSE(r.Bool(Times::Exported));

    // Lines are separated by a bare \r. From 08:00 to 17:00 is 9.00 hours, and with no lunch the
    // text has no subtraction. The same text must come back in the outcome and be shown as the
    // message.
    const QString status = QStringLiteral(
        "ANN - Ann\rClocked in : 16/12/2026 08:00:00\rCLOCKED OUT AT: 16/12/2026 17:00:00\r9.00 total hours.");
    EXPECT_EQ(outcome.statusText, status);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, status);
    EXPECT_EQ(m_ui.Messages()[0].seconds, 30);
    EXPECT_EQ(m_sound.played, std::vector<QString>{QStringLiteral("/prog/alarm_7.wav")});
    ASSERT_EQ(m_launcher.starts.size(), 1u);
    EXPECT_EQ(m_launcher.starts[0].arguments,
              (QStringList{QStringLiteral("0-1"), QStringLiteral("0-1"), QStringLiteral("0-2")}));
    // No change-log entry for the punch's own writes.
    EXPECT_TRUE(m_data->Log().Select(Query().Equals(LogTable::FileID, QStringLiteral("TIMES"))).empty());
    EXPECT_TRUE(m_data->Log().Select(Query().Equals(LogTable::FileID, QStringLiteral("IN"))).empty());
}

TEST_F(ClockOutTest, TheAlwaysInEmployeeClocksOutWithoutBeingAsked) {
    InAtEight();
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    // Bob's row keeps somebody clocked in after Ann has left. Without it the second punch would be
    // refused with "Nobody clocked in" before it could ask who is punching.
    AddRow(bob, Dec(16, 7, 0));
    Context().alwaysIn = m_ann;
    // Empties the list of identification requests, so that what follows counts the clock-outs
    // alone.
    m_purposes.clear();
    ASSERT_EQ(PunchAt(Dec(16, 17, 0), QString(), PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_TRUE(m_purposes.empty());
    EXPECT_FALSE(RowOf(m_ann));
    // Not clocked in any more: the next punch asks who it is.
    ASSERT_EQ(PunchAt(Dec(16, 17, 5), bob, PunchAction::ClockOut).result, PunchResult::Stored);
    // Exactly one request, from the second punch: the first took Ann from alwaysIn although no
    // employee was passed.
    EXPECT_EQ(m_purposes, std::vector<IdentifyPurpose>{IdentifyPurpose::ClockOut});
}

// The check for an empty clocked-in list comes before identification, so the refusal leaves
// m_purposes empty even though an employee was passed.
TEST_F(ClockOutTest, NobodyClockedInRefusesBeforeAsking) {
    EXPECT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Refused);
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("Nobody clocked in")});
    EXPECT_TRUE(m_purposes.empty());
}

// Separates two failures. With nobody clocked in the punch is Refused; with somebody else clocked
// in, a named employee without an open row gets Cancelled. An unknown name is cancelled too, but
// without an error message.
TEST_F(ClockOutTest, ANamedEmployeeIsClosedByHisOwnRowOnly) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    struct Case {
        const char* label;
        bool annIn, bobIn;
        QString named;
        PunchResult result;
        std::vector<QString> errors;
    };
    const Case cases[] = {
        {"nobody clocked in", false, false, m_ann, PunchResult::Refused, {QStringLiteral("Nobody clocked in")}},
        {"another one clocked in", false, true, m_ann, PunchResult::Cancelled,
         {QString::fromLatin1(kNoClockInRecord)}},
        {"not on file", false, true, QStringLiteral("NOSUCH"), PunchResult::Cancelled, {}},
        {"clocked in beside another", true, true, m_ann, PunchResult::Stored, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Bob stays clocked in after the second and third case, so the open rows are removed
        // before the next case adds its own.
        for (const Record& r : Rows()) {
            m_data->In().SetCurrent(r);
            m_data->In().DeleteLogged();
        }
        if (c.annIn) AddRow(m_ann, Dec(16, 8, 0));
        if (c.bobIn) AddRow(bob, Dec(16, 7, 0));
        m_ui.Clear();
        At(Dec(16, 17, 0));
        // The name goes directly to RunPunchDialog, so this covers an employee chosen by the
        // caller.
        EXPECT_EQ(RunPunchDialog(Context(), c.named, PunchAction::ClockOut).result, c.result);
        EXPECT_EQ(Errors(), c.errors);
        // Holds in each case for one of two reasons: Ann was not clocked in, or her clock-out was
        // stored and removed the row.
        EXPECT_FALSE(RowOf(m_ann));
        EXPECT_EQ(RowOf(bob).has_value(), c.bobIn);
        // Time records are not cleared between the cases. The count works because the one stored
        // case is the last; a case added after it would need a cleanup.
        EXPECT_EQ(TimeRecords().size(), c.result == PunchResult::Stored ? 1u : 0u);
    }
}

// Checks the order of the rounding steps: the time is first brought to a whole second, then to the
// grid, and short hours finally lose their seconds. The unrounded time is kept beside the result
// in RealIn and RealOut.
TEST_F(ClockOutTest, PunchesAreRoundedByTheirRuleAtExactHalves) {
    struct Case {
        const char* label;
        HoursFormat format;
        bool inRule, outRule, pauseRounding;
        // The grid is in seconds, so 900 is a quarter of an hour and its half is 7 minutes 30
        // seconds.
        int grid;
        RoundMethod method;
        PunchAction second;  // the punch after the clock-in
        DateTime in, out;
        DateTime storedIn, storedOut;
    };
    using M = RoundMethod;
    // At exactly 08:07:30 nearest goes up to 08:15. Half a second goes to the even second:
    // 08:07:29.500 becomes 08:07:30 and so 08:15, while 08:07:28.500 becomes 08:07:28 and so
    // 08:00. Up leaves 17:00:00 alone, as it already lies on the grid, and takes 23:59:59 to
    // midnight of the 17th. With a grid of 7, 08:00:01 moves up by less than 7 seconds and
    // dropping the seconds gives 08:00. A pause at 12:07:30 stays as it is unless pause rounding
    // is on, even with the out rule active.
    const Case cases[] = {
        {"nearest below half", HoursFormat::Long, true, true, false, 900, M::Nearest, PunchAction::ClockOut,
         Dec(16, 8, 7, 29), Dec(16, 17, 7, 29), Dec(16, 8, 0), Dec(16, 17, 0)},
        {"nearest at half", HoursFormat::Long, true, true, false, 900, M::Nearest, PunchAction::ClockOut,
         Dec(16, 8, 7, 30), Dec(16, 17, 7, 30), Dec(16, 8, 15), Dec(16, 17, 15)},
        {"half second to even up", HoursFormat::Long, true, true, false, 900, M::Nearest, PunchAction::ClockOut,
         Dec(16, 8, 7, 29, 500), Dec(16, 17, 7, 29, 500), Dec(16, 8, 15), Dec(16, 17, 15)},
        {"half second to even down", HoursFormat::Long, true, true, false, 900, M::Nearest, PunchAction::ClockOut,
         Dec(16, 8, 7, 28, 500), Dec(16, 17, 7, 28, 500), Dec(16, 8, 0), Dec(16, 17, 0)},
        {"up", HoursFormat::Long, true, true, false, 900, M::Up, PunchAction::ClockOut, Dec(16, 8, 0, 1),
         Dec(16, 17, 0, 0), Dec(16, 8, 15), Dec(16, 17, 0)},
        {"down", HoursFormat::Long, true, true, false, 900, M::Down, PunchAction::ClockOut, Dec(16, 8, 14, 59),
         Dec(16, 23, 59, 59), Dec(16, 8, 0), Dec(16, 23, 45)},
        {"up past midnight", HoursFormat::Long, false, true, false, 900, M::Up, PunchAction::ClockOut, Dec(16, 8, 0),
         Dec(16, 23, 59, 59), Dec(16, 8, 0), Dec(17, 0, 0)},
        {"short hours drop seconds", HoursFormat::Short, false, false, false, 0, M::Nearest, PunchAction::ClockOut,
         Dec(16, 8, 3, 27), Dec(16, 17, 3, 27), Dec(16, 8, 3), Dec(16, 17, 3)},
        {"grid of 7 then minute", HoursFormat::Short, true, true, false, 7, M::Up, PunchAction::ClockOut,
         Dec(16, 8, 0, 1), Dec(16, 17, 0, 1), Dec(16, 8, 0), Dec(16, 17, 0)},
        {"pause unrounded", HoursFormat::Long, true, true, false, 900, M::Nearest, PunchAction::Pause, Dec(16, 8, 0),
         Dec(16, 12, 7, 30), Dec(16, 8, 0), Dec(16, 12, 7, 30)},
        {"pause rounded", HoursFormat::Long, true, true, true, 900, M::Nearest, PunchAction::Pause, Dec(16, 8, 0),
         Dec(16, 12, 7, 30), Dec(16, 8, 0), Dec(16, 12, 15)},
        {"switch rounded", HoursFormat::Long, true, true, true, 900, M::Nearest, PunchAction::Switch, Dec(16, 8, 0),
         Dec(16, 12, 7, 29), Dec(16, 8, 0), Dec(16, 12, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A pause or a switch ends with an open row and a time record, which would disturb the
        // next clock-in and the count of one record below.
        ClearTime();
        // Each case writes the full set of rounding settings, because values from the case before
        // would otherwise still apply.
        Config().Set(Loc::HoursFormat, static_cast<int>(c.format));
        Config().Set(Loc::UseRounding, c.inRule);
        Config().Set(Loc::RoundTime, c.grid);
        Config().Set(Loc::CfgRoundMethod, static_cast<int>(c.method));
        Config().Set(Loc::UseRoundingOut, c.outRule);
        Config().Set(Loc::RoundTimeOut, c.grid);
        Config().Set(Loc::CfgRoundMethodOut, static_cast<int>(c.method));
        Config().Set(Loc::RoundPause, c.pauseRounding);
        ASSERT_EQ(ClockInAt(c.in, m_ann).result, PunchResult::Stored);
        EXPECT_EQ(RowOf(m_ann)->Date(In::InDate), c.storedIn);
        EXPECT_EQ(RowOf(m_ann)->Date(In::RealIn), c.in);
        // Pause and switch go through the dialog and get a job there; the clock-out cases need no
        // answer, so none is queued.
        if (c.second != PunchAction::ClockOut) AnswerDialog([this](PunchDialogModel& d) { d.SetJob(m_job); });
        ASSERT_EQ(PunchAt(c.out, m_ann, c.second).result, PunchResult::Stored);
        const std::vector<Record> records = TimeRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Date(Times::OutDate), c.storedOut);
        EXPECT_EQ(records[0].Date(Times::RealOut), c.out);
        if (c.second != PunchAction::ClockOut) {
            // The row opened by a pause or switch starts at the rounded end of the segment just
            // closed. For the pause at 12:07:30 both are 12:15, so no gap or overlap arises
            // between them.
            EXPECT_EQ(RowOf(m_ann)->Date(In::InDate), c.storedOut);
        }
    }
}

// One clock-out with lunch gives three records that follow on from each other: work, lunch, work.
// The notes go to both work parts, and the lunch record has no notes, job or production.
TEST_F(ClockOutTest, LunchEnteredAtClockOutSplitsTheSegment) {
    Config().Set(Loc::BoAskLunch, true);
    Config().Set(Loc::BoClkOutProd, true);
    struct Case {
        const char* label;
        std::optional<QTime> lunchAt;  // none: the dialog's own placing
        DateTime cut;
    };
    // Centred means equal work on both sides: 08:00 to 17:00 is 540 minutes, less 30 for lunch
    // leaves 510, and half of that is 255 minutes, so lunch starts at 12:15. A typed time of 11:00
    // is taken as it is.
    const Case cases[] = {
        {"centred", std::nullopt, Dec(16, 12, 15)},
        {"at the time typed", QTime(11, 0), Dec(16, 11, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The clock-out has already removed Ann's row, so just the three time records of the
        // previous case need deleting before she clocks in again.
        for (const Record& r : TimeRecords()) {
            m_data->Times().SetCurrent(r);
            m_data->Times().DeleteLogged();
        }
        InAtEight();
        AnswerDialog([&c](PunchDialogModel& d) {
            d.SetProduction(10.0);
            d.SetLunchMinutes(30);
            if (c.lunchAt) d.SetLunchTime(*c.lunchAt);
        });
        const PunchOutcome outcome = PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut);
        ASSERT_EQ(outcome.result, PunchResult::Stored);
        const std::vector<Record> records = TimeRecords();
        ASSERT_EQ(records.size(), 3u);
        const DateTime back = AddMinutes(c.cut, 30);
        EXPECT_EQ(records[0].Date(Times::InDate), Dec(16, 8, 0));
        EXPECT_EQ(records[0].Date(Times::OutDate), c.cut);
        EXPECT_EQ(records[1].Int(Times::TimeHT), static_cast<int>(HoursType::Lunch));
        EXPECT_EQ(records[1].Date(Times::InDate), c.cut);
        EXPECT_EQ(records[1].Date(Times::OutDate), back);
        EXPECT_EQ(records[2].Date(Times::InDate), back);
        EXPECT_EQ(records[2].Date(Times::OutDate), Dec(16, 17, 0));
        EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("north gate"));
        EXPECT_TRUE(records[1].Text(Times::Notes).isEmpty());
        EXPECT_EQ(records[2].Text(Times::Notes), QStringLiteral("north gate"));
        // Production is halved, not shared by duration: with lunch at 11:00 the parts last 180 and
        // 330 minutes, and each still gets 5.0 of the 10.0.
        EXPECT_DOUBLE_EQ(records[0].Float(Times::Production), 5.0);
        EXPECT_DOUBLE_EQ(records[1].Float(Times::Production), 0.0);
        EXPECT_DOUBLE_EQ(records[2].Float(Times::Production), 5.0);
        EXPECT_TRUE(records[1].Text(Times::Job).isEmpty());
        EXPECT_EQ(records[2].Text(Times::Job), m_job);
        // Lunch is taken off the span from in to out: 9.00 less 0.50 gives 8.50.
        EXPECT_TRUE(outcome.statusText.endsWith(QStringLiteral("\r9.00 hours - 0.50 lunch hours = 8.50 total hours.")));
    }
}

// A failed lunch check must report its message, leave the dialog open for correction, and change
// neither the open row nor the time records.
TEST_F(ClockOutTest, LunchChecksKeepTheDialogOpenWithTheirMessage) {
    Config().Set(Loc::BoAskLunch, true);
    struct Case {
        const char* label;
        DateTime out;
        int minutes;
        std::optional<QTime> lunchAt;
        bool clearTime;
        const char* message;
    };
    // Lunch has to lie wholly inside the segment. With 30 minutes and a punch at 17:00 the latest
    // start is 16:30, so 16:31 fails because it would end at 17:01. From 08:00 to 08:20 there are
    // 20 minutes, and the lunch entered must be shorter than that.
    const Case cases[] = {
        {"lunch before the clock-in", Dec(16, 17, 0), 30, QTime(7, 59), false,
         "Lunch time must be between 16/12/2026 08:00:00 and 16/12/2026 16:30:00"},
        {"lunch ending after the punch", Dec(16, 17, 0), 30, QTime(16, 31), false,
         "Lunch time must be between 16/12/2026 08:00:00 and 16/12/2026 16:30:00"},
        {"not long enough", Dec(16, 8, 20), 30, std::nullopt, false,
         "Not clocked in long enough.  You must enter less than 20 lunch minutes."},
        {"no lunch time", Dec(16, 17, 0), 30, std::nullopt, true, "You must enter the time you took lunch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InAtEight();
        bool open = false;
        m_ui.QueueDialog([&](DialogModel& d) {
            auto& m = dynamic_cast<PunchDialogModel&>(d);
            m.SetLunchMinutes(c.minutes);
            if (c.lunchAt) m.SetLunchTime(*c.lunchAt);
            if (c.clearTime) m.SetLunchTime(std::nullopt);
            const bool ok = m.TryAccept();
            // A refused accept alone does not show that the dialog is still open, since the dialog
            // may also have cancelled itself. Both are checked here, while the model still exists.
            open = !ok && !m.IsCancelled();
            return ok;
        });
        EXPECT_NE(PunchAt(c.out, m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
        EXPECT_TRUE(open);
        EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_TRUE(RowOf(m_ann));
        EXPECT_TRUE(TimeRecords().empty());
        // The failed punch left Ann clocked in, so her row is removed before the next case clocks
        // her in again.
        m_data->In().SetCurrent(*RowOf(m_ann));
        m_data->In().DeleteLogged();
    }
}

// Nine hours without lunch exceed the warning limit of 6.0, so accepting brings up a question. Yes
// leaves the punch unstored with the row in place; no stores it.
TEST_F(ClockOutTest, MissingLunchIsQuestionedAfterTheWarningHours) {
    Config().Set(Loc::BoAskLunch, true);
    Config().Set(Loc::NoLunchWarn, 6.0);
    for (const bool enterNow : {true, false}) {
        SCOPED_TRACE(enterNow ? "yes: back to the dialog" : "no: clock out");
        InAtEight();
        // Accepts the dialog without entering a lunch. The answer to the question that follows is
        // queued separately below.
        AnswerDialog([](PunchDialogModel&) {});
        m_ui.QueueAnswer(enterNow);
        const PunchOutcome outcome = PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut);
        // A row is left just after the answer yes. It is removed so that the second pass can clock
        // in, and the check inside fails if the answer no leaves one behind.
        if (std::optional<Record> left = RowOf(m_ann)) {
            m_data->In().SetCurrent(*left);
            m_data->In().DeleteLogged();
            EXPECT_TRUE(enterNow);
        }
        ASSERT_EQ(m_ui.Questions().size(), 1u);
        EXPECT_EQ(m_ui.Questions()[0].text,
                  QStringLiteral("WARNING: You did not enter any lunch time.  Enter it now?"));
        EXPECT_TRUE(m_ui.Questions()[0].defaultYes);
        EXPECT_EQ(outcome.result == PunchResult::Stored, !enterNow);
        // The yes pass runs first and stores nothing, so the no pass finds exactly its own record
        // without a cleanup.
        EXPECT_EQ(TimeRecords().size(), enterNow ? 0u : 1u);
    }
}

// The list starts with a zero entry unless ExcludeZero is set, then takes the slots in order and
// skips minutes already listed.
TEST_F(ClockOutTest, LunchListHoldsEachMinuteOnce) {
    Config().Set(Loc::BoAskLunch, true);
    Config().Set(Loc::BoAskLunchSel, true);
    InAtEight();
    struct Case {
        const char* label;
        bool excludeZero;
        std::vector<int> slots;
        QStringList entries;
    };
    // ExcludeZero drops just the leading zero entry; a slot that holds 0 is still listed in its
    // place. So 30, 30, 45, 0, 45, 60 becomes 30, 45, 0, 60. Without the setting, the slots 0, 15,
    // 0, 15, 30, 30 add nothing for their zeros and give 0, 15, 30.
    const Case cases[] = {
        {"defaults",
         false,
         {10, 20, 30, 40, 50, 60},
         {"0 Minutes", "10 Minutes", "20 Minutes", "30 Minutes", "40 Minutes", "50 Minutes", "60 Minutes"}},
        {"zero excluded, doubles skipped",
         true,
         {30, 30, 45, 0, 45, 60},
         {"30 Minutes", "45 Minutes", "0 Minutes", "60 Minutes"}},
        {"zero slot when zero is listed", false, {0, 15, 0, 15, 30, 30}, {"0 Minutes", "15 Minutes", "30 Minutes"}},
    };
    const int slots[] = {Loc::FeAskLunch1, Loc::FeAskLunch2, Loc::FeAskLunch3,
                         Loc::FeAskLunch4, Loc::FeAskLunch5, Loc::FeAskLunch6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config().Set(Loc::ExcludeZero, c.excludeZero);
        for (std::size_t i = 0; i < 6; ++i) Config().Set(slots[i], c.slots[i]);
        const Record ann = Employee(m_ann);
        // The model is built directly and no punch is made, so the one clock-in above serves all
        // the cases.
        PunchDialogModel d(Context(), PunchAction::ClockOut, ann, RowOf(m_ann), Dec(16, 17, 0));
        EXPECT_EQ(d.LunchKind(), LunchEntry::List);
        EXPECT_EQ(d.LunchChoices(), c.entries);
        EXPECT_EQ(d.LunchChoice(), 0);
        // The first entry is preselected and its minutes apply at once. The expected number is
        // read from the entry's text, so "30 Minutes" gives 30.
        EXPECT_EQ(d.LunchMinutes(), c.entries.front().split(QLatin1Char(' ')).front().toInt());
        d.ChooseLunchEntry(static_cast<int>(c.entries.size()) - 1);
        EXPECT_EQ(d.LunchMinutes(), c.entries.back().split(QLatin1Char(' ')).front().toInt());
    }
    // The employee's own method wins: "Don't Ask" shows no lunch panel.
    SetEmployee(m_ann, {{Per::ORAskLunch, true}, {Per::LunchMethod, 0}});
    // The employee is read again after the change, so that the model gets the override just set.
    const Record ann = Employee(m_ann);
    PunchDialogModel d(Context(), PunchAction::ClockOut, ann, RowOf(m_ann), Dec(16, 17, 0));
    EXPECT_EQ(d.LunchKind(), LunchEntry::None);
    EXPECT_FALSE(d.IsVisible(PunchPanel::Lunch));
}

// Typed times must lie between the clock-in and the current clock. The accepted time replaces the
// stored end, while RealOut keeps the moment of the punch.
TEST_F(ClockOutTest, TypedOutTimeIsCheckedAgainstTheClockInAndTheClock) {
    // This right makes the out-time panel visible. It does not make EmployeeMayTypeOutTime true,
    // which depends on the ask hours.
    m_rights = {QStringLiteral("ManagerClockout")};
    struct Case {
        const char* label;
        QTime typed;
        const char* message;  // nullptr: stored
    };
    // The punch is at 17:00, so 17:01 is already in the future. The accepted time has to stay
    // last: it closes the row and adds a record, and the refused cases expect the row to exist and
    // no record.
    const Case cases[] = {
        {"before the clock-in", QTime(7, 30), kTimeBeforeClockIn},
        {"in the future", QTime(17, 1), kOutTimeInFuture},
        {"earlier today", QTime(16, 30), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A refused time leaves Ann clocked in, so she is clocked in again just when her row is
        // gone.
        if (!RowOf(m_ann)) InAtEight();
        // Needed on its own, because InAtEight with its own clearing is skipped after a refused
        // case.
        m_ui.Clear();
        bool stayedOpen = false;
        m_ui.QueueDialog([&](DialogModel& d) {
            auto& m = dynamic_cast<PunchDialogModel&>(d);
            EXPECT_TRUE(m.IsVisible(PunchPanel::OutTime));
            EXPECT_FALSE(m.EmployeeMayTypeOutTime());
            m.SetOutTime(c.typed);
            const bool ok = m.TryAccept();
            stayedOpen = !ok && !m.IsCancelled();
            return ok;
        });
        const PunchOutcome outcome = PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut);
        if (c.message != nullptr) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(c.message)});
            EXPECT_TRUE(TimeRecords().empty());
            EXPECT_TRUE(RowOf(m_ann));
        } else {
            ASSERT_EQ(outcome.result, PunchResult::Stored);
            ASSERT_EQ(TimeRecords().size(), 1u);
            EXPECT_EQ(TimeRecords()[0].Date(Times::OutDate), Dec(16, 16, 30));
            EXPECT_EQ(TimeRecords()[0].Date(Times::RealOut), Dec(16, 17, 0));
        }
    }
}

// The worked time must exceed the limit: 9 hours pass a limit of 8.0 but not one of 9.0. Once
// ORAskOutTime is set, the employee's fields replace the location's, in both directions: they can
// ask where the location does not, and stay silent where it would.
TEST_F(ClockOutTest, OutTimePanelShowsForTheEmployeeAfterTheAskHours) {
    InAtEight();
    struct Case {
        const char* label;
        bool locAsk;
        double locHours;
        bool own, ownAsk;
        double ownHours;
        bool visible;
    };
    const Case cases[] = {
        {"location asks after 8 hours", true, 8.0, false, false, 0.0, true},
        {"location asks after 9 hours (exactly 9 worked)", true, 9.0, false, false, 0.0, false},
        {"location does not ask", false, 1.0, false, false, 0.0, false},
        {"employee's own rule asks", false, 0.0, true, true, 2.0, true},
        {"employee's own rule does not", true, 1.0, true, false, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config().Set(Loc::AskOutTime, c.locAsk);
        Config().Set(Loc::AskOutTimeHrs, c.locHours);
        SetEmployee(m_ann, {{Per::ORAskOutTime, c.own}, {Per::AskOutTime, c.ownAsk}, {Per::AskOutHrs, c.ownHours}});
        const Record ann = Employee(m_ann);
        PunchDialogModel d(Context(), PunchAction::ClockOut, ann, RowOf(m_ann), Dec(16, 17, 0));
        EXPECT_EQ(d.IsVisible(PunchPanel::OutTime), c.visible);
        // Without the manager right, the panel is visible exactly when the employee may type into
        // it.
        EXPECT_EQ(d.EmployeeMayTypeOutTime(), c.visible);
    }
}

// A clock that stands before the clock-in, here 17:00 against 18:00, ends the punch with an error
// and leaves the row open.
TEST_F(ClockOutTest, ClockEarlierThanTheClockInCancelsThePunch) {
    AddRow(m_ann, Dec(16, 18, 0));
    EXPECT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Cancelled);
    EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kTimeBeforeClockIn)});
    EXPECT_TRUE(TimeRecords().empty());
    EXPECT_TRUE(RowOf(m_ann));
}

// With the schedule enforced, a punch at 17:20 is stored as 17:00, the ClockOutBy time, and
// RealOut still shows 17:20.
TEST_F(ClockOutTest, EnforcedScheduleEndsALatePunchAtTheScheduledEnd) {
    SetEmployee(m_ann, {{Per::Force, true}, {Per::ClockOutBy, TimeOfDay(17, 0)}});
    InAtEight();
    ASSERT_EQ(PunchAt(Dec(16, 17, 20), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    ASSERT_EQ(TimeRecords().size(), 1u);
    EXPECT_EQ(TimeRecords()[0].Date(Times::OutDate), Dec(16, 17, 0));
    EXPECT_EQ(TimeRecords()[0].Date(Times::RealOut), Dec(16, 17, 20));
}

// From 06:00 to 18:30 is 12.50 hours, which exceeds the limit of 12.0 and is refused unless a
// manager is logged in. An employee's own limit of 13.0 replaces the location's and lets the same
// punch through.
TEST_F(ClockOutTest, ManagerIsRequiredAfterTooManyHours) {
    struct Case {
        const char* label;
        bool own;
        double limit;
        bool manager;
        bool refused;
    };
    const Case cases[] = {
        {"location rule", false, 12.0, false, true},
        {"manager logged in", false, 12.0, true, false},
        {"employee's rule allows more", true, 13.0, false, false},
        {"employee's rule", true, 12.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        m_rights = c.manager ? QStringList{QStringLiteral("ManagerClockout")} : QStringList{};
        Config().Set(Loc::UseMgrOut, true);
        Config().Set(Loc::MgrOutHrs, 12.0);
        // UseMgrOut is on for the employee in each case; ORMgrOut decides whether his limit counts
        // or the location's.
        SetEmployee(m_ann, {{Per::ORMgrOut, c.own}, {Per::UseMgrOut, true}, {Per::MgrOutHrs, c.limit}});
        AddRow(m_ann, Dec(16, 6, 0));
        if (c.manager) AnswerDialog([](PunchDialogModel&) {});  // the manager sees the out-time panel
        const PunchOutcome outcome = PunchAt(Dec(16, 18, 30), m_ann, PunchAction::ClockOut);
        if (c.refused) {
            EXPECT_EQ(outcome.result, PunchResult::Refused);
            ASSERT_EQ(m_ui.Messages().size(), 1u);
            EXPECT_EQ(
                m_ui.Messages()[0].text,
                QStringLiteral("Ann has been clocked in for 12.50 hours.\rA manager must be logged in to clock out."));
            EXPECT_EQ(m_ui.Messages()[0].seconds, 30);
            EXPECT_FALSE(m_ui.Messages()[0].wait);
            EXPECT_TRUE(RowOf(m_ann));
            EXPECT_TRUE(TimeRecords().empty());
            // A refused clock-out leaves the row, a stored one leaves a record. Each branch
            // removes its own remains, because the next case adds a row again and a refused one
            // expects no time records.
            m_data->In().SetCurrent(*RowOf(m_ann));
            m_data->In().DeleteLogged();
        } else {
            EXPECT_EQ(outcome.result, PunchResult::Stored);
            EXPECT_FALSE(RowOf(m_ann));
            for (const Record& r : TimeRecords()) {
                m_data->Times().SetCurrent(r);
                m_data->Times().DeleteLogged();
            }
        }
    }
}

TEST_F(ClockOutTest, DrugTestAtClockOutLogsItsOwnCode) {
    Config().Set(Loc::TestOut, true);
    Config().Set(Loc::TestLow, 0);
    Config().Set(Loc::TestHigh, 99);
    Config().Set(Loc::TestMsg, QStringLiteral("Lab at 9."));
    // The draw of 3 lies between TestLow and TestHigh, so the clock-out leads to a notification.
    m_draw = 3;
    InAtEight();
    ASSERT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    // A single entry under the clock-out's code also shows that the clock-in before it logged none
    // there.
    EXPECT_EQ(m_data->Log().Select(Query().Equals(LogTable::Code, static_cast<int>(LogCode::DrugTestClockOut))).size(),
              1u);
    // The notification comes last, after the status message of the clock-out, and has the
    // configured text below the employee's name.
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Drug test notification for: Ann\r\n\r\nLab at 9."));
}

}  // namespace
}  // namespace horvik::test
