/*
 * Checks which running clock-ins a workstation lists, what each column shows, and how selection,
 * deletion, commands and refresh behave. A test writes rows through AddRow, adjusts m_viewer or
 * the configuration, then calls Fill with a fixed time so that running hours come out exact. Fill
 * keeps one ClockedInList for the whole test, so a reference to it stays valid and the selection
 * carries over from one fill to the next. Changes made through the test's own data module appear
 * after the next Fill, while rows written through another database connection need Refresh.
 */
#include "core/ReadyCounter.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/CopySources.h"
#include "timeclock/TimeclockFixture.h"

#include <set>

#include "support/ScriptedInteraction.h"

namespace horvik::test {
namespace {

using Col = ClockedInColumn;

// Rights as a set of granted names; everything else is refused.
RightsQuery Granting(std::set<QString> rights) {
    // The asked name is upper-cased before the lookup, so a query for "faIN" matches a granted
    // "FAIN". Names in the set must therefore be written in capitals; a lower-case entry would
    // never match. The set is moved into the closure, so the returned query does not depend on the
    // caller's set.
    return [rights = std::move(rights)](const QString& name) { return rights.count(name.toUpper()) > 0; };
}

// The last right lifts the department filter, so tests using this set list rows of any department,
// and rows without one, while visibleDepartments is empty.
const std::set<QString> kHourRights = {QStringLiteral("CMSHOWHOURS"), QStringLiteral("CMSHOWDAYHOURS"),
                                       QStringLiteral("CMSHOWWEEKHOURS"),
                                       QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")};

// Tests fill this with designated initializers, which must follow the declaration order of the
// fields. Whatever is left out describes a regular, quoted period at location 0 with no job,
// department or stored time.
struct RowSpec {
    QString emp{};
    HoursType type = HoursType::Regular;
    DateTime in{};
    QString job{};
    QString phase{};
    QString dept{};
    // Stored times are in seconds and do not include the period now running; Fill adds that where
    // it applies. Four hours is written as 4 * 3600.0.
    double dayTime = 0;
    double weekTime = 0;
    // Seconds left on the job and phase before the running periods are taken off. Several rows on
    // the same job and phase each carry the full figure.
    double phaseRemain = 0;
    // When true, the row has no quoted time to use up, so its remaining time is 0 without an
    // alarm.
    bool nonQuoted = false;
    QString notes{};
    int location = 0;
};

// Holds a small staff whose departments differ on purpose: Ann, Cy and Eve in D1, Bob in D2 and
// Dee in none, so each filter separates them in a different way.
class ClockedInListTest : public TimeclockFixture {
protected:
    // The base SetUp has to run first, because the Add helpers write into the data it prepares.
    // The links they return are kept, since rows refer to employees, departments and accounts by
    // link and not by the short ID.
    void SetUp() override {
        TimeclockFixture::SetUp();
        m_d1 = AddDept(QStringLiteral("D1"));
        m_d2 = AddDept(QStringLiteral("D2"));
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), m_d1);
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), m_d2);
        // The final true marks Cy as hidden: his rows are stored like the others but must not be
        // listed.
        m_cy = AddEmployee(QStringLiteral("CY"), QStringLiteral("Cy Cole"), m_d1, true);
        m_dee = AddEmployee(QStringLiteral("DEE"), QStringLiteral("Dee Dunn"));
        m_eve = AddEmployee(QStringLiteral("EVE"), QStringLiteral("Eve East"), m_d1);
        m_j = AddAccount(QStringLiteral("J"), QStringLiteral("Job J"), 0);
        m_k = AddAccount(QStringLiteral("K"), QStringLiteral("Job K"), 0);
        // The last argument separates the two account levels used here: 0 for the jobs J and K, 1
        // for the phase P.
        m_p = AddAccount(QStringLiteral("P"), QStringLiteral("Phase P"), 1);
        // Tests that need fewer rights replace this query before a fill.
        m_viewer.hasRight = Granting(kHourRights);
    }

    // Writes one clocked-in row and returns its link, which tests use to recognise the row later
    // in the list, the table or the log. The start goes into both InDate and RealIn, so the two
    // never differ in these rows.
    QString AddRow(const RowSpec& spec) {
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, spec.emp);
        r.Set(In::InHT, static_cast<int>(spec.type));
        r.Set(In::InDate, spec.in);
        r.Set(In::RealIn, spec.in);
        r.Set(In::Job, spec.job);
        r.Set(In::Phase, spec.phase);
        r.Set(In::Dept, spec.dept);
        r.Set(In::DayTime, spec.dayTime);
        r.Set(In::WeekTime, spec.weekTime);
        r.Set(In::PhaseRemain, spec.phaseRemain);
        r.Set(In::NonQuoted, spec.nonQuoted);
        r.Set(In::Notes, spec.notes);
        r.Set(In::Location, spec.location);
        m_data->In().InsertImage(r);
        return r.Text(In::Link);
    }

    // The list on the in-memory copies, which the writes keep in step, filled at now.
    ClockedInList& Fill(DateTime now) {
        // Built on the first call only. A new list for each fill would leave the references held
        // by tests dangling and lose the selection that has to survive a refill.
        if (!m_list) m_list = std::make_unique<ClockedInList>(*m_data, Config(), CopyClockedInSources(*m_caches));
        m_list->Fill(m_viewer, now);
        return *m_list;
    }

    // The listed employees' IDs in list order.
    QStringList ListedIds(const ClockedInList& list) {
        // The lookup result is dereferenced directly, so this works only for lists whose employees
        // are all on file; the test with missing records reads the columns itself.
        QStringList ids;
        for (int i = 0; i < list.LineCount(); ++i) {
            ids << m_caches->PerMem().FindByKey(list.Line(i).employee)->Text(Per::ID);
        }
        return ids;
    }

    QString m_d1, m_d2, m_ann, m_bob, m_cy, m_dee, m_eve, m_j, m_k, m_p;
    ClockedInViewer m_viewer;
    // Null until the first Fill, which lets a test add rows and change settings before the list
    // exists.
    std::unique_ptr<ClockedInList> m_list;
};

// One row is filled again at several times. In the short and decimal formats now is cut to the
// full minute before the start is subtracted, so 08:10:30 gives 0:10 and is not rounded up. With
// the decimal format 09:30:59 becomes 09:30, which is 1.50 hours; keeping the 59 seconds would
// give 1.52.
TEST_F(ClockedInListTest, ShiftRunsFromTheRowsStartToTheCutNow) {
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    struct Case {
        const char* label;
        HoursFormat format;
        DateTime now;
        const char* shift;
    };
    const Case cases[] = {
        {"short at 08:10:29", HoursFormat::Short, Dec(16, 8, 10, 29), "0:10"},
        {"short at 08:10:30: the seconds of now are cut first", HoursFormat::Short, Dec(16, 8, 10, 30), "0:10"},
        {"short at 08:11:00", HoursFormat::Short, Dec(16, 8, 11, 0), "0:11"},
        {"long keeps the seconds of now", HoursFormat::Long, Dec(16, 8, 10, 29), "0:10:29"},
        {"decimal", HoursFormat::Decimal, Dec(16, 9, 30, 59), "1.50"},
        {"now before the start counts nothing", HoursFormat::Short, Dec(16, 7, 0), "0:00"},
    };
    for (const Case& c : cases) {
        // The format has to be set before the fill, because it decides whether the seconds of now
        // are cut.
        Config().Set(Loc::HoursFormat, static_cast<int>(c.format));
        const ClockedInList& list = Fill(c.now);
        ASSERT_EQ(list.LineCount(), 1);
        EXPECT_EQ(list.Text(0, Col::Shift), QString::fromLatin1(c.shift)) << c.label;
    }
}

// Day and week show the stored time plus the running shift for regular work, but only the stored
// time for lunch. At 12:20:40, cut to 12:20, Bob has run 1:20, so his day is 3:00 + 1:20 = 4:20
// and his week 11:20. Ann's lunch has run 0:20, yet her day stays at 4:00.
TEST_F(ClockedInListTest, OnlyWorkingTimeRunsIntoDayAndWeek) {
    AddRow({.emp = m_ann,
            .type = HoursType::Lunch,
            .in = Dec(16, 12, 0),
            .dept = m_d1,
            .dayTime = 4 * 3600.0,
            .weekTime = 20 * 3600.0});
    AddRow({.emp = m_bob, .in = Dec(16, 11, 0), .dept = m_d2, .dayTime = 3 * 3600.0, .weekTime = 10 * 3600.0});
    const ClockedInList& list = Fill(Dec(16, 12, 20, 40));
    ASSERT_EQ(list.LineCount(), 2);
    struct Expected {
        const char* type;
        const char* shift;
        const char* day;
        const char* week;
    };
    // Bob's row was added second but comes first, since his period began at 11:00 and Ann's at
    // 12:00.
    const Expected expected[] = {{"Regular", "1:20", "4:20", "11:20"}, {"Lunch", "0:20", "4:00", "20:00"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.Text(i, Col::Type), QString::fromLatin1(expected[i].type));
        EXPECT_EQ(list.Text(i, Col::Shift), QString::fromLatin1(expected[i].shift)) << expected[i].type;
        EXPECT_EQ(list.Text(i, Col::Day), QString::fromLatin1(expected[i].day)) << expected[i].type;
        EXPECT_EQ(list.Text(i, Col::Week), QString::fromLatin1(expected[i].week)) << expected[i].type;
    }
    // Totals are kept in seconds: 80 and 20 minutes make 6000. The break counts towards the shift
    // total even though it does not run into day or week.
    EXPECT_EQ(list.Total(Col::Shift), 100 * 60);
    EXPECT_EQ(list.TotalText(Col::Day), QStringLiteral("8:20"));
    // Hours are not wrapped at a full day: 11:20 + 20:00 is shown as 31:20. A column without a
    // total gives an empty text.
    EXPECT_EQ(list.TotalText(Col::Week), QStringLiteral("31:20"));
    EXPECT_EQ(list.TotalText(Col::Name), QString());
    EXPECT_EQ(list.ClockedInSummary(), QStringLiteral("1 clocked in"));
    EXPECT_EQ(list.OnBreakSummary(), QStringLiteral("1 on break"));
}

// A working row's remaining time is its stored figure less all running periods on the same job and
// phase, its own and those of others, paused ones included. A row that is itself paused shows its
// stored figure unchanged. An empty phase is a phase of its own here, so Cy's work on J alone
// takes nothing from J with P.
TEST_F(ClockedInListTest, RemainingTakesEveryRunningPeriodOnTheSameJobAndPhase) {
    Config().Set(Loc::ShowRemain, true);
    const double fourHours = 4 * 3600.0;
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .job = m_j, .phase = m_p, .dept = m_d1, .phaseRemain = fourHours});
    AddRow({.emp = m_bob, .in = Dec(16, 9, 0), .job = m_j, .phase = m_p, .dept = m_d2, .phaseRemain = fourHours});
    AddRow({.emp = m_dee, .type = HoursType::Pause, .in = Dec(16, 9, 30), .job = m_k, .phaseRemain = 3 * 3600.0});
    AddRow({.emp = m_eve, .in = Dec(16, 9, 15), .job = m_k, .dept = m_d1, .phaseRemain = 1800.0});
    AddRow({.emp = m_cy, .in = Dec(16, 9, 45), .job = m_j, .dept = m_d1, .nonQuoted = true});
    // Cy is hidden from the list, yet his running period counts for nobody: he works on J without phase.
    const ClockedInList& list = Fill(Dec(16, 10, 0));
    // Dee was added before Eve but is listed after her, because the order follows the start times
    // 9:15 and 9:30. The expected table below relies on this order.
    ASSERT_EQ(ListedIds(list), (QStringList{QStringLiteral("ANN"), QStringLiteral("BOB"), QStringLiteral("EVE"),
                                            QStringLiteral("DEE")}));
    struct Expected {
        std::int64_t remaining;
        bool alarm;
        // The text is padded on the left to ten characters, with the minus sign counted in the
        // width, so the spaces in the expected values matter.
        const char* text;
    };
    const Expected expected[] = {
        {3600, false, "      1:00"},   // 4:00 less Ann's 2:00 and Bob's 1:00
        {3600, false, "      1:00"},   // the same for Bob
        {-2700, true, "     -0:45"},   // 0:30 less Eve's 0:45 and Dee's paused 0:30 on K
        {10800, false, "      3:00"},  // a pause keeps its stored remainder
    };
    for (int i = 0; i < list.LineCount(); ++i) {
        EXPECT_EQ(list.Line(i).remaining, expected[i].remaining) << i;
        EXPECT_EQ(list.Line(i).remainingAlarm, expected[i].alarm) << i;
        EXPECT_EQ(list.Text(i, Col::Remaining), QString::fromLatin1(expected[i].text)) << i;
    }
}

// A remainder of zero has two meanings. Ann's row is not quoted, so 0 means there is nothing to
// measure and no alarm is raised. Bob's 7200 seconds less the two hours since 8:00 also give 0,
// but there the time is used up and the alarm is on. ShowRemain is not set, so the figures are
// worked out even while the column is not shown.
TEST_F(ClockedInListTest, NonQuotedRowsShowNothingRemainingAndNoAlarm) {
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .job = m_j, .dept = m_d1, .nonQuoted = true});
    AddRow({.emp = m_bob, .in = Dec(16, 8, 0), .job = m_k, .dept = m_d2, .phaseRemain = 7200.0});
    const ClockedInList& list = Fill(Dec(16, 10, 0));
    ASSERT_EQ(list.LineCount(), 2);
    EXPECT_EQ(list.Line(0).remaining, 0);
    EXPECT_FALSE(list.Line(0).remainingAlarm);
    EXPECT_EQ(list.Line(1).remaining, 0) << "two hours less the two running";
    EXPECT_TRUE(list.Line(1).remainingAlarm) << "used up exactly";
}

// Pairs one full row with a sparse one to cover both the readable columns and those that carry raw
// values such as links, stored seconds and type numbers.
TEST_F(ClockedInListTest, LineTextsOfEachColumn) {
    // Without this setting the Item column does not exist, and the check of its text would have no
    // column to read.
    Config().Set(Loc::TeleEnabled, true);
    const QString row = AddRow({.emp = m_ann,
                                .in = Dec(16, 8, 5, 9),
                                .job = m_j,
                                .phase = m_p,
                                .dept = m_d1,
                                .dayTime = 3600,
                                .weekTime = 7200,
                                .phaseRemain = 900,
                                .notes = QStringLiteral("ok")});
    AddRow({.emp = m_bob,
            .type = HoursType::Break,
            .in = Dec(16, 9, 0),
            .dept = m_d2,
            .notes = QStringLiteral("okay"),
            .location = 3});
    const ClockedInList& list = Fill(Dec(16, 10, 0));
    ASSERT_EQ(list.LineCount(), 2);
    // DayTime, WeekTime and SR give the stored seconds as they are, without the running period:
    // 3600 stays 3600 at 10:00, almost two hours after the start. Notes holds Yes or No instead of
    // the text, and the two-character "ok" still counts as No.
    const std::pair<Col, QString> first[] = {
        {Col::WeekTime, QStringLiteral("7200")},
        {Col::DayTime, QStringLiteral("3600")},
        {Col::InAt, QStringLiteral("16/12/2026 08:05")},
        {Col::Type, QStringLiteral("Regular")},
        {Col::InTime, QStringLiteral("08:05")},
        {Col::Name, QStringLiteral("ANN - Ann Archer")},
        {Col::Job, QStringLiteral("J - Job J")},
        {Col::Phase, QStringLiteral("P - Phase P")},
        {Col::EmpID, m_ann},
        {Col::HT, QStringLiteral("0")},
        {Col::Hide, QStringLiteral("No")},
        {Col::NonQuoted, QStringLiteral("No")},
        {Col::SR, QStringLiteral("900")},
        {Col::JobL, m_j},
        {Col::PhaseL, m_p},
        {Col::Dept, QStringLiteral("D1")},
        {Col::DeptLink, m_d1},
        {Col::Loc, QStringLiteral("0")},
        {Col::Item, QStringLiteral("WS1")},
        {Col::Notes, QStringLiteral("No")},
    };
    for (const auto& [column, text] : first) {
        EXPECT_EQ(list.Text(0, column), text)
            << list.Columns()[static_cast<std::size_t>(list.ColumnIndex(column))].caption.toStdString();
    }
    EXPECT_EQ(list.Line(0).rowLink, row);
    EXPECT_EQ(list.Text(1, Col::Type), QStringLiteral("Break"));
    EXPECT_EQ(list.Text(1, Col::HT), QStringLiteral("4"));
    EXPECT_EQ(list.Text(1, Col::Job), QString()) << "no job: an empty info column";
    EXPECT_EQ(list.Text(1, Col::Loc), QStringLiteral("3"));
    // Four characters are enough for Yes, in contrast to the two-character note on the first line.
    EXPECT_EQ(list.Text(1, Col::Notes), QStringLiteral("Yes"));

    Config().Set(Loc::HoursFormat, static_cast<int>(HoursFormat::Long));
    // The returned reference can be ignored, because list already refers to the same object and
    // now shows the new format.
    Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.Text(0, Col::InTime), QStringLiteral("08:05:09"));
    EXPECT_EQ(list.Text(0, Col::InAt), QStringLiteral("16/12/2026 08:05:09"));
}

// A row whose links lead to no record is still listed, with its own link and running time intact.
// An employee who cannot be found counts as not hidden, so the row does not vanish from view.
TEST_F(ClockedInListTest, MissingRecordsLeaveTheirInfoColumnsEmpty) {
    const QString gone = QStringLiteral("00000000FFFF");
    AddRow({.emp = gone, .in = Dec(16, 8, 0), .job = gone, .phase = gone, .dept = gone});
    const ClockedInList& list = Fill(Dec(16, 9, 0));
    ASSERT_EQ(list.LineCount(), 1);
    for (Col c : {Col::Name, Col::Job, Col::Phase, Col::Dept}) EXPECT_EQ(list.Text(0, c), QString());
    EXPECT_EQ(list.Text(0, Col::EmpID), gone);
    EXPECT_EQ(list.Text(0, Col::Hide), QStringLiteral("No"));
    EXPECT_EQ(list.Text(0, Col::Shift), QStringLiteral("1:00"));
}

// Filters combine, and a row must pass every one that is active: not hidden, within the employee
// restriction, in a visible department, and at this location when HomeLocOnly is set. The rows
// differ in just these respects, so each case shows which filter dropped whom.
TEST_F(ClockedInListTest, WhichRowsAWorkstationLists) {
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    AddRow({.emp = m_bob, .in = Dec(16, 8, 1), .dept = m_d2});
    AddRow({.emp = m_cy, .in = Dec(16, 8, 2), .dept = m_d1});
    // Dee has no department. She is listed while the department filter is lifted, and dropped once
    // it applies, even if the visible departments include an empty entry.
    AddRow({.emp = m_dee, .in = Dec(16, 8, 3)});
    // Eve is the only one at a location other than 0, so HomeLocOnly removes her alone.
    AddRow({.emp = m_eve, .in = Dec(16, 8, 4), .dept = m_d1, .location = 5});
    const std::set<QString> noDepartments = {QStringLiteral("CMSHOWHOURS")};
    struct Case {
        const char* label;
        bool restrictIn;
        QString clockinLink;
        QString alwaysIn;
        // Chooses the rights for the case: true lifts the department filter, false makes the
        // visible list below decide.
        bool allDepartments;
        QStringList visible;
        bool homeLocOnly;
        QStringList listed;
    };
    const QString ann = QStringLiteral("ANN"), bob = QStringLiteral("BOB"), dee = QStringLiteral("DEE"),
                  eve = QStringLiteral("EVE");
    // In the last case the restriction leaves Eve and Bob, both of their departments are visible,
    // and Eve's location 5 then removes her, so only Bob remains. A restriction with no employee
    // set lists nobody; it does not fall back to everybody.
    const Case cases[] = {
        {"everybody but the hidden employee", false, {}, {}, true, {}, false, {ann, bob, dee, eve}},
        {"restricted, no clock-in employee: only the always-in one", true, {}, m_bob, true, {}, false, {bob}},
        {"restricted to the clock-in and the always-in employee", true, m_ann, m_bob, true, {}, false, {ann, bob}},
        {"restricted with neither set", true, {}, {}, true, {}, false, {}},
        {"restricted to a hidden employee: still hidden", true, m_cy, {}, true, {}, false, {}},
        {"visible departments: an empty department never shows, even for a user without one",
         false,
         {},
         {},
         false,
         {QString(), m_d1},
         false,
         {ann, eve}},
        {"no visible department", false, {}, {}, false, {}, false, {}},
        {"only this location's employees", false, {}, {}, true, {}, true, {ann, bob, dee}},
        {"every condition together", true, m_eve, m_bob, false, {m_d1, m_d2}, true, {bob}},
    };
    // The viewer, the configuration and the list are shared by all cases, so each one sets every
    // field again; otherwise a value from the case before would leak in.
    for (const Case& c : cases) {
        m_viewer.restrictIn = c.restrictIn;
        m_viewer.clockinLink = c.clockinLink;
        m_viewer.alwaysIn = c.alwaysIn;
        m_viewer.visibleDepartments = c.visible;
        m_viewer.hasRight = Granting(c.allDepartments ? kHourRights : noDepartments);
        Config().Set(Loc::HomeLocOnly, c.homeLocOnly);
        EXPECT_EQ(ListedIds(Fill(Dec(16, 10, 0))), c.listed) << c.label;
    }
}

// Columns are worked out again on each fill from the settings, the rights and the departments on
// file. An existing column may be invisible, while Item is absent altogether until TeleEnabled is
// set. The same list goes through three fills here to show columns coming and going.
TEST_F(ClockedInListTest, ColumnsCaptionsAndVisibility) {
    auto visibleCaptions = [](const ClockedInList& list) {
        QStringList captions;
        for (const ClockedInColumnInfo& c : list.Columns()) {
            if (c.visible) captions << c.caption;
        }
        return captions;
    };
    // Departments exist (the fixture made two); nothing else is switched on.
    m_viewer.hasRight = Granting({QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")});
    const ClockedInList& list = Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.Columns().size(), 23u) << "no Item column without item codes";
    // The index is -1 for an absent column, so a caller has to check it before indexing Columns().
    EXPECT_EQ(list.ColumnIndex(Col::Item), -1);
    EXPECT_EQ(visibleCaptions(list),
              (QStringList{QStringLiteral("Type"), QStringLiteral("In Time"), QStringLiteral("Name"),
                           QStringLiteral("Dept"), QStringLiteral("Notes")}));

    Config().Set(Loc::BoClkInJob, true);
    Config().Set(Loc::BoClkInPhase, true);
    Config().Set(Loc::ShowRemain, true);
    Config().Set(Loc::TeleEnabled, true);
    Config().Set(Loc::HoursFormat, static_cast<int>(HoursFormat::Decimal));
    m_viewer.hasRight = Granting(kHourRights);
    Fill(Dec(16, 10, 0));
    EXPECT_EQ(visibleCaptions(list),
              (QStringList{QStringLiteral("Type"), QStringLiteral("In Time"), QStringLiteral("Name"),
                           QStringLiteral("Job"), QStringLiteral("Phase"), QStringLiteral("Hours (decimal)"),
                           QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Remaining"),
                           QStringLiteral("Dept"), QStringLiteral("Item"), QStringLiteral("Notes")}));
    // Only columns that hold durations are totalled. The caption of the shift column follows the
    // hours format, hence "Hours (decimal)" in both lists.
    QStringList totals;
    for (const ClockedInColumnInfo& c : list.Columns()) {
        if (c.hasTotal) totals << c.caption;
    }
    EXPECT_EQ(totals, (QStringList{QStringLiteral("Hours (decimal)"), QStringLiteral("Day"), QStringLiteral("Week"),
                                   QStringLiteral("Remaining")}));

    // Keeps the day right but drops the ones for shift and week, to show that each of the three
    // columns follows its own right while the settings stay on.
    m_viewer.hasRight = Granting({QStringLiteral("CMSHOWDAYHOURS"), QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")});
    for (const char* id : {"D1", "D2"}) {
        Record image = m_data->Dept().NewImage();
        // FindImage has to succeed first, because DeleteLogged takes no argument and acts on the
        // record just found.
        ASSERT_TRUE(m_data->Dept().FindImage(Dept::ID, QString::fromLatin1(id), image));
        m_data->Dept().DeleteLogged();
    }
    Fill(Dec(16, 10, 0));
    const QStringList captions = visibleCaptions(list);
    EXPECT_FALSE(captions.contains(QStringLiteral("Dept"))) << "no departments on file";
    EXPECT_TRUE(captions.contains(QStringLiteral("Day")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Hours (decimal)")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Week")));
}

// The selection is tied to a row and not to a position. It moves with its row on a refill, falls
// back to the first line when the row is no longer listed, and is empty when the list is.
TEST_F(ClockedInListTest, SelectionMovesAndStaysOnItsRow) {
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    AddRow({.emp = m_bob, .in = Dec(16, 9, 0), .dept = m_d2});
    const QString dee = AddRow({.emp = m_dee, .in = Dec(16, 9, 30)});
    ClockedInList& list = Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.Selected(), 0);
    list.Next();
    list.Next();
    // There are three lines, so this third step has nowhere to go and the selection stays at 2
    // without wrapping round.
    list.Next();
    EXPECT_EQ(list.Selected(), 2) << "Next stops at the last line";
    list.Prior();
    EXPECT_EQ(list.Selected(), 1);
    list.First();
    EXPECT_EQ(list.Selected(), 0);
    list.Last();
    EXPECT_EQ(list.Line(*list.Selected()).rowLink, dee);

    // A row clocked in earlier comes first; the selection follows Dee's row.
    AddRow({.emp = m_eve, .in = Dec(16, 7, 0), .dept = m_d1});
    Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.Selected(), 3);
    // Dee's row leaves the list: the first line is selected.
    m_viewer.hasRight = Granting({QStringLiteral("CMSHOWHOURS")});
    // The rights set above no longer lifts the department filter, so Dee, who has no department,
    // drops out although both departments are visible.
    m_viewer.visibleDepartments = {m_d1, m_d2};
    Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.LineCount(), 3);
    EXPECT_EQ(list.Selected(), 0);
    m_viewer.visibleDepartments = {};
    Fill(Dec(16, 10, 0));
    EXPECT_FALSE(list.Selected().has_value());
}

// A delete passes three gates in turn: the right, a selected line, and a yes to the question. Only
// then does the row go, leaving a log entry under its link.
TEST_F(ClockedInListTest, DeleteAsksAndGoesThroughTheLoggedDelete) {
    const QString ann = AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    const QString bob = AddRow({.emp = m_bob, .in = Dec(16, 9, 0), .dept = m_d2});
    ReadyCounter ready;
    ScriptedInteraction interaction(ready);
    ClockedInList& list = Fill(Dec(16, 10, 0));
    // Moves from Ann to Bob, so the checks below also prove that the selected row is deleted and
    // not simply the first.
    list.Next();
    auto rowsLeft = [this] { return m_data->In().RecordCount(); };

    EXPECT_FALSE(list.DeleteSelected(Granting({}), interaction));
    EXPECT_TRUE(interaction.Questions().empty()) << "refused before the question";

    // Answers are queued before the call that asks for them. The refused attempt above needed
    // none, as it returned before any question.
    interaction.QueueAnswer(false);
    EXPECT_FALSE(list.DeleteSelected(Granting({QStringLiteral("FDIN")}), interaction));
    ASSERT_EQ(interaction.Questions().size(), 1u);
    EXPECT_EQ(interaction.Questions()[0].text, QStringLiteral("Delete this record ?"));
    EXPECT_FALSE(interaction.Questions()[0].defaultYes);
    EXPECT_EQ(rowsLeft(), 2);

    interaction.QueueAnswer(true);
    EXPECT_TRUE(list.DeleteSelected(Granting({QStringLiteral("FDIN")}), interaction));
    EXPECT_EQ(rowsLeft(), 1);
    EXPECT_FALSE(m_data->In().First(Query().Equals(In::Link, bob)).has_value());
    EXPECT_TRUE(m_data->In().First(Query().Equals(In::Link, ann)).has_value());
    // The logged key is the row's own link, which ties the entry to Bob's row.
    const std::optional<Record> logged =
        m_data->Log().First(Query().Equals(LogTable::Code, 1).Equals(LogTable::Key, bob));
    EXPECT_TRUE(logged.has_value()) << "a \"Delete record\" entry for the row";

    Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.LineCount(), 1);
    // No visible department and no right to lift the filter empty the list, so nothing is
    // selected. The right and a yes are both supplied, which leaves the missing selection as the
    // only reason for the refusal.
    m_viewer.visibleDepartments = {};
    m_viewer.hasRight = Granting({});
    Fill(Dec(16, 10, 0));
    interaction.QueueAnswer(true);
    EXPECT_FALSE(list.DeleteSelected(Granting({QStringLiteral("FDIN")}), interaction)) << "no line selected";
    EXPECT_EQ(rowsLeft(), 1);
}

// Commands do not act themselves but report what to act on: Post gives the link of the selected
// row, DoubleClick the employee's link on the given line. Without the right, or with a line past
// the end, the result is empty.
TEST_F(ClockedInListTest, OtherCommandsFollowTheirRights) {
    const QString row = AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    const ClockedInList& list = Fill(Dec(16, 10, 0));
    const RightsQuery none = Granting({});
    // The three rights are granted together, so the checks show that each command needs a right
    // but not which one.
    const RightsQuery all = Granting({QStringLiteral("FAIN"), QStringLiteral("FEIN"), QStringLiteral("CMCLOCKOUT")});

    EXPECT_FALSE(list.Insert(none));
    EXPECT_TRUE(list.Insert(all));
    EXPECT_EQ(list.Post(none), std::nullopt);
    EXPECT_EQ(list.Post(all), std::optional<QString>(row));
    EXPECT_EQ(list.DoubleClick(0, none), std::nullopt);
    EXPECT_EQ(list.DoubleClick(0, all), std::optional<QString>(m_ann));
    EXPECT_EQ(list.DoubleClick(1, all), std::nullopt);

    // Entries stay in the menu when their right is missing and are only disabled. Refresh has an
    // empty command and is enabled without a right of its own.
    const std::vector<ClockedInMenuItem> menu = list.ContextMenu(Granting({QStringLiteral("FDIN")}));
    ASSERT_EQ(menu.size(), 4u);
    const std::tuple<const char*, const char*, bool> expected[] = {
        {"Add Clocked In Employee", "faIN", false},
        {"Delete Clocked In Employee", "fdIN", true},
        {"Edit Clocked In Employees", "feIn", false},
        {"Refresh", "", true},
    };
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].caption, QString::fromLatin1(std::get<0>(expected[i])));
        EXPECT_EQ(menu[i].command, QString::fromLatin1(std::get<1>(expected[i])));
        EXPECT_EQ(menu[i].enabled, std::get<2>(expected[i])) << menu[i].caption.toStdString();
    }
}

// Shows the difference between Fill, which works on the in-memory copies, and Refresh, which reads
// the rows again. Only writes made through the fixture's own data module reach those copies by
// themselves.
TEST_F(ClockedInListTest, RefreshReadsTheRowsAgain) {
    AddRow({.emp = m_ann, .in = Dec(16, 8, 0), .dept = m_d1});
    ClockedInList& list = Fill(Dec(16, 10, 0));
    ASSERT_EQ(list.LineCount(), 1);

    // Another workstation on the same database clocks Bob in.
    Database other(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
    other.Context().workstation = QStringLiteral("WS2");
    DataModule otherData(other);
    // The tables have to be open before a new image can be taken from them and inserted.
    otherData.OpenAll();
    Record row = otherData.In().NewImage();
    row.Set(In::Emp, m_bob);
    row.Set(In::Dept, m_d2);
    row.Set(In::InDate, Dec(16, 9, 0));
    otherData.In().InsertImage(row);

    Fill(Dec(16, 10, 0));
    EXPECT_EQ(list.LineCount(), 1) << "a fill works on the copy as it is";
    list.Refresh(m_viewer, Dec(16, 10, 0));
    ASSERT_EQ(list.LineCount(), 2);
    // Bob's 9:00 start places him after Ann's 8:00.
    EXPECT_EQ(list.Line(1).employee, m_bob);
}

}  // namespace
}  // namespace horvik::test
