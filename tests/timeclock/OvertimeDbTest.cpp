/*
 * Runs the overtime calculation on stored time records and clocked-in rows and checks the rows it
 * leaves in a work table in memory. Tests write employees, times and settings first and then call
 * Calc, which runs the calculation and turns each resulting row into a line of text with type, in,
 * out and seconds. Several runs in one test share a work table and a progress display, so a later
 * run has to replace what the earlier one left.
 */
#include "timeclock/Overtime.h"

#include "store/MemTable.h"
#include "timeclock/CopySources.h"
#include "timeclock/TimeclockFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace horvik::test {
namespace {

// CalcOvertime on the program's tables: what is loaded, the clocked-in rows and the start of week.
class CalcOvertimeTest : public TimeclockFixture {
protected:
    [[nodiscard]] const std::vector<FieldDef>& TimesFields() const { return m_data->Times().Def().Fields(); }

    // The employee and department lookups are copied at each call, so a change made to an employee
    // between two calls counts in the second. Lines come in the order of the EDT index, which in
    // these tests puts Ann's rows before Bob's and each one's rows by time.
    QStringList Calc(const OvertimeRequest& request) {
        OvertimeSources sources{CopyLookup(m_caches->PerMem()), CopyLookup(m_caches->DeptMem()),
                                [](Record& times, const Record& employee) {
                                    // Taking the rate straight from the employee lets a test see
                                    // that this step was run for a row, and with the right
                                    // employee.
                                    times.Set(Times::PayRate, employee.Get(Per::HourlyRate));
                                }};
        CalcOvertime(*m_data, *m_location, sources, request, m_work, m_progress);
        QStringList got;
        m_work.ForEach(QStringLiteral("EDT"), [&](const Record& r) {
            got << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.Int(Times::TimeHT))
                       .arg(r.Date(Times::InDate).ToLocal().toString(QStringLiteral("dd hh:mm")))
                       .arg(r.Date(Times::OutDate).ToLocal().toString(QStringLiteral("dd hh:mm")))
                       .arg(m_work.DerivedValue(QStringLiteral("Seconds"), r)->ToNumber());
            // Returning true goes on to the next row; false would end the walk early.
            return true;
        });
        return got;
    }

    // The row has no out time. With ShowInTime on, the run uses the present time for it.
    void AddInRow(const QString& emp, HoursType type, DateTime in) {
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, emp);
        r.Set(In::InHT, static_cast<int>(type));
        r.Set(In::InDate, in);
        r.Set(In::RealIn, in);
        m_data->In().InsertImage(r);
    }

    // Start and end are both the 14th, yet the run also brings in a record of the 15th and leaves
    // out one of the 1st: more is loaded than the day asked for.
    OvertimeRequest Week() const {
        OvertimeRequest r;
        r.start = Dec(14, 0, 0);
        r.end = Dec(14, 0, 0);
        return r;
    }

    // Keeps the last caption and position, so a test can tell how far the run reported and that it
    // closed the display.
    struct CountingProgress final : Progress {
        void Show(const QString& c, const QString&, int) override { caption = c; }
        void Step(int position, const QString&) override { last = position; }
        void End() override { ended = true; }
        QString caption;
        int last = 0;
        bool ended = false;
    } m_progress;
    MemTable m_work{QStringLiteral("Work")};
};

// The 20 seconds at the end of Ann's afternoon are dropped: 12:30 to 17:00 is 4.5 hours, 16200
// seconds.
TEST_F(CalcOvertimeTest, LoadsTheWindowLeavesOutBreaksAndFiltersTheEmployee) {
    Config().Set(Loc::ShowInTime, false);
    const QString ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann"));
    const QString bob = AddEmployee(QStringLiteral("2"), QStringLiteral("Bob"));
    AddTime(ann, HoursType::Regular, Dec(14, 8, 0), Dec(14, 12, 0));
    AddTime(ann, HoursType::Lunch, Dec(14, 12, 0), Dec(14, 12, 30));
    AddTime(ann, HoursType::Regular, Dec(14, 12, 30), Dec(14, 17, 0, 20));
    AddTime(ann, HoursType::Regular, Dec(1, 8, 0), Dec(1, 9, 0));
    AddTime(bob, HoursType::Regular, Dec(15, 8, 0), Dec(15, 9, 0));

    OvertimeRequest request = Week();
    EXPECT_EQ(Calc(request), (QStringList{"0 14 08:00 14 12:00 14400", "0 14 12:30 14 17:00 16200",
                                          "0 15 08:00 15 09:00 3600"}));
    EXPECT_EQ(m_progress.caption, QStringLiteral("Calculating Overtime"));
    // Four records lie in the window, but the lunch is left out and not counted as a step.
    EXPECT_EQ(m_progress.last, 3);
    EXPECT_TRUE(m_progress.ended);

    // With all types kept the lunch comes back as type 3. Bob's row from the run before must be
    // gone, although the work table is the same.
    request.keepAllTypes = true;
    request.employee = ann;
    EXPECT_EQ(Calc(request), (QStringList{"0 14 08:00 14 12:00 14400", "3 14 12:00 14 12:30 1800",
                                          "0 14 12:30 14 17:00 16200"}));
}

TEST_F(CalcOvertimeTest, ClockedInRowsRunUntilNowWhenShown) {
    Config().Set(Loc::ShowInTime, true);
    const QString ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann"));
    const QString bob = AddEmployee(QStringLiteral("2"), QStringLiteral("Bob"));
    Record annRecord;
    m_data->Per().FindImage(Per::Link, ann, annRecord);
    annRecord.Set(Per::HourlyRate, Money::FromDouble(12.5));
    (void)m_data->Per().UpdateImage(annRecord);
    // Counted until 10:15, this row makes 2.25 hours, 8100 seconds; the 20 seconds of the clock
    // are dropped.
    AddInRow(ann, HoursType::Regular, Dec(16, 8, 0));
    // Bob is on a break when the run takes place. Even with keepAllTypes his row is left out until
    // RecordBreaks is set for him further down.
    AddInRow(bob, HoursType::Break, Dec(16, 10, 0));
    OvertimeRequest request;
    request.start = Dec(16, 0, 0);
    request.end = Dec(16, 0, 0);
    request.keepAllTypes = true;
    // The clock stands at 10:15:20 on the 16th.
    EXPECT_EQ(Calc(request), (QStringList{"0 16 08:00 16 10:15 8100"}));
    m_work.ForEach(QString(), [&](const Record& r) {
        EXPECT_EQ(r.Text(Times::OutWS), QStringLiteral("WS1"));
        EXPECT_EQ(r.MoneyValue(Times::PayRate), Money::FromDouble(12.5));
        return true;
    });

    Record bobRecord;
    m_data->Per().FindImage(Per::Link, bob, bobRecord);
    bobRecord.Set(Per::RecordBreaks, true);
    (void)m_data->Per().UpdateImage(bobRecord);
    EXPECT_EQ(Calc(request).size(), 2);
    // Ann and Bob have no stored time records here, so without the clocked-in rows nothing is left
    // to show.
    Config().Set(Loc::ShowInTime, false);
    EXPECT_TRUE(Calc(request).isEmpty());
}

TEST_F(CalcOvertimeTest, StartOfWeekAboveSaturdayIsSundayAndStoredBack) {
    Config().Set(Loc::ShowInTime, false);
    // The 9 goes into the table as well as into the fixture's own location record, because the run
    // has to put both right, and both are checked at the end.
    Record loc = Config();
    loc.Set(Loc::SOW, 9);
    // The stored row has to be located for editing before UpdateImage can write to it.
    m_data->Loc().LocateForEdit(m_data->Loc().KeyOf(loc));
    ASSERT_TRUE(m_data->Loc().UpdateImage(loc));
    Config() = loc;
    const QString ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann"));
    Record annRecord;
    m_data->Per().FindImage(Per::Link, ann, annRecord);
    // 8 hours lie above the 6 of each day and below the 12 of both. Taken as one week, part of the
    // time would become overtime; two rows of type 0 show that the week changes between them.
    annRecord.Set(Per::OvertimeTH, 8.0);
    (void)m_data->Per().UpdateImage(annRecord);
    // Saturday the 12th and Sunday the 13th lie in different Sunday weeks.
    AddTime(ann, HoursType::Regular, Dec(12, 8, 0), Dec(12, 14, 0));
    AddTime(ann, HoursType::Regular, Dec(13, 8, 0), Dec(13, 14, 0));
    OvertimeRequest request;
    request.start = Dec(12, 0, 0);
    request.end = Dec(13, 0, 0);
    EXPECT_EQ(Calc(request), (QStringList{"0 12 08:00 12 14:00 21600", "0 13 08:00 13 14:00 21600"}));
    EXPECT_EQ(Config().Int(Loc::SOW), 0);
    Record stored;
    m_data->Loc().FindImage(Loc::ID, Config().Get(Loc::ID), stored);
    EXPECT_EQ(stored.Int(Loc::SOW), 0);
}

// Rows read straight into the run's own work table, and converted into a work table of other fields,
// make the same result; a work table run again (its indexes walked between the runs) holds the same.
TEST_F(CalcOvertimeTest, AnyWorkTableGetsTheSameResultRunAfterRun) {
    Config().Set(Loc::ShowInTime, true);
    Config().Set(Loc::SplitDays, true);
    const QString ann = AddEmployee(QStringLiteral("1"), QStringLiteral("Ann"));
    const QString bob = AddEmployee(QStringLiteral("2"), QStringLiteral("Bob"));
    Record annRecord;
    m_data->Per().FindImage(Per::Link, ann, annRecord);
    // Low enough for overtime to occur: each of Ann's days has 8.5 hours against 7, and the four
    // together 34 against 20.
    annRecord.Set(Per::DailyOTTH, 7.0);
    annRecord.Set(Per::OvertimeTH, 20.0);
    (void)m_data->Per().UpdateImage(annRecord);
    for (int day = 13; day <= 16; ++day) AddTime(ann, HoursType::Regular, Dec(day, 8, 0), Dec(day, 16, 30));
    AddTime(ann, HoursType::Lunch, Dec(14, 12, 0), Dec(14, 12, 30));
    // With SplitDays on, this night becomes two records, one up to midnight and one from midnight
    // to 7:00.
    AddTime(bob, HoursType::Regular, Dec(14, 22, 0), Dec(15, 7, 0));
    AddInRow(bob, HoursType::Regular, Dec(16, 8, 0));

    // Extra comes first, so the time fields stand one place later than in the time table. A run
    // that copied them by position would put values into the wrong fields.
    TableDef otherFields(QStringLiteral("Other"));
    otherFields.DefineText(QStringLiteral("Extra"), 10);
    for (const FieldDef& f : m_data->Times().Def().Fields()) otherFields.AddField(f);
    for (const IndexDef& ix : m_data->Times().Def().Indexes()) {
        // byName walks the EDT index of this table too, so the indexes need the same names as in
        // the time table.
        otherFields.DefineIndex(ix.name, ix.fields.join(QLatin1Char(',')), ix.options);
    }
    MemTable other(QStringLiteral("Other"));
    other.Define(otherFields, QStringLiteral("Link"));

    // Compares by field name, which leaves out Extra and makes tables with a different field order
    // comparable.
    auto byName = [this](const MemTable& work) {
        QStringList rows;
        work.ForEach(QStringLiteral("EDT"), [&](const Record& r) {
            QStringList values;
            for (const FieldDef& f : TimesFields()) values << r.ByName(f.name).ToString();
            rows << values.join(QLatin1Char('|'));
            return true;
        });
        return rows;
    };
    for (const bool allTypes : {false, true}) {
        SCOPED_TRACE(allTypes);
        OvertimeRequest request = Week();
        request.start = Dec(13, 0, 0);
        request.end = Dec(16, 0, 0);
        request.keepAllTypes = allTypes;
        (void)Calc(request);
        const QStringList first = byName(m_work);
        // Of the ten rows two are Bob's night, one is his clocked-in row, and seven are Ann's four
        // days with their overtime. Keeping all types adds the lunch of the 14th.
        EXPECT_EQ(first.size(), allTypes ? 11 : 10);
        int walked = 0;
        // The count is above zero from the first row on, so the walk goes through to the end.
        m_work.ForEach(QStringLiteral("Date"), [&](const Record&) { return ++walked > 0; });
        EXPECT_EQ(walked, first.size());
        (void)Calc(request);
        // The same list again means that no row of the first run stayed behind and none was added
        // twice.
        EXPECT_EQ(byName(m_work), first);

        // Calc is tied to m_work, so the sources are put together here once more for a run into
        // the other table.
        OvertimeSources sources{CopyLookup(m_caches->PerMem()), CopyLookup(m_caches->DeptMem()),
                                [](Record& times, const Record& employee) {
                                    times.Set(Times::PayRate, employee.Get(Per::HourlyRate));
                                }};
        CalcOvertime(*m_data, *m_location, sources, request, other, m_progress);
        EXPECT_EQ(byName(other), first);
    }
}

}  // namespace
}  // namespace horvik::test
