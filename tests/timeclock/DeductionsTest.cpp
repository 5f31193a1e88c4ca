/*
 * Clocks an employee out and compares the day's stored time records, and the text shown to him,
 * with what the automatic lunch, break and weekend rules should leave. A test sets the rule in the
 * location's record or in the employee's, clocks the employee in and out again, and reads back
 * what the clock-out wrote. The deductions use the settings and the day's earlier records as they
 * stand at the clock-out, so both have to be in place before it runs. Expected lists are in order
 * of start time.
 */
#include "timeclock/Deductions.h"
#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

// One time record reduced to what the list comparisons need. Notes and real times are checked
// apart, straight on the Record.
struct Expected {
    HoursType type;
    DateTime in;
    DateTime out;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails, so a lunch at noon
// reads as "3 16 12:00:00-16 12:30:00" instead of raw bytes. The day is printed because a segment
// may run past midnight.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << static_cast<int>(e.type) << ' ' << e.in.ToLocal().toString(QStringLiteral("dd HH:mm:ss")).toStdString()
        << '-' << e.out.ToLocal().toString(QStringLiteral("dd HH:mm:ss")).toStdString();
}

// Exact to the second, so a break of 19:48 doesn't pass for one of 20 minutes.
bool operator==(const Expected& a, const Expected& b) { return a.type == b.type && a.in == b.in && a.out == b.out; }

class DeductionsTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
    }

    // Sets the location's rule: for each `every` hours of the day `minutes` of lunch are due, up
    // to `max` in all. Nine hours with 4, 45 and 60 hold two lunches, 90 minutes, which are cut to
    // 60. Exactly 5 hours under a rule of 5 give none. `at` is a time of day; an empty DateTime
    // has the lunch centred in the record.
    void LunchRule(double every, int minutes, int max, DateTime at) {
        Config().Set(Loc::UseAutoLunch, true);
        Config().Set(Loc::AutoLunch, every);
        Config().Set(Loc::LunchDed, minutes);
        Config().Set(Loc::MaxLunch, max);
        Config().Set(Loc::LunchTime, at);
    }

    // Puts in a clocked-in row as if the employee had punched at `in`, then runs a real clock-out
    // at `out`, which is where the deductions are made.
    PunchOutcome Segment(DateTime in, DateTime out) {
        AddRow(m_ann, in);
        return PunchAt(out, m_ann, PunchAction::ClockOut);
    }

    // Reads the employee's records of whatever day, so a test that spans several days has to
    // expect the earlier ones too.
    std::vector<Expected> Records() {
        std::vector<Expected> out;
        for (const Record& r : TimeRecords(m_ann)) {
            out.push_back(
                {static_cast<HoursType>(r.Int(Times::TimeHT)), r.Date(Times::InDate), r.Date(Times::OutDate)});
        }
        return out;
    }

    QString m_ann;
};

constexpr HoursType R = HoursType::Regular;
constexpr HoursType L = HoursType::Lunch;
constexpr HoursType B = HoursType::Break;

TEST_F(DeductionsTest, LunchIsCutFromTheLatestLongEnoughRegularRecord) {
    // The records in `before` are put in as they stand, without a clock-out, so no deduction runs
    // on them at that point. `after` is the whole list, with those of `before` in it, cut where
    // the lunch was taken from one of them.
    struct Case {
        const char* label;
        double every;
        int minutes, max;
        DateTime at;
        std::vector<Expected> before;  // records of the day already there
        DateTime in, out;
        std::vector<Expected> after;
        QString notes;
    };
    const QString n30 = QStringLiteral("Note: 30 lunch minutes deducted.\r\n");
    // From 8:00 to 17:00 there are 9 hours, which hold 5 once, so 30 minutes are due. Without a
    // lunch time they lie around the middle, 12:30, from 12:15 to 12:45. At 16:45 they would run
    // past 17:00, so they start at 16:30 and the rest of the work is stored as an empty record at
    // 17:00. With 15 minutes already taken 15 remain; with 29 taken the one minute left over is
    // dropped.
    const Case cases[] = {
        {"at the lunch time",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{R, Dec(16, 8, 0), Dec(16, 12, 0)},
          {L, Dec(16, 12, 0), Dec(16, 12, 30)},
          {R, Dec(16, 12, 30), Dec(16, 17, 0)}},
         n30},
        {"centred without a lunch time",
         5,
         30,
         30,
         DateTime(),
         {},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{R, Dec(16, 8, 0), Dec(16, 12, 15)},
          {L, Dec(16, 12, 15), Dec(16, 12, 45)},
          {R, Dec(16, 12, 45), Dec(16, 17, 0)}},
         n30},
        {"moved back to end with the record",
         5,
         30,
         30,
         TimeOfDay(16, 45),
         {},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{R, Dec(16, 8, 0), Dec(16, 16, 30)},
          {L, Dec(16, 16, 30), Dec(16, 17, 0)},
          {R, Dec(16, 17, 0), Dec(16, 17, 0)}},
         n30},
        {"capped by MaxLunch",
         4,
         45,
         60,
         TimeOfDay(12, 0),
         {},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{R, Dec(16, 8, 0), Dec(16, 12, 0)}, {L, Dec(16, 12, 0), Dec(16, 13, 0)}, {R, Dec(16, 13, 0), Dec(16, 17, 0)}},
         QStringLiteral("Note: 60 lunch minutes deducted.\r\n")},
        {"lunch already taken counts",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {{L, Dec(16, 11, 0), Dec(16, 11, 15)}},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{R, Dec(16, 8, 0), Dec(16, 12, 0)},
          {L, Dec(16, 11, 0), Dec(16, 11, 15)},
          {L, Dec(16, 12, 0), Dec(16, 12, 15)},
          {R, Dec(16, 12, 15), Dec(16, 17, 0)}},
         QStringLiteral("Note: 15 lunch minutes deducted.\r\n")},
        {"one minute is ignored",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {{L, Dec(16, 7, 0), Dec(16, 7, 29)}},
         Dec(16, 8, 0),
         Dec(16, 17, 0),
         {{L, Dec(16, 7, 0), Dec(16, 7, 29)}, {R, Dec(16, 8, 0), Dec(16, 17, 0)}},
         QString()},
        {"hours must exceed the rule",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {},
         Dec(16, 8, 0),
         Dec(16, 13, 0),
         {{R, Dec(16, 8, 0), Dec(16, 13, 0)}},
         QString()},
        {"the latest record long enough",
         5,
         30,
         30,
         DateTime(),
         {{R, Dec(16, 6, 0), Dec(16, 11, 40)}},
         Dec(16, 12, 0),
         Dec(16, 12, 20),
         {{R, Dec(16, 6, 0), Dec(16, 8, 35)},
          {L, Dec(16, 8, 35), Dec(16, 9, 5)},
          {R, Dec(16, 9, 5), Dec(16, 11, 40)},
          {R, Dec(16, 12, 0), Dec(16, 12, 20)}},
         n30},
        {"a segment over midnight",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {},
         Dec(16, 22, 0),
         Dec(17, 7, 0),
         {{R, Dec(16, 22, 0), Dec(17, 2, 15)}, {L, Dec(17, 2, 15), Dec(17, 2, 45)}, {R, Dec(17, 2, 45), Dec(17, 7, 0)}},
         n30},
        {"a segment over more than a day",
         5,
         30,
         30,
         TimeOfDay(12, 0),
         {},
         Dec(16, 22, 0),
         Dec(18, 1, 0),
         {{R, Dec(16, 22, 0), Dec(18, 1, 0)}},
         QString()},
    };
    // The last three cases turn on where the lunch fits. 12:00 to 12:20 is shorter than 30
    // minutes, so the lunch is cut from the record before it, 6:00 to 11:40, around 8:50. Between
    // 22:00 and 7:00 there is no noon, so the lunch is centred at 2:30. A segment of 27 hours gets
    // no deduction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one employee and mostly one day, so records of an earlier case would
        // count towards the hours and the lunch taken in the next. DeleteLogged takes no argument
        // and works on the current record, hence SetCurrent first.
        for (const Record& r : TimeRecords()) {
            m_data->Times().SetCurrent(r);
            m_data->Times().DeleteLogged();
        }
        LunchRule(c.every, c.minutes, c.max, c.at);
        for (const Expected& e : c.before) AddTime(m_ann, e.type, e.in, e.out);
        const PunchOutcome outcome = Segment(c.in, c.out);
        ASSERT_EQ(outcome.result, PunchResult::Stored);
        EXPECT_EQ(Records(), c.after);
        // Deduction notes follow the total after two carriage returns; with nothing deducted the
        // text has to stop at the total.
        if (c.notes.isEmpty()) {
            EXPECT_TRUE(outcome.statusText.endsWith(QStringLiteral(" total hours.")));
        } else {
            EXPECT_TRUE(outcome.statusText.endsWith(QStringLiteral(" total hours.\r\r") + c.notes))
                << outcome.statusText.toStdString();
        }
    }
}

// The lunch splits one record into three. The note typed on the clocked-in row stays with the
// first piece, the lunch gets the fixed deduction note, and the last piece starts empty, so the
// typed text isn't stored twice.
TEST_F(DeductionsTest, DeductionRecordsCarryTheirNoteAndTheRemainderNone) {
    LunchRule(5, 30, 30, TimeOfDay(12, 0));
    AddRow(m_ann, Dec(16, 8, 0));
    // The note has to be in the stored row before the clock-out, which takes it from there.
    std::optional<Record> row = RowOf(m_ann);
    row->Set(In::Notes, QStringLiteral("site B"));
    (void)m_data->In().UpdateImage(*row);
    ASSERT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    const std::vector<Record> records = TimeRecords(m_ann);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Text(Times::Notes), QStringLiteral("site B"));
    EXPECT_EQ(records[1].Text(Times::Notes), QString::fromLatin1(kDeductionNote));
    EXPECT_TRUE(records[2].Text(Times::Notes).isEmpty());
}

// The first clock-out turns 6 hours into 5.5 of work and 30 minutes of lunch, and the second adds
// 5.5, which makes the 11. The second segment is stored whole, so there are 4 records and not 6.
TEST_F(DeductionsTest, ASecondClockOutOfTheDayDeductsOnlyWhatIsStillDue) {
    LunchRule(5, 30, 30, TimeOfDay(12, 0));
    ASSERT_EQ(Segment(Dec(16, 8, 0), Dec(16, 14, 0)).result, PunchResult::Stored);
    ASSERT_EQ(Records().size(), 3u);
    // 11 hours in all: two lunches are due, capped at 30 minutes, and 30 were taken.
    const PunchOutcome second = Segment(Dec(16, 15, 0), Dec(16, 20, 30));
    ASSERT_EQ(second.result, PunchResult::Stored);
    EXPECT_EQ(Records().size(), 4u);
    EXPECT_FALSE(second.statusText.contains(QStringLiteral("deducted")));
}

// Both rules run at one clock-out, the lunch first. It leaves 8.5 hours, which hold 4 twice, so
// two breaks of 10 minutes are due and MaxBreak lets them pass. The break is cut from 12:30 to
// 17:00, the later of the two pieces that the lunch left.
TEST_F(DeductionsTest, BreakFollowsTheLunchWithTheHoursLeft) {
    LunchRule(5, 30, 30, TimeOfDay(12, 0));
    Config().Set(Loc::UseAutoBreak, true);
    Config().Set(Loc::AutoBreak, 4.0);
    Config().Set(Loc::BreakDed, 10);
    Config().Set(Loc::MaxBreak, 20);
    Config().Set(Loc::BreakTime, TimeOfDay(15, 0));
    const PunchOutcome outcome = Segment(Dec(16, 8, 0), Dec(16, 17, 0));
    ASSERT_EQ(outcome.result, PunchResult::Stored);
    // 20 minutes are 0.33 hours to two decimals: the break lasts 19 minutes 48 seconds.
    const std::vector<Expected> expected = {{R, Dec(16, 8, 0), Dec(16, 12, 0)},
                                            {L, Dec(16, 12, 0), Dec(16, 12, 30)},
                                            {R, Dec(16, 12, 30), Dec(16, 15, 0)},
                                            {B, Dec(16, 15, 0), Dec(16, 15, 19, 48)},
                                            {R, Dec(16, 15, 19, 48), Dec(16, 17, 0)}};
    EXPECT_EQ(Records(), expected);
    // The note gives the 20 minutes of the rule, although the stored break is 12 seconds shorter
    // (0.33 times 3600 is 1188 seconds).
    EXPECT_TRUE(outcome.statusText.endsWith(
        QStringLiteral("\r\rNote: 30 lunch minutes deducted.\r\nNote: 20 break minutes deducted.\r\n")));
}

TEST_F(DeductionsTest, TheEmployeesRuleReplacesTheLocationsAndInactiveEmployeesGetNone) {
    LunchRule(5, 30, 30, TimeOfDay(12, 0));
    SetEmployee(m_ann, {{Per::ORAutoLunch, true},
                        {Per::UseAutoLunch, true},
                        {Per::AutoLunch, 2.0},
                        {Per::LunchDed, 15},
                        {Per::MaxLunch, 15},
                        {Per::LunchTime, TimeOfDay(9, 0)}});
    // Three hours stay below the location's 5, so this lunch at 9:00 can come from the employee's
    // own rule alone.
    ASSERT_EQ(Segment(Dec(16, 8, 0), Dec(16, 11, 0)).result, PunchResult::Stored);
    EXPECT_EQ(Records(), (std::vector<Expected>{{R, Dec(16, 8, 0), Dec(16, 9, 0)},
                                                {L, Dec(16, 9, 0), Dec(16, 9, 15)},
                                                {R, Dec(16, 9, 15), Dec(16, 11, 0)}}));
    // With the override off the location's rule would take 30 minutes from the 9 hours of the
    // 17th; being inactive is what prevents it. The 4 records at the end are three of the 16th and
    // one uncut segment.
    SetEmployee(m_ann, {{Per::ORAutoLunch, false}, {Per::Active, false}});
    // An inactive employee is offered by no identification; a scan or an automatic punch names him.
    AddRow(m_ann, Dec(17, 8, 0));
    // The dialog is called with the employee already named, so the clock has to be set to the
    // clock-out time by hand first.
    At(Dec(17, 17, 0));
    ASSERT_EQ(RunPunchDialog(Context(), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(Records().size(), 4u);
}

// The bonus is a Regular record of its own that starts an hour after the clock-out: out at 13:00
// with 60 minutes gives 14:00 to 15:00. Unlike the lunch rule, reaching the threshold is enough,
// as Sunday's 2 hours against 2.0 show. No lunch rule is set here, so the 9 hours of the 16th stay
// whole.
TEST_F(DeductionsTest, WeekendBonusIsAddedOncePerDay) {
    SetEmployee(m_ann, {{Per::SatTH, 4.0}, {Per::SatMins, 60}, {Per::SunTH, 2.0}, {Per::SunMins, 30}});
    struct Case {
        const char* label;
        DateTime in, out;
        std::vector<Expected> added;
        QString note;
    };
    // The order matters: nothing is deleted between cases, and the second Saturday segment gets no
    // bonus because the first one left its bonus in the day.
    const Case cases[] = {
        {"Saturday over the threshold",
         Dec(12, 8, 0),
         Dec(12, 13, 0),
         {{R, Dec(12, 8, 0), Dec(12, 13, 0)}, {R, Dec(12, 14, 0), Dec(12, 15, 0)}},
         QStringLiteral("Note: 60 bonus weekend hours added.\r\n")},
        {"Saturday again", Dec(12, 15, 30), Dec(12, 16, 0), {{R, Dec(12, 15, 30), Dec(12, 16, 0)}}, QString()},
        {"Sunday by its own rule",
         Dec(13, 8, 0),
         Dec(13, 10, 0),
         {{R, Dec(13, 8, 0), Dec(13, 10, 0)}, {R, Dec(13, 11, 0), Dec(13, 11, 30)}},
         QStringLiteral("Note: 30 bonus weekend hours added.\r\n")},
        {"a weekday", Dec(16, 8, 0), Dec(16, 17, 0), {{R, Dec(16, 8, 0), Dec(16, 17, 0)}}, QString()},
    };
    // Holds what should be stored so far. Comparing the whole list also shows that a clock-out
    // left the records of earlier cases alone.
    std::vector<Expected> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PunchOutcome outcome = Segment(c.in, c.out);
        ASSERT_EQ(outcome.result, PunchResult::Stored);
        all.insert(all.end(), c.added.begin(), c.added.end());
        std::sort(all.begin(), all.end(), [](const Expected& a, const Expected& b) { return a.in < b.in; });
        EXPECT_EQ(Records(), all);
        EXPECT_EQ(outcome.statusText.endsWith(c.note), true);
        // Any text ends with an empty note, so this check is the one that catches a bonus note
        // where none is due.
        EXPECT_EQ(outcome.statusText.contains(QStringLiteral("bonus")), !c.note.isEmpty());
    }
    // Nobody punched the bonus record, yet its real times have to be filled, with the same times
    // as the booked ones.
    const std::vector<Record> saturday = m_data->Times().Select(Query().Equals(Times::InDate, Dec(12, 14, 0)));
    ASSERT_EQ(saturday.size(), 1u);
    EXPECT_EQ(saturday[0].Text(Times::Notes), QString::fromLatin1(kWeekendBonusNote));
    EXPECT_EQ(saturday[0].Date(Times::RealIn), Dec(12, 14, 0));
    EXPECT_EQ(saturday[0].Date(Times::RealOut), Dec(12, 15, 0));
}

}  // namespace
}  // namespace horvik::test
