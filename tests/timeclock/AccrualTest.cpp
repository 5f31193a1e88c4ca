/*
 * Runs the vacation and sick accrual on test tables and checks what it leaves in the employee
 * record, the results list and the log. Cases write employee settings and December 2026 time
 * records through the fixture's helpers, run a fresh dialog, then read the employee back from the
 * table. The qualified hours of a run are added to stored totals. A balance is the whole intervals
 * in its total times the hours per interval, less hours taken, so earlier runs and preset totals
 * change later results. The pure balance formula is tested by itself, without tables.
 */
#include "timeclock/Accrual.h"

#include "core/LogCodes.h"
#include "core/Progress.h"
#include "store/MemTable.h"
#include "store/schema/AdminTables.h"
#include "timeclock/TimeclockFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

namespace horvik::test {
namespace {

// One employee field set before a run.
struct Setting {
    // Index of a column in the employee table, one of the Per constants.
    int field;
    Value value;
};

// A stored time record of December 2026: day, start hour, hours, type and which job it is on.
enum class OnJob { None, Plain, NoVacation, NoSick, Gone };
// The two defaults let a short {day, start, hours} stand for regular work without a job.
struct Punch {
    int day;
    // Decimal hours after midnight: 23.5 is 23:30.
    double startHour;
    // May run past midnight: {7, 0, 32} ends on 8 December at 08:00.
    double hours;
    HoursType type = HoursType::Regular;
    OnJob job = OnJob::None;
};

// The accrual of one employee over an override range, on the program's tables.
class AccrualTest : public TimeclockFixture {
protected:
    // The base set-up comes first, as the lines after it already use the configuration and the
    // account table. The three jobs differ in one flag each, so a changed total can be put down to
    // that flag.
    void SetUp() override {
        TimeclockFixture::SetUp();
        Config().Set(Loc::ShowInTime, false);
        m_plainJob = AddAccount(QStringLiteral("J1"), QStringLiteral("Plain job"), 0);
        m_noVacationJob = Flagged(AddAccount(QStringLiteral("J2"), QStringLiteral("No vacation"), 0), Acct::NoAccrueVac);
        m_noSickJob = Flagged(AddAccount(QStringLiteral("J3"), QStringLiteral("No sick"), 0), Acct::NoAccrueSick);
    }

    // Edits a copy of the located record and writes the whole image back. Handing the job link
    // through lets SetUp wrap it around AddAccount.
    QString Flagged(const QString& job, int field) {
        m_data->Acct().LocateForEdit(Value(job));
        Record r = *m_data->Acct().Current();
        r.Set(field, true);
        (void)m_data->Acct().UpdateImage(r);
        return job;
    }

    // Settings go in by a second write after the employee exists, because they need the link that
    // AddEmployee returns.
    QString Employee(const QString& id, const QString& name, const std::vector<Setting>& settings) {
        const QString link = AddEmployee(id, name);
        Change(link, settings);
        return link;
    }

    // Applies the settings in list order, so the last one wins when a field is given twice.
    void Change(const QString& link, const std::vector<Setting>& settings) {
        m_data->Per().LocateForEdit(Value(link));
        Record r = *m_data->Per().Current();
        for (const Setting& s : settings) r.Set(s.field, s.value);
        (void)m_data->Per().UpdateImage(r);
    }

    // Gone yields a link that belongs to none of the jobs added here, which drives the rule for a
    // job no longer on file. None yields an empty link, a record without a job.
    QString JobLink(OnJob job) const {
        switch (job) {
        case OnJob::Plain: return m_plainJob;
        case OnJob::NoVacation: return m_noVacationJob;
        case OnJob::NoSick: return m_noSickJob;
        case OnJob::Gone: return QStringLiteral("00000000FFFF");
        case OnJob::None: break;
        }
        return {};
    }

    void Add(const QString& emp, const Punch& p) {
        // Hours become fractions of a day. {8, 23.9, 0.05} starts on 8 December at 23:54 and ends
        // three minutes later.
        const DateTime in = Dec(p.day, 0, 0).AddDays(p.startHour / 24.0);
        AddTime(emp, p.type, in, in.AddDays(p.hours / 24.0), JobLink(p.job));
    }

    // Reads the table, not the in-memory copy, so it shows what a run has really written. A
    // missing employee fails the test and gives back an empty record.
    Record Stored(const QString& link) {
        Record r;
        EXPECT_TRUE(m_data->Per().FindImage(Per::Link, Value(link), r));
        return r;
    }

    // A dialog runs once, so each run in a test needs a new one. The date passed here is the start
    // date it opens with.
    std::unique_ptr<AccrualDialog> Dialog() {
        return std::make_unique<AccrualDialog>(*m_data, *m_location, AccrualSourcesOf(*m_caches), m_progress,
                                               QDate(2026, 12, 2));
    }

    // A run over 1 to 31 December.
    QStringList RunOverDecember(const QString& employee = {}, bool zero = false) {
        // An empty employee means all of them. Results are taken before the dialog goes out of
        // scope.
        auto dialog = Dialog();
        dialog->SetOverrideDates(true);
        dialog->SetStartDate(QDate(2026, 12, 1));
        dialog->SetEndDate(QDate(2026, 12, 31));
        dialog->SetEmployee(employee);
        dialog->SetZeroPrevious(zero);
        dialog->Run();
        return dialog->Results();
    }

    // Without override dates the range comes from the stored last-accrual dates, so what this
    // counts depends on the runs before it.
    QStringList RunSinceLastAccrual() {
        auto dialog = Dialog();
        dialog->Run();
        return dialog->Results();
    }

    std::vector<Record> LogEntries(int code) {
        std::vector<Record> entries;
        // Ordering by link gives the entries a fixed order; the logged-update test takes back() as
        // the newest one.
        for (Record& r : m_data->Log().Select(Query().OrderBy(LogTable::Link))) {
            if (r.Int(LogTable::Code) == code) entries.push_back(std::move(r));
        }
        return entries;
    }

    NoProgress m_progress;
    QString m_plainJob;
    QString m_noVacationJob;
    QString m_noSickJob;
};

// The totals and balances a case ends with.
struct Balances {
    // Cases fill these by position. {85, 0, 1, 0, 1, 0} reads as 85 hours qualified for vacation,
    // one vacation hour taken and a vacation balance of one, with nothing for sick time.
    double vacationTotal;
    double sickTotal;
    // Hours used, taken off the balance but not off the total.
    double vacationTaken;
    double sickTaken;
    double vacation;
    double sick;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RuleCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Punch> punches;
    Balances expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Both setting lists must stay above kRuleCases, which copies them during static initialisation;
// within one source file that runs from top to bottom.
const std::vector<Setting> kVacation40to1 = {{Per::VacInterval, 40.0}, {Per::VactoAccrue, 1.0}};
const std::vector<Setting> kBoth40 = {{Per::VacInterval, 40.0}, {Per::VactoAccrue, 1.0},
                                      {Per::SickInterval, 40.0}, {Per::SicktoAccrue, 0.5}};

// Takes the base by value, so the shared lists stay unchanged. The extra settings go last and
// therefore win over the base.
std::vector<Setting> With(std::vector<Setting> base, std::initializer_list<Setting> more) {
    base.insert(base.end(), more);
    return base;
}

// Ten days of 8.5 hours, 85 qualified hours.
std::vector<Punch> TenDays(std::vector<Punch> more = {}) {
    std::vector<Punch> p;
    // The days leave out the weekends of 5 and 12 December. The last record ends on the 14th at
    // 16:30, the time the since-last-accrual test expects as accrual date.
    for (int day : {1, 2, 3, 4, 7, 8, 9, 10, 11, 14}) p.push_back({day, 8, 8.5});
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// Five days of 9 hours in the week of 7 December: with a weekly threshold of 40, 40 regular and 5 overtime.
std::vector<Punch> LongWeek(OnJob job = OnJob::None) {
    std::vector<Punch> p;
    // 45 hours in all. The 40-hour threshold is passed during the last day, so it is Friday's last
    // five hours that become overtime.
    for (int day = 7; day <= 11; ++day) p.push_back({day, 7, 9, HoursType::Regular, job});
    return p;
}

// Worked rows: 85 hours hold two whole intervals of 40, so 2 less 1 taken leaves 1. A holiday with
// CountHol qualifies and is used too: 8 + 32 = 40 hours earn 1, less 8 gives -7. Stored double
// time counts its plain hours, 30 + 10 = 40. Three intervals of 0.123456 make 0.370368, stored as
// 0.3704. With the sick rule alone, the preset vacation balance of 3 stays as it was.
const std::vector<RuleCase> kRuleCases = {
    {"IntervalsLessTakenHours", kVacation40to1, TenDays({{15, 8, 1, HoursType::Vacation}}), {85, 0, 1, 0, 1, 0}},
    {"BalanceCutToTheMaximum", With(kVacation40to1, {{Per::MaxVac, 0.5}}), TenDays({{15, 8, 1, HoursType::Vacation}}),
     {85, 0, 1, 0, 0.5, 0}},
    {"BalanceBelowTheMaximumStays", With(kVacation40to1, {{Per::MaxVac, 5.0}}), TenDays(), {85, 0, 0, 0, 2, 0}},
    {"NoAccrueVacJobStillCountsForSick", kBoth40, LongWeek(OnJob::NoVacation), {0, 45, 0, 0, 0, 0.5}},
    {"NoAccrueSickJobStillCountsForVacation", kBoth40, LongWeek(OnJob::NoSick), {45, 0, 0, 0, 1, 0}},
    {"OvertimeLeftOutWithoutCountOT", With(kBoth40, {{Per::OvertimeTH, 40.0}}), LongWeek(), {40, 40, 0, 0, 1, 0.5}},
    {"OvertimeCountsWithCountOT", With(kBoth40, {{Per::OvertimeTH, 40.0}, {Per::CountOT, true}}), LongWeek(),
     {45, 45, 0, 0, 1, 0.5}},
    {"StoredDoubleTimeCountsWithCountOT", With(kVacation40to1, {{Per::CountOT, true}}),
     {{7, 8, 30, HoursType::DoubleTime}, {9, 8, 10}},
     {40, 0, 0, 0, 1, 0}},
    {"HolidayIsUsedWithoutCountHol", kBoth40, {{24, 8, 8, HoursType::Holiday}}, {0, 0, 8, 0, -8, 0}},
    {"HolidayQualifiesWithCountHol", With(kBoth40, {{Per::CountHol, true}}),
     {{24, 8, 8, HoursType::Holiday}, {7, 0, 32}},
     {40, 40, 8, 0, -7, 0.5}},
    {"VacationIsUsedWithoutCountVac", kBoth40, {{21, 8, 8, HoursType::Vacation}}, {0, 0, 8, 0, -8, 0}},
    {"VacationQualifiesWithCountVac", With(kBoth40, {{Per::CountVac, true}}), {{21, 8, 8, HoursType::Vacation}},
     {8, 8, 8, 0, -8, 0}},
    {"SickHoursUsedAgainstTheSickBalance", kBoth40, {{3, 8, 4, HoursType::Sick}, {7, 0, 41}}, {41, 41, 0, 4, 1, -3.5}},
    {"LunchAndOtherTypesCountNothing", kBoth40,
     {{3, 12, 1, HoursType::Lunch}, {4, 8, 8, HoursType::Personal}, {7, 0, 40}},
     {40, 40, 0, 0, 1, 0.5}},
    // An existing job decides both rules, so its hours qualify for sick time although only vacation
    // accrues; a job no longer on file leaves the employee's own rules.
    {"AnExistingJobDecidesBothRules", kVacation40to1,
     {{7, 0, 20, HoursType::Regular, OnJob::Plain}, {9, 0, 20, HoursType::Regular, OnJob::Gone}},
     {40, 20, 0, 0, 1, 0}},
    {"SickRuleAloneLeavesTheVacationBalance",
     {{Per::SickInterval, 10.0}, {Per::SicktoAccrue, 0.25}, {Per::VacAccrued, 3.0}},
     {{7, 0, 35}},
     {0, 35, 0, 0, 3, 0.75}},
    {"BalanceRoundedToFourDecimals", {{Per::VacInterval, 10.0}, {Per::VactoAccrue, 0.123456}}, {{7, 0, 30}},
     {30, 0, 0, 0, 0.3704, 0}},
};

// The parameter interface is mixed in by itself because AccrualTest is already a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class AccrualRules : public AccrualTest, public ::testing::WithParamInterface<RuleCase> {};

// Ann is new in each case, so her totals start at zero and the expected values are whole results,
// not increases.
TEST_P(AccrualRules, TotalsTakenHoursAndBalances) {
    const RuleCase& c = GetParam();
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), c.settings);
    for (const Punch& p : c.punches) Add(ann, p);

    (void)RunOverDecember();
    const Record r = Stored(ann);
    // Compared with a tolerance of a few units in the last place, because the record times were
    // built from fractions of a day.
    EXPECT_DOUBLE_EQ(r.Float(Per::VacAccruedTotal), c.expected.vacationTotal);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickAccruedTotal), c.expected.sickTotal);
    EXPECT_DOUBLE_EQ(r.Float(Per::VacTaken), c.expected.vacationTaken);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickTaken), c.expected.sickTaken);
    EXPECT_DOUBLE_EQ(r.Float(Per::VacAccrued), c.expected.vacation);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickAccrued), c.expected.sick);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccrualRules, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

// The numbers stand in the order of AccrualBalance's parameters, followed by the result.
struct BalanceCase {
    const char* name;
    double total;
    double interval;
    double perInterval;
    double taken;
    // Zero means no limit, not a limit of zero.
    double maximum;
    double expected;
};

// Fifty records of 0.8 hours add up to a hair under 40 in a double.
double FiftyTimesPointEight() {
    // The repeated addition matters: 50 * 0.8 in one step gives exactly 40 and would not show the
    // shortfall.
    double total = 0.0;
    for (int i = 0; i < 50; ++i) total += 0.8;
    return total;
}

TEST(AccrualBalance, WholeIntervalsLessTakenToFourDecimalsAndTheMaximum) {
    // Traced: 200 hours hold five intervals, 5 * 1.6 = 8, cut to 6 by the maximum. Three times
    // 0.333333 is 0.999999, which rounds to 1. The last row needs a small tolerance when intervals
    // are counted, yet 79.99 hours must still give one interval, so that tolerance has to stay
    // well under a hundredth of an hour.
    const BalanceCase cases[] = {
        {"OnlyWholeIntervalsCount", 79.99, 40, 1, 0, 0, 1},
        {"TakenHoursComeOff", 85, 40, 1, 1, 0, 1},
        {"MayGoNegative", 10, 40, 1, 2.5, 0, -2.5},
        {"MaximumCuts", 200, 40, 1.6, 0, 6, 6},
        {"MaximumZeroIsNoLimit", 200, 40, 1.6, 0, 0, 8},
        {"NegativeBalanceUnderTheMaximum", 0, 40, 1, 3, 0.5, -3},
        {"RoundedToFourDecimals", 90, 30, 0.333333, 0, 0, 1},
        {"IntervalReachedBySummedHours", FiftyTimesPointEight(), 40, 1, 0, 0, 1},
    };
    for (const BalanceCase& c : cases) {
        // The loop goes on after a failure, so the name is printed to tell the rows apart.
        EXPECT_DOUBLE_EQ(AccrualBalance(c.total, c.interval, c.perInterval, c.taken, c.maximum), c.expected) << c.name;
    }
}

TEST_F(AccrualTest, ResultsListAndOneLogEntryWithTheWholeList) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"),
                                 {{Per::VacInterval, 40.0}, {Per::VactoAccrue, 1.0}, {Per::VacAccrued, 0.25}});
    // Bob has no rule: skipped, not listed. Cy comes after Ann in ID order.
    Employee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), {});
    // Cy has a sick rule and Ann a vacation rule, yet both lines appear for both of them.
    const QString cy = Employee(QStringLiteral("CY"), QStringLiteral("Cy Cole"),
                                {{Per::SickInterval, 20.0}, {Per::SicktoAccrue, 1.0}});
    for (const Punch& p : TenDays()) Add(ann, p);
    Add(cy, {7, 8, 8});

    // Ann's 85 hours earn 2; she held 0.25 before, so 1.75 is added. Cy's 8 hours do not fill his
    // interval of 20, and he is listed all the same, without a change.
    const QStringList expected = {
        "Calculating Ann Archer from 01/12/2026 thru 31/12/2026 23:59:59",
        "Vacaction accrued: 2.0000, Added 1.7500",
        "Sick accrued: 0.0000, No Change",
        "Calculating Cy Cole from 01/12/2026 thru 31/12/2026 23:59:59",
        "Vacaction accrued: 0.0000, No Change",
        "Sick accrued: 0.0000, No Change",
    };
    EXPECT_EQ(RunOverDecember(), expected);
    const std::vector<Record> entries = LogEntries(static_cast<int>(LogCode::AccrueVacationSick));
    // One entry for the whole run, however many employees it went through.
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].Text(LogTable::Data), expected.join(QStringLiteral("\r\n")));
    EXPECT_EQ(LogCodeText(22), QStringLiteral("Accrue Vacation/Sick"));
}

TEST_F(AccrualTest, EmployeeRecordsAreWrittenThroughTheLoggedUpdate) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"),
                                 {{Per::VacInterval, 40.0}, {Per::VactoAccrue, 1.0}});
    for (const Punch& p : TenDays()) Add(ann, p);
    // A workstation name used nowhere else in the test shows that the run itself stamped the
    // record.
    m_db->Context().workstation = QStringLiteral("ACCRUEWS");
    // Preparing the employee may log changes of its own, so the test compares the count before and
    // after.
    const std::size_t changesBefore = LogEntries(static_cast<int>(LogCode::ChangeRecord)).size();

    (void)RunOverDecember();
    const std::vector<Record> changes = LogEntries(static_cast<int>(LogCode::ChangeRecord));
    // One more entry means the employee was written once, with totals and balances together.
    ASSERT_EQ(changes.size(), changesBefore + 1);
    EXPECT_EQ(changes.back().Text(LogTable::FileID), QStringLiteral("PER"));
    EXPECT_EQ(changes.back().Text(LogTable::Key), ann);
    const Record stored = Stored(ann);
    EXPECT_EQ(stored.Text(Per::UpdWS), QStringLiteral("ACCRUEWS"));
    // The in-memory copy follows the write.
    const Record* copy = m_caches->PerMem().FindByKey(Value(ann));
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->Float(Per::VacAccrued), 2.0);
    EXPECT_DOUBLE_EQ(copy->Float(Per::VacAccruedTotal), 85.0);
}

TEST_F(AccrualTest, ASecondRunSinceLastAccrualCountsNothingNew) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), kBoth40);
    for (const Punch& p : TenDays()) Add(ann, p);

    // Ann has no accrual date yet, so the run takes in her records from the beginning: two
    // intervals give 2 vacation hours and 2 * 0.5 = 1 sick hour.
    const QStringList first = RunSinceLastAccrual();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], QStringLiteral("Calculating Ann Archer from beginning of records"));
    EXPECT_EQ(first[1], QStringLiteral("Vacaction accrued: 2.0000, Added 2.0000"));
    EXPECT_EQ(first[2], QStringLiteral("Sick accrued: 1.0000, Added 1.0000"));
    // Accrued through the out time of the last record: 14 December 16:30.
    EXPECT_EQ(Stored(ann).Date(Per::LastAccrual).ToLocal(), QDateTime(QDate(2026, 12, 14), QTime(16, 30)));

    const QStringList second = RunSinceLastAccrual();
    ASSERT_EQ(second.size(), 3);
    // The range now starts at the stored accrual date and ends at the fixture's current time.
    EXPECT_EQ(second[0], QStringLiteral("Calculating Ann Archer from 14/12/2026 16:30:00 thru 16/12/2026 10:15:20"));
    EXPECT_EQ(second[1], QStringLiteral("Vacaction accrued: 2.0000, No Change"));
    EXPECT_EQ(second[2], QStringLiteral("Sick accrued: 1.0000, No Change"));
    // Counting the ten days again would have made this 170.
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccruedTotal), 85.0);

    // New time since then: only it is added to the totals.
    Add(ann, {15, 8, 0, HoursType::Regular});
    Add(ann, {15, 8, 0.5, HoursType::Sick});
    const QStringList third = RunSinceLastAccrual();
    ASSERT_EQ(third.size(), 3);
    // Half an hour taken from a balance of 1 leaves 0.5, shown as a negative addition. Sick hours
    // do not qualify here, so the vacation total stays at 85.
    EXPECT_EQ(third[2], QStringLiteral("Sick accrued: 0.5000, Added -0.5000"));
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::SickTaken), 0.5);
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccruedTotal), 85.0);
}

TEST_F(AccrualTest, RangeStartsAtTheEarliestLastAccrualOfActiveEmployees) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"),
                                 With(kVacation40to1, {{Per::LastAccrual, Dec(9, 17, 0)}}));
    const QString bob = Employee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), kVacation40to1);
    // Carl's earlier accrual date does not widen the range: he is not active.
    const QString carl = Employee(QStringLiteral("CARL"), QStringLiteral("Carl Cole"),
                                  With(kVacation40to1, {{Per::LastAccrual, Dec(1, 17, 0)}, {Per::Active, false}}));
    for (const QString& e : {ann, bob, carl}) {
        // The lengths 10, 9 and 10 show which days were counted: 10 is the last day alone, 19 the
        // last two, 29 all three.
        Add(e, {2, 8, 10});
        Add(e, {9, 8, 9});
        Add(e, {10, 8, 10});
    }
    const QStringList results = RunSinceLastAccrual();
    // The overtime run loaded from 9 December on: Bob, never accrued, counts from there, and so does
    // Carl, whose own accrual date lies before the range.
    EXPECT_EQ(results.at(3), QStringLiteral("Calculating Bob Baker from beginning of records"));
    // Ann's record of 9 December ends at 17:00, exactly her accrual date, and is not counted
    // again.
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccruedTotal), 10.0);
    EXPECT_DOUBLE_EQ(Stored(bob).Float(Per::VacAccruedTotal), 19.0);
    EXPECT_DOUBLE_EQ(Stored(carl).Float(Per::VacAccruedTotal), 19.0);
    EXPECT_EQ(Stored(bob).Date(Per::LastAccrual).ToLocal(), QDateTime(QDate(2026, 12, 10), QTime(18, 0)));
}

TEST_F(AccrualTest, ZeroingRecomputesFromTheRange) {
    // The preset totals stand for earlier accruals that have no time records behind them.
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"),
                                 With(kBoth40, {{Per::VacAccruedTotal, 500.0},
                                                      {Per::VacTaken, 3.0},
                                                      {Per::VacAccrued, 9.0},
                                                      {Per::SickAccruedTotal, 77.0},
                                                      {Per::SickTaken, 1.0},
                                                      {Per::SickAccrued, 2.0}}));
    for (const Punch& p : TenDays()) Add(ann, p);

    (void)RunOverDecember();
    // 500 + 85 = 585 hours hold 14 intervals; 14 less the 3 hours taken is 11.
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccruedTotal), 585.0);
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccrued), 11.0);

    // Zeroing drops the totals and taken hours first, so only the 85 hours in range remain. They
    // give a balance of 2, which is 9 less than the 11 before.
    const QStringList zeroed = RunOverDecember({}, true);
    ASSERT_EQ(zeroed.size(), 3);
    EXPECT_EQ(zeroed[1], QStringLiteral("Vacaction accrued: 2.0000, Added -9.0000"));
    const Record r = Stored(ann);
    EXPECT_DOUBLE_EQ(r.Float(Per::VacAccruedTotal), 85.0);
    EXPECT_DOUBLE_EQ(r.Float(Per::VacTaken), 0.0);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickAccruedTotal), 85.0);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickTaken), 0.0);
    EXPECT_DOUBLE_EQ(r.Float(Per::SickAccrued), 1.0);
}

TEST_F(AccrualTest, AChosenEmployeeIsTheOnlyOneAccrued) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), kVacation40to1);
    const QString bob = Employee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), kVacation40to1);
    for (const Punch& p : TenDays()) {
        Add(ann, p);
        Add(bob, p);
    }
    const QStringList results = RunOverDecember(bob);
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("Calculating Bob Baker ")));
    EXPECT_DOUBLE_EQ(Stored(bob).Float(Per::VacAccrued), 2.0);
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccrued), 0.0);
    // A date of zero days is an unset one: the run left Ann's accrual date alone as well.
    EXPECT_DOUBLE_EQ(Stored(ann).Date(Per::LastAccrual).Days(), 0.0);
}

TEST_F(AccrualTest, OverrideRangeEndsAtTheEndDatesDayEnd) {
    const QString ann = Employee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), kVacation40to1);
    Add(ann, {6, 23.5, 0.25});  // before the start date
    Add(ann, {7, 0, 10});
    Add(ann, {8, 23.9, 0.05});  // the last minutes of the end date
    Add(ann, {9, 0, 10});       // the next day
    auto dialog = Dialog();
    dialog->SetOverrideDates(true);
    dialog->SetStartDate(QDate(2026, 12, 7));
    // The end date counts in full, up to 23:59:59, so the record at 23:54 is in and the one at
    // midnight is out.
    dialog->SetEndDate(QDate(2026, 12, 8));
    dialog->Run();
    EXPECT_DOUBLE_EQ(Stored(ann).Float(Per::VacAccruedTotal), 10.05);
}

TEST_F(AccrualTest, DialogStartsWithTheSharedDatesAndClosesAfterTheRun) {
    auto dialog = Dialog();
    EXPECT_EQ(dialog->DialogName(), QStringLiteral("Accrue Vacation and Sick Time"));
    EXPECT_FALSE(dialog->OverrideDates());
    EXPECT_FALSE(dialog->ZeroPrevious());
    EXPECT_TRUE(dialog->Employee().isEmpty());
    // The start date is the one handed to the dialog, the end date the day of the fixture's clock.
    EXPECT_EQ(dialog->StartDate(), QDate(2026, 12, 2));
    EXPECT_EQ(dialog->EndDate(), QDate(2026, 12, 16));
    EXPECT_EQ(dialog->CancelCaption(), QStringLiteral("Cancel"));
    dialog->Run();
    EXPECT_TRUE(dialog->HasStarted());
    EXPECT_EQ(dialog->CancelCaption(), QStringLiteral("Close"));
    // No employee exists in this test, so there is nothing to list, yet the run below is still
    // logged.
    EXPECT_TRUE(dialog->Results().isEmpty());
    // OK a second time runs nothing more.
    dialog->Run();
    // Two calls, one entry: the second Run returned without doing anything.
    EXPECT_EQ(LogEntries(static_cast<int>(LogCode::AccrueVacationSick)).size(), 1U);
}

}  // namespace
}  // namespace horvik::test
