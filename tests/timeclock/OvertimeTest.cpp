/*
 * Checks the overtime calculation from its small steps up to whole runs. Case tables cover the
 * division of one record, the rounding of lengths and the cut at midnight by direct calls. Whole
 * runs go through a fixture with one employee, one department, settings and a request: a test
 * changes these first, then calls Run, which fills the work table and returns its rows as text
 * lines. A line holds type, start, end, pay rate and notes, so a wrong cut, rate or note fails the
 * same comparison. Late arrivals and shift differentials use the same fixture.
 */
#include "timeclock/Overtime.h"

#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/TimeclockRecords.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <vector>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

constexpr std::int64_t kHour = 3600;

// Built once, on the first call, and kept until the program ends, because Time() constructs its
// records with the address of this definition.
const TableDef& TimesDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Times"));
        schema::DefineTimes(d);
        return d;
    }();
    return def;
}

// Kept for the whole program like TimesDef(), since the fixture's department record is constructed
// with its address.
const TableDef& DeptDef() {
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Dept"));
        schema::DefineDept(d);
        return d;
    }();
    return def;
}

// ---- the division of one record ----

struct SplitCase {
    const char* name;
    OvertimeRules rules;
    // Both totals are what the week and the day have gathered before this record. They decide
    // where inside the record a threshold falls.
    std::int64_t weekBefore;
    std::int64_t dayBefore;
    std::int64_t length;
    int weekday;
    OvertimeSplit expected;
};

// Thresholds are given in hours and stored in seconds, so 7.5 becomes 27000. A threshold of 0 is
// switched off rather than reached at once. For the weekend rates, 1 turns the day's regular time
// into overtime, 2 into double time, and 0 leaves the day to the thresholds.
OvertimeRules Rules(double weeklyOT, double weeklyDT, double dailyOT, double dailyDT, int sat = 0, int sun = 0) {
    OvertimeRules r;
    r.weeklyOT = static_cast<std::int64_t>(weeklyOT * kHour);
    r.weeklyDT = static_cast<std::int64_t>(weeklyDT * kHour);
    r.dailyOT = static_cast<std::int64_t>(dailyOT * kHour);
    r.dailyDT = static_cast<std::int64_t>(dailyDT * kHour);
    r.saturdayRate = sat;
    r.sundayRate = sun;
    return r;
}

// Takes the three parts in the order of OvertimeSplit's members, because the braces fill them by
// position.
OvertimeSplit Hours(double regular, double overtime, double doubleTime) {
    return {static_cast<std::int64_t>(regular * kHour), static_cast<std::int64_t>(overtime * kHour),
            static_cast<std::int64_t>(doubleTime * kHour)};
}

// Weekdays count from 1 for Sunday to 7 for Saturday, the same numbering the differential cases
// use for their day.
constexpr int kMon = 2;
constexpr int kFri = 6;
constexpr int kSat = 7;
constexpr int kSun = 1;

// In every row the three expected parts add up to the record's length. With 36 hours before and a
// weekly threshold of 40, a record of 9 hours gives 4 regular and 5 overtime. Double time is taken
// off first: 45 + 10 hours pass 50 by 5, and the other 5 are overtime. Weekly and daily overtime
// are not added twice: from 38 hours, 2 stay regular, which is below the daily 8. A weekend rate
// changes what is left after weekly double time, hence 2 and 2 in the last row.
const SplitCase kSplitCases[] = {
    {"WeeklyThresholdCrossedOnFifthDay", Rules(40, 0, 0, 0), 36 * kHour, 0, 9 * kHour, kFri, Hours(4, 5, 0)},
    {"DailyFirstRecordOfDay", Rules(0, 0, 8, 12), 0, 0, 10 * kHour, kMon, Hours(8, 2, 0)},
    {"DailySecondRecordAllAboveThreshold", Rules(0, 0, 8, 12), 8 * kHour, 8 * kHour, 5 * kHour, kMon, Hours(0, 4, 1)},
    {"WeeklyAlreadyOverIsAllOvertime", Rules(40, 0, 0, 0), 40 * kHour, 0, 3 * kHour, kMon, Hours(0, 3, 0)},
    {"WeeklyDoubleTimeBeforeOvertime", Rules(40, 50, 0, 0), 45 * kHour, 0, 10 * kHour, kMon, Hours(0, 5, 5)},
    {"WeeklyAndDailyTogether", Rules(40, 0, 8, 0), 38 * kHour, 0, 9 * kHour, kMon, Hours(2, 7, 0)},
    {"ThresholdsOffAllRegular", Rules(0, 0, 0, 0), 60 * kHour, 20 * kHour, 9 * kHour, kMon, Hours(9, 0, 0)},
    {"ReachingThresholdExactlyStaysRegular", Rules(40, 0, 8, 0), 32 * kHour, 0, 8 * kHour, kMon, Hours(8, 0, 0)},
    {"SaturdayOvertime", Rules(0, 0, 8, 0, 1, 0), 0, 0, 10 * kHour, kSat, Hours(0, 10, 0)},
    {"SaturdayDoubleTime", Rules(0, 0, 8, 0, 2, 0), 0, 0, 10 * kHour, kSat, Hours(0, 0, 10)},
    {"SaturdayRateOnSundayIsIgnored", Rules(0, 0, 8, 0, 1, 0), 0, 0, 10 * kHour, kSun, Hours(8, 2, 0)},
    {"SundayOvertime", Rules(0, 0, 0, 0, 0, 1), 0, 0, 6 * kHour, kSun, Hours(0, 6, 0)},
    {"SundayDoubleTime", Rules(0, 0, 0, 0, 0, 2), 0, 0, 6 * kHour, kSun, Hours(0, 0, 6)},
    {"SaturdayOvertimeAfterWeeklyDoubleTime", Rules(0, 40, 0, 0, 1, 0), 38 * kHour, 0, 4 * kHour, kSat,
     Hours(0, 2, 2)},
};

class SplitOvertimeTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitOvertimeTest, DividesTheRecord) {
    const SplitCase& c = GetParam();
    const OvertimeSplit got = SplitOvertime(c.rules, c.weekBefore, c.dayBefore, c.length, c.weekday);
    EXPECT_EQ(got.regular, c.expected.regular);
    EXPECT_EQ(got.overtime, c.expected.overtime);
    EXPECT_EQ(got.doubleTime, c.expected.doubleTime);
}

// The name of a row becomes part of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitOvertimeTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A moment of December 2026 in a case table; tables are built before the date arithmetic may be used.
struct At {
    int day;
    int hour;
    int minute;
    int second = 0;
    // The date is worked out when a test asks for it, not while the static tables are being
    // initialised.
    [[nodiscard]] DateTime Get() const { return Dec(day, hour, minute, second); }
};

// ---- units and windows ----

struct UnitCase {
    const char* name;
    HoursFormat format;
    int places;
    At in;
    At out;
    // Length and threshold are in the unit of the format: seconds for Short and Long, and for
    // Decimal a fraction of an hour set by the number of places.
    std::int64_t length;
    double thresholdHours;
    std::int64_t threshold;
};

// Short works in whole minutes: 29 seconds over 8 hours are dropped (28800), 30 seconds add a
// minute (28860). Long keeps the seconds. Decimal with two places counts hundredths, so 7:20, or
// 7.333 hours, is 733, and with one place 73. Thresholds are rounded to the same unit: 7.25 hours
// are 72.5 tenths and become 73. An end before its start gives length 0, not a negative one.
const UnitCase kUnitCases[] = {
    {"ShortDropsBelowHalfMinute", HoursFormat::Short, 2, At{14, 8, 0}, At{14, 16, 0, 29}, 28800, 40, 144000},
    {"ShortRoundsHalfMinuteUp", HoursFormat::Short, 2, At{14, 8, 0}, At{14, 16, 0, 30}, 28860, 7.5, 27000},
    {"LongExactToTheSecond", HoursFormat::Long, 2, At{14, 8, 0}, At{14, 16, 0, 29}, 28829, 40, 144000},
    {"DecimalHundredths", HoursFormat::Decimal, 2, At{14, 8, 0}, At{14, 15, 20}, 733, 40, 4000},
    {"DecimalOnePlace", HoursFormat::Decimal, 1, At{14, 8, 0}, At{14, 15, 20}, 73, 7.25, 73},
    {"BackwardsIsEmpty", HoursFormat::Long, 2, At{14, 9, 0}, At{14, 8, 0}, 0, 0, 0},
};

class OvertimeUnitTest : public ::testing::TestWithParam<UnitCase> {};

// Length and threshold are tested on the same unit object, because a run can compare them only if
// both use one scale.
TEST_P(OvertimeUnitTest, LengthAndThreshold) {
    const UnitCase& c = GetParam();
    const OvertimeUnit unit(HoursDisplay{c.format, c.places});
    EXPECT_EQ(unit.Length(c.in.Get(), c.out.Get()), c.length);
    EXPECT_EQ(unit.FromHours(c.thresholdHours), c.threshold);
}

INSTANTIATE_TEST_SUITE_P(Cases, OvertimeUnitTest, ::testing::ValuesIn(kUnitCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OvertimeWindowsTest, LoadFromTwoDaysBeforeTheWeekToTheEndOfTheLastWeek) {
    // Wednesday 16th to Saturday 19th, weeks starting on Sunday (the 13th) and on Monday (the 14th).
    const OvertimeWindows sunday = OvertimeWindowsOf(Dec(16, 10, 0), Dec(19, 10, 0), 0);
    // The 16th lies in the week from Sunday the 13th, and two days before that is the 11th.
    EXPECT_EQ(sunday.loadFrom, Dec(11, 0, 0));
    // Adding 6.9999999 days ends a window a few milliseconds before midnight, so that the next
    // day's first moment stays outside. Here the last week ends with the 19th.
    EXPECT_EQ(sunday.loadTo, Dec(13, 0, 0).AddDays(6.9999999));
    EXPECT_EQ(sunday.resultFrom, Dec(16, 0, 0));
    // The result is not bound to weeks: it starts with the first requested day and runs on for
    // almost seven days from the last one, here to the end of the 25th.
    EXPECT_EQ(sunday.resultTo, Dec(19, 0, 0).AddDays(6.9999999));
    // With weeks from Monday, Sunday the 20th still belongs to the week of the 14th. Loading
    // therefore ends with the 20th, although the requested end is a day later than above.
    const OvertimeWindows monday = OvertimeWindowsOf(Dec(16, 10, 0), Dec(20, 10, 0), 1);
    EXPECT_EQ(monday.loadFrom, Dec(12, 0, 0));
    EXPECT_EQ(monday.loadTo, Dec(14, 0, 0).AddDays(6.9999999));
}

// ---- split at midnight ----

Record Time(HoursType type, DateTime in, DateTime out, const QString& emp = QStringLiteral("000100000001")) {
    // The three rates differ so that the rate of a result row tells which one it was given. The
    // note tells a row that kept the record's text from one the run made without it.
    Record r(&TimesDef());
    r.Set(Times::Emp, emp);
    r.Set(Times::TimeHT, static_cast<int>(type));
    r.Set(Times::InDate, in);
    r.Set(Times::OutDate, out);
    r.Set(Times::Notes, QStringLiteral("note"));
    r.Set(Times::Production, 4.0);
    r.Set(Times::PayRate, Money::FromDouble(10.0));
    r.Set(Times::OTRate, Money::FromDouble(15.0));
    r.Set(Times::DTRate, Money::FromDouble(20.0));
    return r;
}

// Day of the month and time are enough to tell moments apart, because the cases all lie in one
// month.
QString Stamp(DateTime t) {
    return QStringLiteral("%1 %2").arg(t.Day()).arg(t.Time().toString(QStringLiteral("hh:mm:ss")));
}

// type, start, end, pay rate, notes of a work table record.
QString Describe(const Record& r) {
    // A row without notes ends in a blank after the rate. That is why expected lines of overtime
    // parts and differentials end in a space, which must not be trimmed.
    return QStringLiteral("%1 %2-%3 %4 %5")
        .arg(r.Int(Times::TimeHT))
        .arg(Stamp(r.Date(Times::InDate)), Stamp(r.Date(Times::OutDate)))
        .arg(r.MoneyValue(Times::PayRate).ToDouble())
        .arg(r.Text(Times::Notes));
}

struct MidnightCase {
    const char* name;
    At in;
    At out;
    // Expected parts in time order, in the form that Describe gives.
    QStringList parts;
};

// A cut is made at each midnight strictly inside the record, so three of them, from the 14th 22:00
// to the 17th 02:00, give four parts. An end exactly at midnight makes no further part, which
// would have no length. One part's end is the next one's start, and type, rate and notes are
// carried to all of them.
const MidnightCase kMidnightCases[] = {
    {"AcrossOneMidnight", At{14, 23, 0}, At{15, 7, 0},
     {"0 14 23:00:00-15 00:00:00 10 note", "0 15 00:00:00-15 07:00:00 10 note"}},
    {"EndingAtMidnightIsNotCut", At{14, 16, 0}, At{15, 0, 0}, {"0 14 16:00:00-15 00:00:00 10 note"}},
    {"WholeDaysBetween", At{14, 22, 0}, At{17, 2, 0},
     {"0 14 22:00:00-15 00:00:00 10 note", "0 15 00:00:00-16 00:00:00 10 note", "0 16 00:00:00-17 00:00:00 10 note",
      "0 17 00:00:00-17 02:00:00 10 note"}},
    {"EndingAtALaterMidnight", At{14, 22, 0}, At{16, 0, 0},
     {"0 14 22:00:00-15 00:00:00 10 note", "0 15 00:00:00-16 00:00:00 10 note"}},
};

class SplitAtMidnightTest : public ::testing::TestWithParam<MidnightCase> {};

// The whole list is compared, so a missing, extra or misplaced part fails as well as a wrong time.
TEST_P(SplitAtMidnightTest, CutsAtEachMidnight) {
    const MidnightCase& c = GetParam();
    QStringList got;
    for (const Record& r : SplitAtMidnight(Time(HoursType::Regular, c.in.Get(), c.out.Get()))) got << Describe(r);
    EXPECT_EQ(got, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitAtMidnightTest, ::testing::ValuesIn(kMidnightCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- whole runs over loaded records ----

// Employees and departments by link, a run's settings, and the work table it fills.
class OvertimeRunTest : public ::testing::Test {
protected:
    // Must stay equal to the default employee of Time(), because Worked() relies on that default
    // and the lookup in Run matches this link.
    static constexpr const char* kEmp = "000100000001";
    static constexpr const char* kDept = "000100000009";

    OvertimeRunTest() : m_employee(&PerDef()), m_dept(&DeptDef()) {
        m_employee.Set(Per::Link, QString::fromLatin1(kEmp));
        // Just the time of day counts here: the scheduled start is 9:00, against which the late
        // arrival cases are measured.
        m_employee.Set(Per::ClockInBy, DateTime::FromParts(1899, 12, 30, 9, 0).TimePart());
        m_dept.Set(Dept::Link, QString::fromLatin1(kDept));
        // Off by default, so that a record over midnight is cut only in the tests that switch it
        // on.
        m_settings.splitDays = false;
        // The request covers one whole week, Sunday the 13th to Saturday the 19th. Tests that need
        // two weeks or a single day move these dates before they call Run.
        m_request.start = Dec(13, 0, 0);
        m_request.end = Dec(19, 0, 0);
    }

    // Hands the records to the run and returns the work table's rows in table order. Employee and
    // department must be set up before the call, since the run sees them through the lookups.
    QStringList Run(std::vector<Record> records) {
        OvertimeSources sources;
        // The lookup gives the address of the fixture's own record, so a test's latest changes are
        // seen without copying. Other links give null, which stands for an employee without a
        // record and so without thresholds.
        sources.employees = [this](const QString& link) { return link == QLatin1String(kEmp) ? &m_employee : nullptr; };
        sources.departments = [this](const QString& link) { return link == QLatin1String(kDept) ? &m_dept : nullptr; };
        RunOvertime(std::move(records), m_request, m_settings, sources, m_work);
        QStringList got;
        // A set drops duplicates, so it is as large as the list of rows only if no two rows share
        // a link.
        QSet<QString> links;
        m_work.ForEach(QString(), [&](const Record& r) {
            got << Describe(r);
            links.insert(r.Text(Times::Link));
            return true;
        });
        EXPECT_EQ(links.size(), got.size()) << "record numbers are unique";
        return got;
    }

    // Gives a record a department, needed for differentials, and a link of its own: 0001 and a
    // running number of eight hex digits, starting at 000100000001. Records in a braced list are
    // built from left to right, so their links follow the order in the list.
    Record Worked(HoursType type, DateTime in, DateTime out) {
        Record r = Time(type, in, out);
        r.Set(Times::Dept, QString::fromLatin1(kDept));
        r.Set(Times::Link, QStringLiteral("0001%1").arg(++m_nextLink, 8, 16, QLatin1Char('0')));
        return r;
    }

    // Fills one of the department's two differential slots. A day of 0 means any day, and from
    // start and end only the time of day is stored. Result rows have type 15 for slot 1 and 16 for
    // slot 2.
    void Differential(int slot, int day, DateTime start, DateTime end, double rate) {
        // The other three fields are reached by offset, so start, end, day and rate must stay next
        // to each other, in this order, in both slots of the Dept table.
        const int base = slot == 1 ? Dept::SD1StartTime : Dept::SD2StartTime;
        m_dept.Set(base, start.TimePart());
        m_dept.Set(base + 1, end.TimePart());
        m_dept.Set(base + 2, day);
        m_dept.Set(base + 3, Money::FromDouble(rate));
    }

    Record m_employee;
    Record m_dept;
    OvertimeSettings m_settings;
    OvertimeRequest m_request;
    MemTable m_work{QStringLiteral("Work")};
    // Goes on counting when a test runs twice, so records built for the second run get new links.
    int m_nextLink = 0;
};

// Four days of 9 hours make 36, so the fifth has 4 hours left below 40 and is cut at 12:00. The
// overtime part takes the overtime rate as its pay rate and has no notes.
TEST_F(OvertimeRunTest, WeeklyThresholdSplitsTheFifthDay) {
    m_employee.Set(Per::OvertimeTH, 40.0);
    std::vector<Record> days;
    for (int d = 14; d <= 18; ++d) days.push_back(Worked(HoursType::Regular, Dec(d, 8, 0), Dec(d, 17, 0)));
    EXPECT_EQ(Run(days), (QStringList{
                             "0 14 08:00:00-14 17:00:00 10 note",
                             "0 15 08:00:00-15 17:00:00 10 note",
                             "0 16 08:00:00-16 17:00:00 10 note",
                             "0 17 08:00:00-17 17:00:00 10 note",
                             "0 18 08:00:00-18 12:00:00 10 note",
                             "1 18 12:00:00-18 17:00:00 15 ",
                         }));
}

// The first record has 10 hours, of which 8 stay regular, and the day goes on from 8, not 10. The
// second is therefore overtime for 4 hours up to 12, then double time from 21:00. Counting the
// first record's overtime as well would start double time at 19:00.
TEST_F(OvertimeRunTest, DailyThresholdsCountRegularPartsOnly) {
    m_employee.Set(Per::DailyOTTH, 8.0);
    m_employee.Set(Per::DailyDTTH, 12.0);
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 6, 0), Dec(14, 16, 0)),
                   Worked(HoursType::Regular, Dec(14, 17, 0), Dec(14, 22, 0))}),
              (QStringList{
                  "0 14 06:00:00-14 14:00:00 10 note",
                  "1 14 14:00:00-14 16:00:00 15 ",
                  "1 14 17:00:00-14 21:00:00 15 ",
                  "2 14 21:00:00-14 22:00:00 20 ",
              }));
}

// Time already stored as overtime keeps its type, rate and note. Its 8 hours leave 2 below the
// weekly 10, so the regular record is cut at 17:00. Were they also counted for the day, the daily
// 8 would be used up and all 4 hours would be overtime.
TEST_F(OvertimeRunTest, StoredOvertimeAddsToTheWeekNotToTheDay) {
    m_employee.Set(Per::OvertimeTH, 10.0);
    m_employee.Set(Per::DailyOTTH, 8.0);
    EXPECT_EQ(Run({Worked(HoursType::Overtime, Dec(14, 6, 0), Dec(14, 14, 0)),
                   Worked(HoursType::Regular, Dec(14, 15, 0), Dec(14, 19, 0))}),
              (QStringList{
                  "1 14 06:00:00-14 14:00:00 10 note",
                  "0 14 15:00:00-14 17:00:00 10 note",
                  "1 14 17:00:00-14 19:00:00 15 ",
              }));
}

// No threshold is set, so the rate alone changes the type. Nothing regular is left of either
// record, and each appears as one overtime row without a note.
TEST_F(OvertimeRunTest, SaturdayRateMakesEverySaturdayRecordOvertime) {
    m_employee.Set(Per::SatRate, 1);
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(19, 8, 0), Dec(19, 11, 0)),
                   Worked(HoursType::Regular, Dec(19, 12, 0), Dec(19, 14, 30))}),
              (QStringList{"1 19 08:00:00-19 11:00:00 15 ", "1 19 12:00:00-19 14:30:00 15 "}));
}

// Each week has 30 hours, below 40, so the first run leaves everything regular. With Selected set
// the total is not restarted on the 20th: the 21st brings it to exactly 40 and stays regular, and
// the 22nd and 23rd lie wholly above.
TEST_F(OvertimeRunTest, SelectedMakesTheWeeklyThresholdAPeriodThreshold) {
    m_request.end = Dec(26, 0, 0);
    m_employee.Set(Per::OvertimeTH, 40.0);
    auto twoWeeks = [this] {
        std::vector<Record> r;
        for (int d : {14, 15, 16, 21, 22, 23}) r.push_back(Worked(HoursType::Regular, Dec(d, 8, 0), Dec(d, 18, 0)));
        return r;
    };
    const QStringList weekly = Run(twoWeeks());
    for (const QString& line : weekly) EXPECT_TRUE(line.startsWith(QLatin1String("0 "))) << line.toStdString();
    m_employee.Set(Per::Selected, true);
    // Leaves out the first week's three rows. The match also needs the second run to replace the
    // rows of the first, as leftovers would make the list longer.
    EXPECT_EQ(Run(twoWeeks()).mid(3), (QStringList{
                                         "0 21 08:00:00-21 18:00:00 10 note",
                                         "1 22 08:00:00-22 18:00:00 15 ",
                                         "1 23 08:00:00-23 18:00:00 15 ",
                                     }));
}

// On the 14th, 6 regular and 4 vacation hours pass the daily 8 only if vacation counts. The
// vacation is then cut at 16:00: 2 hours keep type 8 and 2 become overtime. The holiday's 10 hours
// are divided 8 and 2 in the same way.
TEST_F(OvertimeRunTest, VacationAndHolidayTakePartOnlyWhenCounted) {
    m_employee.Set(Per::DailyOTTH, 8.0);
    const auto records = [this] {
        return std::vector<Record>{Worked(HoursType::Regular, Dec(14, 8, 0), Dec(14, 14, 0)),
                                   Worked(HoursType::Vacation, Dec(14, 14, 0), Dec(14, 18, 0)),
                                   Worked(HoursType::Holiday, Dec(15, 8, 0), Dec(15, 18, 0))};
    };
    EXPECT_EQ(Run(records()), (QStringList{"0 14 08:00:00-14 14:00:00 10 note", "8 14 14:00:00-14 18:00:00 10 note",
                                           "7 15 08:00:00-15 18:00:00 10 note"}));
    m_employee.Set(Per::VacOT, true);
    m_employee.Set(Per::HolOT, true);
    EXPECT_EQ(Run(records()), (QStringList{"0 14 08:00:00-14 14:00:00 10 note", "8 14 14:00:00-14 16:00:00 10 note",
                                           "1 14 16:00:00-14 18:00:00 15 ", "7 15 08:00:00-15 16:00:00 10 note",
                                           "1 15 16:00:00-15 18:00:00 15 "}));
}

// If the 8 sick hours counted for the day, the regular record after them would be overtime
// throughout.
TEST_F(OvertimeRunTest, OtherTypesPassUnchangedAndLeaveTheTotals) {
    m_employee.Set(Per::DailyOTTH, 8.0);
    EXPECT_EQ(Run({Worked(HoursType::Sick, Dec(14, 0, 0), Dec(14, 8, 0)),
                   Worked(HoursType::Regular, Dec(14, 9, 0), Dec(14, 17, 0))}),
              (QStringList{"6 14 00:00:00-14 08:00:00 10 note", "0 14 09:00:00-14 17:00:00 10 note"}));
}

TEST_F(OvertimeRunTest, OnlyTheResultWindowReachesTheResult) {
    m_request.start = Dec(16, 0, 0);
    m_request.end = Dec(16, 0, 0);
    // Low enough to show a mistake: with the 10 hours of the 14th counted, all 8 hours of the 16th
    // would be overtime.
    m_employee.Set(Per::OvertimeTH, 10.0);
    // The 14th (same week) lies before the result window and its hours do not count; the result runs to
    // the end of the 22nd.
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 8, 0), Dec(14, 18, 0)),
                   Worked(HoursType::Regular, Dec(16, 8, 0), Dec(16, 16, 0)),
                   Worked(HoursType::Regular, Dec(22, 8, 0), Dec(22, 10, 0)),
                   Worked(HoursType::Regular, Dec(23, 8, 0), Dec(23, 10, 0))}),
              (QStringList{"0 16 08:00:00-16 16:00:00 10 note", "0 22 08:00:00-22 10:00:00 10 note"}));
}

// Cutting first gives 1 hour on the 14th and 7 on the 15th, so only the last hour passes the daily
// 6. Uncut, the 8 hours would count for one day and overtime would start at 05:00.
TEST_F(OvertimeRunTest, SplitDaysCutsBeforeTheOvertimeStep) {
    m_settings.splitDays = true;
    m_employee.Set(Per::DailyOTTH, 6.0);
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 23, 0), Dec(15, 7, 0))}),
              (QStringList{"0 14 23:00:00-15 00:00:00 10 note", "0 15 00:00:00-15 06:00:00 10 note",
                           "1 15 06:00:00-15 07:00:00 15 "}));
}

// Eight hours are 800 units and the threshold is 750. The cut must be turned back into a time of
// day, 7.5 hours after 08:00, and the remaining 50 units are half an hour.
TEST_F(OvertimeRunTest, DecimalUnitSplitsInHundredthsOfHours) {
    m_settings.display = HoursDisplay{HoursFormat::Decimal, 2};
    m_employee.Set(Per::DailyOTTH, 7.5);
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 8, 0), Dec(14, 16, 0))}),
              (QStringList{"0 14 08:00:00-14 15:30:00 10 note", "1 14 15:30:00-14 16:00:00 15 "}));
}

struct DifferentialCase {
    const char* name;
    int day;  // 0 any day, 1 Sunday ... 7 Saturday
    // The day number in the window's two moments has no effect, because Differential() stores just
    // their time of day.
    At windowStart;
    At windowEnd;
    double rate;
    HoursType type;
    At in;
    At out;
    QStringList differentials;
};

// A window whose end is earlier than its start runs over midnight, so a record can meet today's
// window and the tail of yesterday's. From 04:00 to 23:30 with a window of 22:00 to 06:00 it gets
// two rows, the evening first, then 04:00 to 06:00. The 14th is a Monday, so day 2 matches and day
// 3 does not. Stored overtime earns a differential, while sick time, a rate of 0 or no overlap
// give none.
const DifferentialCase kDifferentialCases[] = {
    {"OvernightWindowEvening", 0, At{1, 22, 0}, At{1, 6, 0}, 1.5, HoursType::Regular, At{14, 20, 0},
     At{14, 23, 0}, {"15 14 22:00:00-14 23:00:00 1.5 "}},
    {"OvernightWindowPreviousDaysTail", 0, At{1, 22, 0}, At{1, 6, 0}, 1.5, HoursType::Regular, At{15, 1, 0},
     At{15, 3, 0}, {"15 15 01:00:00-15 03:00:00 1.5 "}},
    {"OvernightWindowBothEnds", 0, At{1, 22, 0}, At{1, 6, 0}, 1.5, HoursType::Regular, At{14, 4, 0},
     At{14, 23, 30}, {"15 14 22:00:00-14 23:30:00 1.5 ", "15 14 04:00:00-14 06:00:00 1.5 "}},
    {"DayWindowOnItsWeekday", 2, At{1, 12, 0}, At{1, 20, 0}, 2, HoursType::Regular, At{14, 8, 0}, At{14, 17, 0},
     {"15 14 12:00:00-14 17:00:00 2 "}},
    {"DayWindowOnAnotherWeekday", 3, At{1, 12, 0}, At{1, 20, 0}, 2, HoursType::Regular, At{14, 8, 0},
     At{14, 17, 0}, {}},
    {"NoRateNoDifferential", 0, At{1, 12, 0}, At{1, 20, 0}, 0, HoursType::Regular, At{14, 8, 0}, At{14, 17, 0},
     {}},
    {"OutsideTheWindow", 0, At{1, 18, 0}, At{1, 20, 0}, 2, HoursType::Regular, At{14, 8, 0}, At{14, 17, 0}, {}},
    {"StoredOvertimeGetsOne", 0, At{1, 12, 0}, At{1, 20, 0}, 2, HoursType::Overtime, At{14, 8, 0},
     At{14, 17, 0}, {"15 14 12:00:00-14 17:00:00 2 "}},
    {"SickTimeGetsNone", 0, At{1, 12, 0}, At{1, 20, 0}, 2, HoursType::Sick, At{14, 8, 0}, At{14, 17, 0}, {}},
};

class ShiftDifferentialTest : public OvertimeRunTest, public ::testing::WithParamInterface<DifferentialCase> {};

TEST_P(ShiftDifferentialTest, AddsTheOverlap) {
    const DifferentialCase& c = GetParam();
    Differential(1, c.day, c.windowStart.Get(), c.windowEnd.Get(), c.rate);
    const QStringList got = Run({Worked(c.type, c.in.Get(), c.out.Get())});
    // Needed because taking the rows from the second on gives an empty list for an empty result
    // too, and the cases that expect no differential would then pass without a worked row.
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.mid(1), c.differentials);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShiftDifferentialTest, ::testing::ValuesIn(kDifferentialCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The record is cut at 16:00, yet the differential is one row from 14:00 to 18:00 across both
// parts. It is measured on the uncut record and follows the parts in the result.
TEST_F(OvertimeRunTest, DifferentialCoversTheRecordAsLoadedAfterTheOvertimeParts) {
    m_employee.Set(Per::DailyOTTH, 8.0);
    Differential(2, 0, Dec(1, 14, 0), Dec(1, 18, 0), 0.75);
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 8, 0), Dec(14, 18, 0))}),
              (QStringList{"0 14 08:00:00-14 16:00:00 10 note", "1 14 16:00:00-14 18:00:00 15 ",
                           "16 14 14:00:00-14 18:00:00 0.75 "}));
    // The records the run makes are numbered in the order they follow the record they come from.
    QStringList links;
    m_work.ForEach(QString(), [&](const Record& r) {
        links << r.Text(Times::Link);
        return true;
    });
    ASSERT_EQ(links.size(), 3);
    // Links have a fixed width, so comparing them as text follows their numbers. The first row is
    // left out because it is the regular part of the loaded record.
    EXPECT_LT(links[1], links[2]);
}

// Each record of the result tells the stored record it was made from, also where the run gave it a number of
// its own: an overtime part, a record left only as an overtime part, a midnight split's tail and a
// differential. A clocked-in row (no link) has no stored record, nor have its parts.
TEST_F(OvertimeRunTest, TellsTheStoredRecordOfEveryPart) {
    // The first record uses up the daily 8 hours of the 14th, which leaves the third, from 16:30,
    // as overtime alone.
    m_employee.Set(Per::DailyOTTH, 8.0);
    m_settings.splitDays = true;
    // Meets just the second record, between 22:00 and 23:00 on the 15th, before its cut at
    // midnight.
    Differential(1, 0, Dec(1, 22, 0), Dec(1, 23, 0), 0.5);
    std::vector<Record> records;
    records.push_back(Worked(HoursType::Regular, Dec(14, 6, 0), Dec(14, 16, 0)));
    records.push_back(Worked(HoursType::Regular, Dec(15, 20, 0), Dec(16, 2, 0)));
    records.push_back(Worked(HoursType::Regular, Dec(14, 16, 30), Dec(14, 18, 0)));
    records.push_back(Worked(HoursType::Regular, Dec(17, 6, 0), Dec(17, 16, 0)));
    // The link is cleared after the record is built, which makes it a clocked-in row.
    records.back().Set(Times::Link, QString());
    QHash<QString, QString> stored;
    // The run fills this map, from a result row's link to the link of the stored record. It must
    // be set before Run and outlive the reading below.
    m_request.storedLinks = &stored;
    (void)Run(std::move(records));
    QStringList got;
    m_work.ForEach(QStringLiteral("EDT"), [&](const Record& r) {
        // A link without an entry in the map reads as none, which is what both parts of the
        // clocked-in row must give.
        got << Describe(r) + QStringLiteral(" <- ") + stored.value(r.Text(Times::Link), QStringLiteral("none"));
        return true;
    });
    EXPECT_EQ(got, (QStringList{
                       "0 14 06:00:00-14 14:00:00 10 note <- 000100000001",
                       "1 14 14:00:00-14 16:00:00 15  <- 000100000001",
                       "1 14 16:30:00-14 18:00:00 15  <- 000100000003",
                       "0 15 20:00:00-16 00:00:00 10 note <- 000100000002",
                       "15 15 22:00:00-15 23:00:00 0.5  <- 000100000002",
                       "0 16 00:00:00-16 02:00:00 10 note <- 000100000002",
                       "0 17 06:00:00-17 14:00:00 10 note <- none",
                       "1 17 14:00:00-17 16:00:00 15  <- none",
                   }));
}

// Records come in any order; the run walks them by employee (case counts), In Date, then the order they
// came in, which its totals and the result's order show. Records of employees without thresholds are
// copied unchanged, so the result lists the walk itself.
TEST_F(OvertimeRunTest, WalksByEmployeeThenStartThenArrival) {
    m_employee.Set(Per::DailyOTTH, 8.0);
    struct In {
        const char* emp;
        int day;
        int hour;
    };
    // kEmp's later record first: walked in the loaded order, both would be regular.
    const In loads[] = {{"b", 15, 8}, {kEmp, 14, 12}, {"B", 16, 8}, {"b", 14, 8}, {kEmp, 14, 6},
                        {"B", 14, 8}, {"b", 15, 8}, {"a", 17, 8}, {"b", 14, 7}};
    std::vector<Record> records;
    for (const In& in : loads) {
        Record r = Worked(HoursType::Regular, Dec(in.day, in.hour, 0), Dec(in.day, in.hour + 5, 0));
        r.Set(Times::Emp, QString::fromLatin1(in.emp));
        // The note holds the record's place in the loaded order, so the result shows where each
        // row came from.
        r.Set(Times::Notes, QString::number(records.size()));
        records.push_back(std::move(r));
    }
    (void)Run(std::move(records));
    QStringList walked;
    m_work.ForEach(QString(), [&](const Record& r) {
        walked << r.Text(Times::Emp) + QLatin1Char(' ') + Describe(r);
        return true;
    });
    const QString e = QString::fromLatin1(kEmp);
    // For kEmp, 5 hours from 06:00 leave 3 below the daily 8, so the later record is cut at 15:00.
    // Capital B comes before a and b, as case counts. The two b records of the 15th start at the
    // same time and keep their arrival order, 0 before 6.
    EXPECT_EQ(walked, (QStringList{
                          e + " 0 14 06:00:00-14 11:00:00 10 4",
                          e + " 0 14 12:00:00-14 15:00:00 10 1",
                          e + " 1 14 15:00:00-14 17:00:00 15 ",
                          "B 0 14 08:00:00-14 13:00:00 10 5",
                          "B 0 16 08:00:00-16 13:00:00 10 2",
                          "a 0 17 08:00:00-17 13:00:00 10 7",
                          "b 0 14 07:00:00-14 12:00:00 10 8",
                          "b 0 14 08:00:00-14 13:00:00 10 3",
                          "b 0 15 08:00:00-15 13:00:00 10 0",
                          "b 0 15 08:00:00-15 13:00:00 10 6",
                      }));
}

struct LateCase {
    const char* name;
    int limit;
    QStringList result;
};

// The schedule says 9:00, so the first records of the 14th and 15th are 20 and 60 minutes late,
// and the 16th starts early. A record is listed when it is later than the limit: with 20 the 14th
// drops out, and with 60 the 15th does too.
const LateCase kLateCases[] = {
    {"BeyondTheLimit", 10, {"0 14 09:20:00-14 12:00:00 10 note", "0 15 10:00:00-15 12:00:00 10 note"}},
    {"LimitNotExceeded", 20, {"0 15 10:00:00-15 12:00:00 10 note"}},
    {"HighLimit", 60, {}},
};

class LateArrivalTest : public OvertimeRunTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateArrivalTest, FirstRecordOfEachDayAgainstTheScheduledStart) {
    m_request.lateMode = true;
    m_request.lateMinutes = GetParam().limit;
    m_settings.splitDays = true;  // not done in late mode
    // Would cut these records if the overtime step ran, so their unchanged rows show that late
    // mode skips it.
    m_employee.Set(Per::OvertimeTH, 1.0);
    // The record at 13:30 on the 16th is far past the scheduled start but must not be listed,
    // because the day's first record was in time.
    EXPECT_EQ(Run({Worked(HoursType::Regular, Dec(14, 9, 20), Dec(14, 12, 0)),
                   Worked(HoursType::Regular, Dec(14, 13, 0), Dec(14, 18, 0)),
                   Worked(HoursType::Regular, Dec(15, 10, 0), Dec(15, 12, 0)),
                   Worked(HoursType::Regular, Dec(16, 8, 55), Dec(16, 12, 0)),
                   Worked(HoursType::Regular, Dec(16, 13, 30), Dec(16, 18, 0))}),
              GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateArrivalTest, ::testing::ValuesIn(kLateCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace horvik::test
