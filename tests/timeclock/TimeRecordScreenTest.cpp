/*
 * Drives the time record screen by its own commands and checks what reaches the tables, the list,
 * the log and the user. A typical test stores records, opens the screen, starts an add or an edit,
 * sets fields and posts, then compares Ann's stored spans with the expected ones. Answers and
 * dialog replies are queued on m_ui before the command that asks for them. The screen is made on
 * first use and then kept, so records added before that are loaded with it and later ones need a
 * refresh. Two parameterised suites cover the neighbour questions and the lunch cut.
 */
#include "core/LogCodes.h"
#include "store/schema/AdminTables.h"
#include "store/screens/SaveChg.h"
#include "timeclock/AddLunch.h"
#include "timeclock/TimeArithmetic.h"
#include "timeclock/TimeRecordScreen.h"

#include <gtest/gtest.h>

#include "PunchFixture.h"

namespace horvik::test {
namespace {

// Compared exactly, down to the fraction of a second. The defaulted comparison also lets whole
// vectors of spans be compared in one check.
struct Span {
    DateTime in;
    DateTime out;
    friend bool operator==(const Span&, const Span&) = default;
};

// Found by the test library through the type's namespace, so a failed comparison prints times
// instead of raw bytes.
void PrintTo(const Span& s, std::ostream* os) {
    *os << s.in.ToLocal().toString(Qt::ISODate).toStdString() << ".."
        << s.out.ToLocal().toString(Qt::ISODate).toStdString();
}

// The time record screen on the punch fixture's tables: Ann's records, the screen opened on December
// 2026, every question answered from the scripted interaction.
class TimeRecordScreen : public PunchFixture {
protected:
    // The code and name given here appear word for word in the overlap questions below.
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"));
    }

    // Makes and opens the screen on the first call and returns the same one afterwards, so an edit
    // begun through one call goes on in the next. The right check notes what was asked and reads
    // m_refused at that moment, so a test can change the refusals while the screen is open.
    TTimeScr& Screen() {
        if (!m_screen) {
            m_screen = std::make_unique<TTimeScr>(Context(), [this](const QString& right) {
                m_checked << right;
                return !m_refused.contains(right, Qt::CaseInsensitive);
            });
            // An ASSERT would not compile here, since it returns without a value and this function
            // returns a reference.
            EXPECT_TRUE(m_screen->Open(TimeRecordFilter{QDate(2026, 12, 1), QDate(2026, 12, 31)}));
        }
        return *m_screen;
    }

    // Returns the link of the record just stored, which the tests use later to edit or delete it,
    // or an empty string if the employee has no records.
    QString AddRecord(const QString& emp, DateTime in, DateTime out, HoursType type = HoursType::Regular) {
        AddTime(emp, type, in, out);
        return TimeRecords(emp).empty() ? QString() : LastAdded();
    }
    // Takes the last record in link order as the newest, so it relies on links rising as records
    // are added. At least one record must exist, because back() needs a vector that is not empty.
    QString LastAdded() {
        const std::vector<Record> all = m_data->Times().Select(Query().ByIndex(QStringLiteral("Link")));
        return all.back().Text(Times::Link);
    }

    // The expected lists count on the order of the in times, not of storing: NextOverlapYes stores
    // the evening record first and finds it second.
    std::vector<Span> Spans(const QString& emp) {
        std::vector<Span> spans;
        for (const Record& r : TimeRecords(emp)) spans.push_back({r.Date(Times::InDate), r.Date(Times::OutDate)});
        return spans;
    }

    // Read in link order so that back() is the latest entry. Tests that count entries take the
    // size beforehand, because adding the records under test may log as well.
    std::vector<std::int64_t> LogCodes() {
        std::vector<std::int64_t> codes;
        for (const Record& r : m_data->Log().Select(Query().ByIndex(QStringLiteral("Link")))) {
            codes.push_back(r.Int(LogTable::Code));
        }
        return codes;
    }

    // Gives the questions in the order asked, so a comparison with a full list also catches one
    // too many.
    std::vector<QString> QuestionTexts() const {
        std::vector<QString> texts;
        for (const ScriptedInteraction::Asked& q : m_ui.Questions()) texts.push_back(q.text);
        return texts;
    }

    QString m_ann;
    // Holds the rights in the order the screen asked for them, repeated ones included.
    QStringList m_checked;
    QStringList m_refused;
    // Declared last so that it is destroyed first: its right check refers to the two lists above.
    std::unique_ptr<TTimeScr> m_screen;
};

const QString kOverlapNext = QStringLiteral(
    "WARNING: Clock Out time for ANN - Ann Archer overlaps next Clock In time.  Move next Clock In time ahead so it "
    "does not overlap ?");
const QString kOverlapPrevious = QStringLiteral(
    "WARNING: Clock In time for ANN - Ann Archer overlaps previous Clock Out time.  Move previous Clock Out time back "
    "so it does not overlap ?");
// Asked when two records met exactly before the edit and the change opens a gap; the two texts
// above belong to records that overlap after it.
const QString kConsecutiveNext = QStringLiteral(
    "You are modifying consecutive times.  Set this employees next Clock In time equal to this Clock Out time ?");
const QString kConsecutivePrevious = QStringLiteral(
    "You are modifying consecutive times.  Set this employees previous Clock Out time equal to this Clock In time ?");

// One save on the screen against Ann's stored records: a new record (edited < 0) or a stored one
// changed, the answers given, the questions expected and Ann's records afterwards.
struct NeighbourCase {
    // It also becomes part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Span> stored;
    // An index into stored, which is turned into a link once the records are in the table.
    int edited;
    Span saved;
    // Used up in the order the questions come; a case that expects no question leaves it empty.
    std::vector<bool> answers;
    std::vector<QString> questions;
    // Ann's records in order of their in times; both the table and the screen's list have to match
    // it.
    std::vector<Span> after;
    bool ignoreOverlap = false;
    // Needed by the one case whose neighbour begins on a half minute.
    bool longFormat = false;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.name; }

// Joins the screen fixture with a case parameter, so each case gets fresh tables and its own
// screen.
class NeighbourChecks : public TimeRecordScreen, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(NeighbourChecks, AskTheQuestionsAndMoveTheNeighboursAsAnswered) {
    const NeighbourCase& c = GetParam();
    // Settings and stored records have to be in place before Screen() opens below, so that the
    // list starts out with the neighbours in it.
    Config().Set(Loc::IgnoreOverlap, c.ignoreOverlap);
    if (c.longFormat) Config().Set(Loc::HoursFormat, 1);
    std::vector<QString> links;
    for (const Span& s : c.stored) links.push_back(AddRecord(m_ann, s.in, s.out));
    for (bool answer : c.answers) m_ui.QueueAnswer(answer);

    TTimeScr& screen = Screen();
    if (c.edited < 0) {
        ASSERT_TRUE(screen.Add());
        // Only a new record needs its employee; an edited one already has him.
        screen.SetEmployee(m_ann);
    } else {
        ASSERT_TRUE(screen.Edit(links[static_cast<std::size_t>(c.edited)]));
    }
    screen.SetIn(c.saved.in);
    screen.SetOut(c.saved.out);
    ASSERT_TRUE(screen.Post());

    EXPECT_EQ(QuestionTexts(), c.questions);
    EXPECT_EQ(Spans(m_ann), c.after);
    // The list shows the saved record and the moved neighbours as stored.
    std::vector<Span> listed;
    // No refresh comes before this, so the save itself has to bring the moved neighbours into the
    // list.
    for (const TimeRecordLine& line : screen.Lines()) listed.push_back({line.in, line.out});
    EXPECT_EQ(listed, c.after);
}

// In NextOverlapYes the saved out of 17:00 lies past the next in of 16:30, and a yes moves that in
// to 17:00. In ConsecutiveNextYes the records met at 12:00 and the new out of 11:45 opens a gap,
// so the other question comes and a yes moves the next in back to 11:45. LaterOutOverlapsNext fits
// both, since the records met at 12:00 and 12:15 overlaps, yet only the overlap question is asked.
// A no stores the saved record and leaves the neighbour.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourChecks,
    ::testing::Values(NeighbourCase{"NextOverlapYes",
                                    {{Dec(16, 16, 30), Dec(16, 20, 0)}},
                                    -1,
                                    {Dec(16, 8, 0), Dec(16, 17, 0)},
                                    {true},
                                    {kOverlapNext},
                                    {{Dec(16, 8, 0), Dec(16, 17, 0)}, {Dec(16, 17, 0), Dec(16, 20, 0)}}},
                      NeighbourCase{"NextOverlapNo",
                                    {{Dec(16, 16, 30), Dec(16, 20, 0)}},
                                    -1,
                                    {Dec(16, 8, 0), Dec(16, 17, 0)},
                                    {false},
                                    {kOverlapNext},
                                    {{Dec(16, 8, 0), Dec(16, 17, 0)}, {Dec(16, 16, 30), Dec(16, 20, 0)}}},
                      NeighbourCase{"PreviousOverlapYes",
                                    {{Dec(16, 8, 0), Dec(16, 12, 30)}},
                                    -1,
                                    {Dec(16, 12, 0), Dec(16, 17, 0)},
                                    {true},
                                    {kOverlapPrevious},
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}}},
                      NeighbourCase{"PreviousOverlapNo",
                                    {{Dec(16, 8, 0), Dec(16, 12, 30)}},
                                    -1,
                                    {Dec(16, 12, 0), Dec(16, 17, 0)},
                                    {false},
                                    {kOverlapPrevious},
                                    {{Dec(16, 8, 0), Dec(16, 12, 30)}, {Dec(16, 12, 0), Dec(16, 17, 0)}}},
                      NeighbourCase{"LaterOutOverlapsNext",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}},
                                    0,
                                    {Dec(16, 8, 0), Dec(16, 12, 15)},
                                    {true},
                                    {kOverlapNext},
                                    {{Dec(16, 8, 0), Dec(16, 12, 15)}, {Dec(16, 12, 15), Dec(16, 17, 0)}}},
                      NeighbourCase{"ConsecutiveNextYes",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}},
                                    0,
                                    {Dec(16, 8, 0), Dec(16, 11, 45)},
                                    {true},
                                    {kConsecutiveNext},
                                    {{Dec(16, 8, 0), Dec(16, 11, 45)}, {Dec(16, 11, 45), Dec(16, 17, 0)}}},
                      NeighbourCase{"ConsecutiveNextNo",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}},
                                    0,
                                    {Dec(16, 8, 0), Dec(16, 11, 45)},
                                    {false},
                                    {kConsecutiveNext},
                                    {{Dec(16, 8, 0), Dec(16, 11, 45)}, {Dec(16, 12, 0), Dec(16, 17, 0)}}},
                      NeighbourCase{"ConsecutivePreviousYes",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}},
                                    1,
                                    {Dec(16, 12, 30), Dec(16, 17, 0)},
                                    {true},
                                    {kConsecutivePrevious},
                                    {{Dec(16, 8, 0), Dec(16, 12, 30)}, {Dec(16, 12, 30), Dec(16, 17, 0)}}},
                      NeighbourCase{"ConsecutivePreviousNo",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}},
                                    1,
                                    {Dec(16, 12, 30), Dec(16, 17, 0)},
                                    {false},
                                    {kConsecutivePrevious},
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 30), Dec(16, 17, 0)}}},
                      // Half a minute apart is not consecutive: only an exact match is.
                      NeighbourCase{"ExactEqualityMissed",
                                    {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0, 30), Dec(16, 17, 0)}},
                                    0,
                                    {Dec(16, 8, 0), Dec(16, 11, 45)},
                                    {},
                                    {},
                                    {{Dec(16, 8, 0), Dec(16, 11, 45)}, {Dec(16, 12, 0, 30), Dec(16, 17, 0)}},
                                    false,
                                    true},
                      NeighbourCase{"IgnoreOverlapAsksNothing",
                                    {{Dec(16, 16, 30), Dec(16, 20, 0)}},
                                    -1,
                                    {Dec(16, 8, 0), Dec(16, 17, 0)},
                                    {},
                                    {},
                                    {{Dec(16, 8, 0), Dec(16, 17, 0)}, {Dec(16, 16, 30), Dec(16, 20, 0)}},
                                    true}),
    [](const ::testing::TestParamInfo<NeighbourCase>& p) { return std::string(p.param.name); });

// A next record wholly inside the saved one cannot be moved to its out (it would end before it
// began): it is left with a warning, and no question is asked about it.
TEST_F(TimeRecordScreen, NextRecordInsideTheSavedOneIsLeftWithAWarning) {
    const QString inner = AddRecord(m_ann, Dec(16, 9, 0), Dec(16, 10, 0));
    // Read before the save because the expected warning quotes this record's text.
    const Record innerRecord = *m_data->Times().First(Query().Equals(Times::Link, inner));
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Add());
    screen.SetEmployee(m_ann);
    screen.SetIn(Dec(16, 8, 0));
    screen.SetOut(Dec(16, 17, 0));
    // The warning does not stop the save: Post succeeds and the two overlapping records stand side
    // by side.
    ASSERT_TRUE(screen.Post());

    EXPECT_TRUE(m_ui.Questions().empty());
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().back().kind, MessageKind::Warning);
    EXPECT_EQ(m_ui.Messages().back().text,
              QString::fromLatin1(kNextWithinThis).arg(m_data->Times().InfoText(innerRecord)));
    EXPECT_EQ(Spans(m_ann), (std::vector<Span>{{Dec(16, 8, 0), Dec(16, 17, 0)}, {Dec(16, 9, 0), Dec(16, 10, 0)}}));
}

// Refusals keep the edit page and write nothing: no record, no log entry.
TEST_F(TimeRecordScreen, RefusedSavesWriteNothing) {
    struct Case {
        const char* name;
        bool withEmployee;
        DateTime in;
        DateTime out;
        const char* message;
    };
    const Case cases[] = {
        {"in after out", true, Dec(16, 17, 0), Dec(16, 8, 0), kInAfterOut},
        {"no employee", false, Dec(16, 8, 0), Dec(16, 17, 0), kEmpRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen and the scripted interaction serve both cases, so the error of the first must
        // be gone before the second is checked.
        m_ui.Clear();
        const std::size_t logged = LogCodes().size();
        TTimeScr& screen = Screen();
        ASSERT_TRUE(screen.Add());
        if (c.withEmployee) screen.SetEmployee(m_ann);
        screen.SetIn(c.in);
        screen.SetOut(c.out);
        EXPECT_FALSE(screen.Post());
        // After a refusal the entered values stay open for correction, so the loop has to leave
        // the edit itself with Cancel before the next Add.
        EXPECT_TRUE(screen.IsEditing());
        EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_TRUE(TimeRecords().empty());
        EXPECT_EQ(LogCodes().size(), logged);
        screen.Cancel();
    }
}

// A new record is stored through the logged insert as added by hand; a change is logged as a change.
TEST_F(TimeRecordScreen, SavesAreLoggedAsTheScreensOwn) {
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Add());
    screen.SetEmployee(m_ann);
    screen.SetIn(Dec(16, 8, 0));
    // Setting the hours moves the out time: 08:00 plus 8 hours gives the 16:00 expected in the
    // table.
    screen.SetHours(8.0);
    ASSERT_TRUE(screen.Post());
    EXPECT_EQ(Spans(m_ann), (std::vector<Span>{{Dec(16, 8, 0), Dec(16, 16, 0)}}));
    EXPECT_EQ(LogCodes().back(), static_cast<std::int64_t>(LogCode::ManuallyAddTimeRecord));

    ASSERT_TRUE(screen.Edit(screen.LastStoredLink()));
    screen.SetOut(Dec(16, 17, 0));
    // It works the other way too: an out of 17:00 makes the hours 9.
    EXPECT_DOUBLE_EQ(screen.Hours(), 9.0);
    ASSERT_TRUE(screen.Post());
    EXPECT_EQ(LogCodes().back(), static_cast<std::int64_t>(LogCode::ChangeRecord));
    ASSERT_EQ(screen.Lines().size(), 1U);
    EXPECT_EQ(screen.Lines()[0].seconds, 9 * 3600);
}

// "Add to Group": one logged record per employee on file (an unknown link is passed over), each with his
// own rates unless the entered ones are to be used by the whole group.
TEST_F(TimeRecordScreen, GroupBookingAddsOneRecordPerEmployee) {
    // Without this right SetField refuses the pay rate, as ChangeListOfAnEdit shows, and the 25.00
    // below could not be entered.
    m_rights << QStringLiteral("ReportShowPayOnReports");
    struct Case {
        const char* name;
        bool groupRates;
        std::vector<double> rates;  // of the five employees, in order
    };
    const Case cases[] = {{"own rates", false, {10, 11, 12, 13, 14}}, {"entered rates", true, {25, 25, 25, 25, 25}}};
    QStringList group;
    for (int i = 0; i < 5; ++i) {
        const QString e = AddEmployee(QStringLiteral("G%1").arg(i));
        // The booking is a holiday, so the holiday rate is filled along with the hourly one. Rates
        // of 10 to 14 show which employee a stored rate came from.
        SetEmployee(e, {{Per::HourlyRate, Value(Money::FromDouble(10.0 + i))},
                        {Per::HolidayRate, Value(Money::FromDouble(10.0 + i))}});
        group << e;
    }
    // A sixth link with no employee behind it. The message still has to say 5, and the log must
    // gain five entries, not six.
    group << QStringLiteral("0000DEADBEEF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTime();
        m_ui.Clear();
        TTimeScr& screen = Screen();
        ASSERT_TRUE(screen.Add());
        screen.SetType(HoursType::Holiday);
        screen.SetIn(Dec(24, 0, 0));
        screen.SetHours(8.0);
        // Entered in both cases. With group rates off it must give way to the employees' own
        // rates; with them on it goes into all five records.
        ASSERT_TRUE(screen.SetField(Times::PayRate, Value(Money::FromDouble(25.0))));
        screen.SetGroup(group);
        screen.SetGroupRates(c.groupRates);
        // Counted right before the post, so the slice below holds just what this booking logged.
        const std::size_t logged = LogCodes().size();
        ASSERT_TRUE(screen.Post());

        ASSERT_FALSE(m_ui.Messages().empty());
        EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Added 8:00 hours to 5 selected employees."));
        std::vector<double> rates;
        for (int i = 0; i < 5; ++i) {
            const std::vector<Record> records = TimeRecords(group[i]);
            ASSERT_EQ(records.size(), 1U);
            EXPECT_EQ(records[0].Int(Times::TimeHT), static_cast<int>(HoursType::Holiday));
            // Midnight plus 8 hours; the out has to be worked out for the group's records as for a
            // single one.
            EXPECT_EQ(records[0].Date(Times::OutDate), Dec(24, 8, 0));
            rates.push_back(records[0].MoneyValue(Times::PayRate).ToDouble());
        }
        EXPECT_EQ(rates, c.rates);
        const std::vector<std::int64_t> codes = LogCodes();
        // Comparing the whole slice shows five additions by hand and nothing else, such as an
        // entry for a change.
        EXPECT_EQ(std::vector<std::int64_t>(codes.begin() + static_cast<std::ptrdiff_t>(logged), codes.end()),
                  std::vector<std::int64_t>(5, static_cast<std::int64_t>(LogCode::ManuallyAddTimeRecord)));
    }
}

// The pay-rate rule: a new record takes the chosen employee's rates, an existing one keeps its rates
// until its employee changes.
TEST_F(TimeRecordScreen, PayRatesFollowTheEmployeeNotTheEdit) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    SetEmployee(m_ann, {{Per::HourlyRate, Value(Money::FromDouble(10.0))}});
    SetEmployee(bob, {{Per::HourlyRate, Value(Money::FromDouble(30.0))}});
    const QString job = AddAccount(QStringLiteral("J1"), 0);
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Add());
    screen.SetEmployee(m_ann);
    EXPECT_EQ(screen.Image().MoneyValue(Times::PayRate).ToDouble(), 10.0);
    screen.SetIn(Dec(16, 8, 0));
    screen.SetHours(1.0);
    ASSERT_TRUE(screen.Post());

    // The raise to 12 comes after the record was saved at 10. Opening it and changing its job must
    // leave 10, which would not show if the employee's rate were still the same.
    SetEmployee(m_ann, {{Per::HourlyRate, Value(Money::FromDouble(12.0))}});
    ASSERT_TRUE(screen.Edit(screen.LastStoredLink()));
    screen.SetJob(job);
    EXPECT_EQ(screen.Image().MoneyValue(Times::PayRate).ToDouble(), 10.0);
    // A new employee on an existing record brings his own rate and replaces the stored one.
    screen.SetEmployee(bob);
    EXPECT_EQ(screen.Image().MoneyValue(Times::PayRate).ToDouble(), 30.0);
}

// A new record after a save starts from the saved one; the first one starts today at midnight with
// this workstation as its clock-out workstation.
TEST_F(TimeRecordScreen, NewRecordsArePrefilled) {
    const QString job = AddAccount(QStringLiteral("J1"), 0);
    SetEmployee(m_ann, {{Per::DefaultJob, Value(job)}, {Per::HomeLocation, Value(std::int64_t{3})}});
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Add());
    // The fixture's clock stands on 16 December; in and out begin equal, so the new record has no
    // length yet.
    EXPECT_EQ(screen.Image().Date(Times::InDate), Dec(16, 0, 0));
    EXPECT_EQ(screen.Image().Date(Times::OutDate), Dec(16, 0, 0));
    EXPECT_EQ(screen.Image().Text(Times::OutWS), QStringLiteral("WS1"));
    screen.SetEmployee(m_ann);
    // The default job and home location come in with the employee, not with Add.
    EXPECT_EQ(screen.Image().Text(Times::Job), job);
    EXPECT_EQ(screen.Image().Int(Times::Location), 3);
    screen.SetType(HoursType::Sick);
    screen.SetIn(Dec(15, 8, 0));
    screen.SetHours(4.0);
    ASSERT_TRUE(screen.Post());

    // No setter is called after this Add, so what follows was carried over from the saved record.
    // The out is 08:00 on the 15th plus 4 hours, not today's midnight.
    ASSERT_TRUE(screen.Add());
    EXPECT_EQ(screen.Image().Text(Times::Emp), m_ann);
    EXPECT_EQ(screen.Image().Text(Times::Job), job);
    EXPECT_EQ(screen.Image().Int(Times::TimeHT), static_cast<int>(HoursType::Sick));
    EXPECT_EQ(screen.Image().Date(Times::OutDate), Dec(15, 12, 0));
    EXPECT_DOUBLE_EQ(screen.Hours(), 4.0);
}

// One cut through the Add Lunch dialog. The entry's kind is a PauseType when typed and an
// HoursType once stored.
struct LunchCase {
    const char* name;
    Span record;
    HoursType recordType;
    double hours;
    PauseType type;
    std::optional<QTime> start;  // none: the proposal
    std::vector<Span> after;
    // Runs parallel to after, one type for each expected record.
    std::vector<HoursType> types;
    // When set, after holds the record unchanged.
    const char* error;  // the refusal, nullptr when stored
};

void PrintTo(const LunchCase& c, std::ostream* os) { *os << c.name; }

class AddLunchCases : public TimeRecordScreen, public ::testing::WithParamInterface<LunchCase> {};

TEST_P(AddLunchCases, CutTheEntryOutOfTheRecord) {
    const LunchCase& c = GetParam();
    const QString link = AddRecord(m_ann, c.record.in, c.record.out, c.recordType);
    const std::size_t logged = LogCodes().size();
    // The reply runs inside AddLunch below. The cast to a reference throws if another kind of
    // dialog comes up, so a wrong dialog fails the test.
    m_ui.QueueDialog([&c](DialogModel& d) {
        auto& dialog = dynamic_cast<AddLunchDialog&>(d);
        dialog.SetHours(c.hours);
        dialog.SetType(c.type);
        // SetHours moves the proposed start, so a start of the case's own is set after it.
        if (c.start) dialog.SetStart(*c.start);
        // The dialog is confirmed in the refused cases too, so the refusal has to come from the
        // check of the entry and not from a cancel.
        return true;
    });
    const std::vector<QString> parts = Screen().AddLunch(link);

    std::vector<HoursType> types;
    std::vector<QString> links;
    for (const Record& r : TimeRecords(m_ann)) {
        types.push_back(static_cast<HoursType>(r.Int(Times::TimeHT)));
        links.push_back(r.Text(Times::Link));
    }
    EXPECT_EQ(Spans(m_ann), c.after);
    EXPECT_EQ(types, c.types);
    if (c.error != nullptr) {
        EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(c.error)});
        EXPECT_TRUE(parts.empty());
        EXPECT_EQ(LogCodes().size(), logged);
        return;
    }
    // The returned links name the parts in order of time, with nothing left out or added.
    EXPECT_EQ(parts, links);
    // One logged write per part: the stored record changed, the others added by hand.
    EXPECT_EQ(LogCodes().size(), logged + c.after.size());
    // The list shows the Regular parts.
    EXPECT_EQ(Screen().Lines().size(),
              static_cast<std::size_t>(std::count(c.types.begin(), c.types.end(), HoursType::Regular)));
}

// Without a given start the cut is centred: 9 hours less 1 leave 4 on either side, so it begins at
// 12:00. A start earlier in the day than the in belongs to the next day, as 02:00 does for a
// record from 22:00. Two hours from 16:00 would end at 18:00, past the out, so the cut keeps its
// length and moves back to 15:00. A cut as long as the record is refused, as is one from a record
// that is not regular.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddLunchCases,
    ::testing::Values(
        LunchCase{"Centred",
                  {Dec(16, 8, 0), Dec(16, 17, 0)},
                  HoursType::Regular,
                  1.0,
                  PauseType::Lunch,
                  std::nullopt,
                  {{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 13, 0)}, {Dec(16, 13, 0), Dec(16, 17, 0)}},
                  {HoursType::Regular, HoursType::Lunch, HoursType::Regular},
                  nullptr},
        LunchCase{"AllOfTheHours",
                  {Dec(16, 8, 0), Dec(16, 17, 0)},
                  HoursType::Regular,
                  9.0,
                  PauseType::Lunch,
                  std::nullopt,
                  {{Dec(16, 8, 0), Dec(16, 17, 0)}},
                  {HoursType::Regular},
                  "Hours entered must be less than 9:00"},
        LunchCase{
            "GivenStart",
            {Dec(16, 8, 0), Dec(16, 17, 0)},
            HoursType::Regular,
            0.5,
            PauseType::Break,
            QTime(10, 0),
            {{Dec(16, 8, 0), Dec(16, 10, 0)}, {Dec(16, 10, 0), Dec(16, 10, 30)}, {Dec(16, 10, 30), Dec(16, 17, 0)}},
            {HoursType::Regular, HoursType::Break, HoursType::Regular},
            nullptr},
        LunchCase{"PastMidnight",
                  {Dec(16, 22, 0), Dec(17, 6, 0)},
                  HoursType::Regular,
                  1.0,
                  PauseType::Pause,
                  QTime(2, 0),
                  {{Dec(16, 22, 0), Dec(17, 2, 0)}, {Dec(17, 2, 0), Dec(17, 3, 0)}, {Dec(17, 3, 0), Dec(17, 6, 0)}},
                  {HoursType::Regular, HoursType::Pause, HoursType::Regular},
                  nullptr},
        // A cut that would run past the out ends there, and no empty part follows it.
        LunchCase{"StartPastTheOut",
                  {Dec(16, 8, 0), Dec(16, 17, 0)},
                  HoursType::Regular,
                  2.0,
                  PauseType::Lunch,
                  QTime(16, 0),
                  {{Dec(16, 8, 0), Dec(16, 15, 0)}, {Dec(16, 15, 0), Dec(16, 17, 0)}},
                  {HoursType::Regular, HoursType::Lunch},
                  nullptr},
        // A cut from the in itself leaves nothing before it.
        LunchCase{"StartAtTheIn",
                  {Dec(16, 8, 0), Dec(16, 17, 0)},
                  HoursType::Regular,
                  1.0,
                  PauseType::Lunch,
                  QTime(8, 0),
                  {{Dec(16, 8, 0), Dec(16, 9, 0)}, {Dec(16, 9, 0), Dec(16, 17, 0)}},
                  {HoursType::Lunch, HoursType::Regular},
                  nullptr},
        LunchCase{"NotRegular",
                  {Dec(16, 8, 0), Dec(16, 17, 0)},
                  HoursType::Holiday,
                  1.0,
                  PauseType::Lunch,
                  std::nullopt,
                  {{Dec(16, 8, 0), Dec(16, 17, 0)}},
                  {HoursType::Holiday},
                  kLunchNeedsRegular}),
    [](const ::testing::TestParamInfo<LunchCase>& p) { return std::string(p.param.name); });

// The dialog proposes the start that centres the cut and tells the record's length in the hours format.
TEST_F(TimeRecordScreen, AddLunchDialogCentresTheCut) {
    Record record = m_data->Times().NewImage();
    record.Set(Times::InDate, Dec(16, 8, 0));
    record.Set(Times::OutDate, Dec(16, 17, 0));
    AddLunchDialog dialog(record, HoursDisplayOf(Config()), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(dialog.LengthText(), QStringLiteral("9:00"));
    dialog.SetHours(1.0);
    // Half of what remains goes before the cut: (9 - 1) / 2 is 4 hours after 08:00, and for 3
    // hours it is 3 hours after, 11:00.
    EXPECT_EQ(dialog.Start(), QTime(12, 0));
    dialog.SetHours(3.0);
    EXPECT_EQ(dialog.Start(), QTime(11, 0));
    EXPECT_FALSE(dialog.Refusal().has_value());
    dialog.SetHours(9.0);
    // Hours that are refused leave the last proposal standing; centring 9 of 9 hours would have
    // given 08:00.
    EXPECT_EQ(dialog.Start(), QTime(11, 0));
    EXPECT_EQ(dialog.Refusal(), QStringLiteral("Hours entered must be less than 9:00"));
}

TEST_F(TimeRecordScreen, ListShowsTheDaysAShiftRunsInto) {
    Config().Set(Loc::HoursFormat, 0);
    // The length is 7:59:30, which the short format rounds to 8:00, while the clock times simply
    // drop their seconds. Rounding the times first would not show the difference.
    AddRecord(m_ann, Dec(16, 22, 0, 40), Dec(17, 6, 0, 10));
    AddRecord(m_ann, Dec(18, 22, 0), Dec(20, 6, 0));
    const std::vector<TimeRecordLine>& lines = Screen().Lines();
    ASSERT_EQ(lines.size(), 2U);
    // Looks up the position by the column's identity, so the checks do not depend on the order of
    // the columns. A column that is not shown would give a position one past the end.
    const auto column = [this](TimeListColumn c) {
        const std::vector<TimeListColumnInfo> columns = Screen().Columns();
        return std::find_if(columns.begin(), columns.end(), [c](const auto& i) { return i.column == c; }) -
               columns.begin();
    };
    EXPECT_EQ(lines[0].texts[column(TimeListColumn::InTime)], QStringLiteral("22:00"));
    // The suffix counts calendar days between in and out, not full days of 24 hours: this shift is
    // 8 hours long and still gets +1.
    EXPECT_EQ(lines[0].texts[column(TimeListColumn::OutTime)], QStringLiteral("06:00 +1"));
    EXPECT_EQ(lines[0].texts[column(TimeListColumn::Hours)], QStringLiteral("8:00"));
    EXPECT_EQ(lines[0].texts[column(TimeListColumn::Employee)], QStringLiteral("ANN - Ann Archer"));
    EXPECT_EQ(lines[1].texts[column(TimeListColumn::OutTime)], QStringLiteral("06:00 +2"));
}

// Without EDITOWNTIME a manager edits and deletes other employees' records but not his own.
TEST_F(TimeRecordScreen, OwnRecordsNeedTheirRight) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    const QString own = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    const QString other = AddRecord(bob, Dec(16, 8, 0), Dec(16, 12, 0));
    // Makes Ann the user at the screen, so the same command meets her own record and another
    // employee's.
    m_currentUser = m_ann;
    struct Case {
        const char* name;
        bool editOwnTime;
        QString link;
        bool allowed;
    };
    const Case cases[] = {
        {"own without the right", false, own, false},
        {"other's without the right", false, other, true},
        {"own with the right", true, own, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        m_rights = c.editOwnTime ? QStringList{QStringLiteral("EditOwnTime")} : QStringList{};
        EXPECT_EQ(Screen().Edit(c.link), c.allowed);
        Screen().Cancel();
        // The queued no keeps the records for the next case. Delete therefore returns false either
        // way, and the errors and the number of questions show whether it was allowed.
        m_ui.QueueAnswer(false);
        EXPECT_FALSE(Screen().Delete(c.link));
        // A refused case expects the message twice, once from Edit and once from Delete.
        EXPECT_EQ(Errors(), c.allowed ? std::vector<QString>{}
                                      : std::vector<QString>(2, QString::fromLatin1(kNotOwnTimeRecords)));
        // The right is checked before the question, so a refused delete must not ask.
        EXPECT_EQ(m_ui.Questions().size(), c.allowed ? 1U : 0U);
    }
    EXPECT_EQ(TimeRecords().size(), 2U);
}

// The commands ask their table rights; a refused right does nothing.
TEST_F(TimeRecordScreen, CommandsCheckTheirRights) {
    const QString link = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    m_refused = QStringList{QStringLiteral("FATimes"), QStringLiteral("FETimes"), QStringLiteral("FDTimes")};
    EXPECT_FALSE(Screen().Add());
    EXPECT_FALSE(Screen().Edit(link));
    EXPECT_FALSE(Screen().Delete(link));
    // The equal lists show that the three commands asked for one right each, in the order called
    // and in this spelling.
    EXPECT_EQ(m_checked, m_refused);
    EXPECT_TRUE(m_ui.Questions().empty());
    EXPECT_EQ(TimeRecords().size(), 1U);

    // With the edit right but not the add right a record changes, a new one cannot be saved.
    m_refused.clear();
    // This is the table's own right, separate from the check given to the screen. Add still opens
    // the page, but it cannot be edited and Post refuses it.
    m_data->Times().rights.add = false;
    ASSERT_TRUE(Screen().Add());
    EXPECT_FALSE(Screen().IsEditable());
    Screen().SetEmployee(m_ann);
    EXPECT_FALSE(Screen().Post());
    // Follows the refused save directly: no Cancel is needed before another record can be opened.
    ASSERT_TRUE(Screen().Edit(link));
    EXPECT_TRUE(Screen().IsEditable());
    Screen().SetOut(Dec(16, 13, 0));
    EXPECT_TRUE(Screen().Post());
    EXPECT_EQ(Spans(m_ann), (std::vector<Span>{{Dec(16, 8, 0), Dec(16, 13, 0)}}));
}

// Deleting asks, defaults to no, and writes the delete with its log entry.
TEST_F(TimeRecordScreen, DeleteAsksAndLogs) {
    const QString link = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    // No answer is queued, so the question falls back on its default and the record stays.
    EXPECT_FALSE(Screen().Delete(link));
    EXPECT_EQ(QuestionTexts(), std::vector<QString>{QStringLiteral("Delete this record ?")});
    EXPECT_FALSE(m_ui.Questions()[0].defaultYes);
    EXPECT_EQ(Screen().Lines().size(), 1U);
    // The same command with a yes removes the record from the table and from the list without a
    // refresh.
    m_ui.QueueAnswer(true);
    EXPECT_TRUE(Screen().Delete(link));
    EXPECT_TRUE(TimeRecords().empty());
    EXPECT_TRUE(Screen().Lines().empty());
    EXPECT_EQ(LogCodes().back(), static_cast<std::int64_t>(LogCode::DeleteRecord));
}

// The edit's change list against the stored record; only the notes changed shows them as memos.
TEST_F(TimeRecordScreen, ChangeListOfAnEdit) {
    const QString link = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    ASSERT_TRUE(Screen().Edit(link));
    // An edit just opened has no changes, so merely looking at a record lists nothing.
    EXPECT_TRUE(Screen().ChangeText().isEmpty());
    ASSERT_TRUE(Screen().SetField(Times::Notes, Value(QStringLiteral("forgot to punch"))));
    // Three lines for the field: its caption, the old value and the new one. The text of the notes
    // is not repeated in either value.
    EXPECT_EQ(Screen().ChangeText(), QStringLiteral("Notes\r\nMemo\r\nMemo\r\n"));
    // The link identifies the record and cannot be set by hand. The pay rate is refused because
    // this test does not grant the right that GroupBookingAddsOneRecordPerEmployee adds.
    EXPECT_FALSE(Screen().SetField(Times::Link, Value(QStringLiteral("000000000099"))));
    EXPECT_FALSE(Screen().SetField(Times::PayRate, Value(Money::FromDouble(1.0))));
}

// The record-screen commands carry the time screen's rules: a cancel lists the changes (No keeps the
// edit, Yes drops it unsaved), Refresh Data waits for the browse list, the post of Save runs the
// neighbour checks and returns to the list with the record as saved.
TEST_F(TimeRecordScreen, TheScreenCommandsKeepTheTimeRules) {
    const QString first = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    AddRecord(m_ann, Dec(16, 12, 0), Dec(16, 17, 0));
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Edit(first));
    screen.SetOut(Dec(16, 11, 30));
    std::vector<SaveChg::Row> rows;
    for (SaveChgAnswer answer : {SaveChgAnswer::No, SaveChgAnswer::Yes}) {
        // Queues a no and then a yes, one for each CancelOrClose below. The answer is captured by
        // value because the loop variable is gone when the dialog runs; rows outlives both and may
        // be held by reference.
        m_ui.QueueDialog([&rows, answer](DialogModel& d) {
            auto& dialog = dynamic_cast<SaveChg&>(d);
            rows = dialog.Rows();
            dialog.Answer(answer);
            return true;
        });
    }
    EXPECT_FALSE(screen.CancelOrClose());
    // Read between the two cancels, since the second dialog fills rows again.
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].field, QStringLiteral("Out Date"));
    EXPECT_TRUE(screen.IsEditing());
    // Refused while the edit is open, so the values entered so far are not lost to a reload.
    EXPECT_FALSE(screen.RefreshData());
    EXPECT_TRUE(screen.CancelOrClose());
    EXPECT_FALSE(screen.IsEditing());
    EXPECT_EQ(Spans(m_ann), (std::vector<Span>{{Dec(16, 8, 0), Dec(16, 12, 0)}, {Dec(16, 12, 0), Dec(16, 17, 0)}}));

    // The records meet at 12:00 and the new out of 11:30 opens a gap, so the save will ask the
    // consecutive question once. The cancelled edit above asked nothing, as it did not reach the
    // neighbour checks.
    m_ui.QueueAnswer(true);
    ASSERT_TRUE(screen.Edit(first));
    screen.SetOut(Dec(16, 11, 30));
    ASSERT_TRUE(screen.PostEdit());
    EXPECT_EQ(QuestionTexts(), std::vector<QString>{kConsecutiveNext});
    // Unlike a refused save, a successful PostEdit leaves the edit page.
    EXPECT_FALSE(screen.IsEditing());
    EXPECT_EQ(Spans(m_ann), (std::vector<Span>{{Dec(16, 8, 0), Dec(16, 11, 30)}, {Dec(16, 11, 30), Dec(16, 17, 0)}}));
    std::vector<Span> listed;
    for (const TimeRecordLine& line : screen.Lines()) listed.push_back({line.in, line.out});
    EXPECT_EQ(listed, Spans(m_ann));
}

// With "Disable change log" a save stamps the record but writes no log entry.
TEST_F(TimeRecordScreen, DisabledChangeLogStillStamps) {
    const QString link = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    // Counted after the record was added and before the log is switched off, so only the edit is
    // measured.
    const std::size_t logged = LogCodes().size();
    m_db->changeLog = false;
    // Moves the clock to a time that is neither the in nor the out, so the stamp can be told apart
    // from both.
    At(Dec(16, 9, 30));
    ASSERT_TRUE(Screen().Edit(link));
    Screen().SetOut(Dec(16, 13, 0));
    ASSERT_TRUE(Screen().Post());
    EXPECT_EQ(LogCodes().size(), logged);
    EXPECT_EQ(TimeRecords()[0].Date(Times::UpdDate), Dec(16, 9, 30));
}

// The clocked-in row's running totals follow every change of the employee's records of this week.
TEST_F(TimeRecordScreen, ClockedInTotalsFollowTheRecords) {
    AddRow(m_ann, Dec(16, 13, 0));
    // Fetches the row again at each call, so it sees what the screen wrote. Ann must stay clocked
    // in, or there is no row to read.
    const auto week = [this] { return RowOf(m_ann)->Int(In::WeekTime); };
    TTimeScr& screen = Screen();
    ASSERT_TRUE(screen.Add());
    screen.SetEmployee(m_ann);
    screen.SetIn(Dec(16, 8, 0));
    screen.SetHours(4.0);
    ASSERT_TRUE(screen.Post());
    EXPECT_EQ(week(), 4 * 3600);

    const QString link = screen.LastStoredLink();
    m_ui.QueueDialog([](DialogModel& d) {
        // One hour centred in 08:00 to 12:00 gives 09:30 to 10:30, so the week drops from 4 hours
        // to 3 and the hour moves to the lunch total.
        dynamic_cast<AddLunchDialog&>(d).SetHours(1.0);
        return true;
    });
    EXPECT_EQ(screen.AddLunch(link).size(), 3U);
    EXPECT_EQ(week(), 3 * 3600);
    EXPECT_EQ(RowOf(m_ann)->Int(In::LunchTime), 3600);

    ASSERT_TRUE(screen.Add());
    screen.SetGroup({m_ann});
    screen.SetType(HoursType::Regular);
    // The Monday of the same week, booked for a group of one: the group path has to update the
    // totals too, here 3 + 2 hours.
    screen.SetIn(Dec(14, 8, 0));
    screen.SetHours(2.0);
    ASSERT_TRUE(screen.Post());
    EXPECT_EQ(week(), 5 * 3600);

    m_ui.QueueAnswer(true);
    // The link still names the first part of the cut record, 08:00 to 09:30. Deleting it takes 1.5
    // hours from 5 and leaves 3.5.
    ASSERT_TRUE(screen.Delete(link));
    EXPECT_EQ(week(), 3 * 3600 + 1800);
}

// The list follows the filter: the hours types, one employee or department, this location only.
TEST_F(TimeRecordScreen, ListFollowsTheFilter) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    const QString shop = AddDept(QStringLiteral("SHOP"));
    AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    AddRecord(m_ann, Dec(16, 12, 0), Dec(16, 13, 0), HoursType::Lunch);
    AddRecord(m_ann, Dec(17, 0, 0), Dec(17, 8, 0), HoursType::Vacation);
    AddRecord(bob, Dec(16, 8, 0), Dec(16, 12, 0), HoursType::Overtime);
    AddRecord(bob, Dec(2, 8, 0), Dec(2, 12, 0));
    {
        // One of Bob's two records is given the shop department and another location. That makes
        // the single line for the department and drops one of the five for this location.
        Record r = *m_data->Times().First(Query().Equals(Times::Emp, bob).Equals(Times::TimeHT, 1));
        r.Set(Times::Dept, shop);
        r.Set(Times::Location, 7);
        (void)m_data->Times().UpdateImage(r);
    }
    struct Case {
        const char* name;
        TimeRecordFilter filter;
        bool homeOnly;
        std::size_t lines;
    };
    // The empty braces leave the choice of employees and both links at their defaults. The regular
    // list has 2 lines because overtime counts with regular time. From the 10th there are 4
    // records; a range from the 1st also takes in Bob's of the 2nd and gives 5.
    const Case cases[] = {
        {"regular", {QDate(2026, 12, 10), QDate(2026, 12, 31)}, false, 2},
        {"lunches", {QDate(2026, 12, 10), QDate(2026, 12, 31), {}, {}, {}, TimeTypeChoice::LunchesBreaks}, false, 1},
        {"vacation",
         {QDate(2026, 12, 10), QDate(2026, 12, 31), {}, {}, {}, TimeTypeChoice::HolidayVacationSick},
         false,
         1},
        {"all", {QDate(2026, 12, 10), QDate(2026, 12, 31), {}, {}, {}, TimeTypeChoice::All}, false, 4},
        {"earlier dates", {QDate(2026, 12, 1), QDate(2026, 12, 31), {}, {}, {}, TimeTypeChoice::All}, false, 5},
        {"one day", {QDate(2026, 12, 17), QDate(2026, 12, 17), {}, {}, {}, TimeTypeChoice::All}, false, 1},
        {"one employee",
         {QDate(2026, 12, 1), QDate(2026, 12, 31), TimeFilterChoice::SingleEmployee, bob, {}, TimeTypeChoice::All},
         false,
         2},
        {"one department",
         {QDate(2026, 12, 1), QDate(2026, 12, 31), TimeFilterChoice::SingleDepartment, {}, shop, TimeTypeChoice::All},
         false,
         1},
        {"this location", {QDate(2026, 12, 1), QDate(2026, 12, 31), {}, {}, {}, TimeTypeChoice::All}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config().Set(Loc::HomeLocOnly, c.homeOnly);
        // The list is worked out anew here, so the location setting has to be changed before it.
        Screen().SetFilter(c.filter);
        EXPECT_EQ(Screen().Lines().size(), c.lines);
    }
}

// The window holds three days either side of the range and loads again only when the range leaves it;
// one employee's window holds his records alone.
TEST_F(TimeRecordScreen, LoadedWindowFollowsTheRange) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    AddRecord(bob, Dec(20, 8, 0), Dec(20, 9, 0));
    TTimeScr& screen = Screen();
    // Three days before 1 December, and on the next line three days after the 31st, across the
    // year's end.
    EXPECT_EQ(screen.Window().From(), QDate(2026, 11, 28));
    EXPECT_EQ(screen.Window().To(), QDate(2027, 1, 3));
    screen.SetFilter({QDate(2026, 12, 5), QDate(2026, 12, 30)});
    EXPECT_EQ(screen.Window().From(), QDate(2026, 11, 28));
    // A range still inside the loaded window can load it again as well: moving the start to the
    // 5th kept the window, but with the start on the 15th it begins on the 12th, three days
    // earlier.
    screen.SetFilter({QDate(2026, 12, 15), QDate(2026, 12, 30)});
    EXPECT_EQ(screen.Window().From(), QDate(2026, 12, 12));
    EXPECT_EQ(screen.Window().Records().size(), 1U);
    screen.SetFilter({QDate(2026, 12, 15), QDate(2026, 12, 30), TimeFilterChoice::SingleEmployee, m_ann});
    // Ann has no records, so Bob's has to leave the window, not merely be hidden from the list.
    EXPECT_TRUE(screen.Window().Records().empty());
}

// Refresh brings the changes another workstation made since the last load, and drops its deletions.
TEST_F(TimeRecordScreen, RefreshTakesOtherWorkstationsChanges) {
    const QString gone = AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    TTimeScr& screen = Screen();
    ASSERT_EQ(screen.Lines().size(), 1U);
    // Moves the clock past the moment of loading, so the changes that follow are later than what
    // the screen has seen.
    At(Dec(16, 8, 1));
    AddRecord(m_ann, Dec(17, 8, 0), Dec(17, 12, 0));
    // Writes to the table directly, past the screen, as another workstation would. The record must
    // be located first, since DeleteLogged takes no argument and acts on the current one.
    m_data->Times().LocateForEdit(Value(gone));
    m_data->Times().DeleteLogged();
    // Without a refresh the list still shows the deleted record and not the new one.
    EXPECT_EQ(screen.Lines().size(), 1U);
    screen.RefreshList();
    ASSERT_EQ(screen.Lines().size(), 1U);
    // The count is 1 before and after the refresh, so the in time is what shows that one record
    // was exchanged for the other.
    EXPECT_EQ(screen.Lines()[0].in, Dec(17, 8, 0));
}

// The screen does not open for a user who sees no employee; with SHOWOWNTIMES it shows only his own.
TEST_F(TimeRecordScreen, OpeningFollowsTheUsersView) {
    const QString bob = AddEmployee(QStringLiteral("BOB"));
    AddRecord(m_ann, Dec(16, 8, 0), Dec(16, 12, 0));
    AddRecord(bob, Dec(16, 8, 0), Dec(16, 12, 0));
    m_rights = QStringList{QStringLiteral("ShowOwnTimes")};
    {
        // Built directly and not through Screen(), which expects opening to succeed. The braces
        // pass no right check, and the Add at the end goes ahead without one.
        TTimeScr screen(Context(), {});
        EXPECT_FALSE(screen.Open({}));
        EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kNoTimeRecordAccess)});
    }
    // With an employee behind the user the same right now opens the screen, limited to his
    // records.
    m_currentUser = bob;
    TTimeScr screen(Context(), {});
    ASSERT_TRUE(screen.Open({QDate(2026, 12, 1), QDate(2026, 12, 31)}));
    EXPECT_TRUE(screen.IsFilterLocked());
    // The filter names no employee, yet the list must stay on Bob's record: a locked filter cannot
    // be widened this way.
    screen.SetFilter({QDate(2026, 12, 1), QDate(2026, 12, 31)});
    ASSERT_EQ(screen.Lines().size(), 1U);
    EXPECT_EQ(screen.Lines()[0].employee, bob);
    ASSERT_TRUE(screen.Add());
    // The new record is his from the start, with no call to SetEmployee.
    EXPECT_EQ(screen.Image().Text(Times::Emp), bob);
}

}  // namespace
}  // namespace horvik::test
