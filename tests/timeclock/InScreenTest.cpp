/*
 * Drives the screen for a single clocked-in row the way a user would: Add or Edit opens it,
 * SetEmployee and SetField fill it in, and Post writes the row, which the tests then read back
 * from the table. The last test opens the same screen from the list of clocked-in employees.
 * Rights reach it in two ways: a query passed in decides whether it opens, and the fixture's
 * m_rights can limit what may be typed.
 */
#include "timeclock/ClockedInList.h"
#include "timeclock/InScreen.h"
#include "timeclock/TimeRecordScreen.h"

#include <gtest/gtest.h>

#include "PunchFixture.h"

namespace horvik::test {
namespace {

// The clocked-in rows screen on the punch fixture: Ann clocked in since 08:00 with four hours booked
// this week, Bob and Cid not clocked in.
class ClockedInScreen : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"));
        m_bob = AddEmployee(QStringLiteral("BOB"));
        m_cid = AddEmployee(QStringLiteral("CID"));
        AddRow(m_ann, Dec(16, 8, 0));
        // These 4 hours, a day earlier in the same week, are what WeekTime must show once a row is
        // posted for Bob.
        AddTime(m_bob, HoursType::Regular, Dec(15, 8, 0), Dec(15, 12, 0));
        // The 40 seconds are there to be dropped: a new row has to start at 9:30 sharp.
        At(Dec(16, 9, 30, 40));
    }

    // Answers each question with `granted` and notes in m_checked which right was asked for. The
    // query keeps `this`, so it must not outlive the test.
    RightsQuery Granting(bool granted) {
        return [this, granted](const QString& right) {
            m_checked << right;
            return granted;
        };
    }

    QString m_ann;
    QString m_bob;
    QString m_cid;
    QStringList m_checked;
};

TEST_F(ClockedInScreen, NewRowClocksInAnEmployeeWhoMayClockIn) {
    TInScr screen(Context(), Granting(true));
    ASSERT_TRUE(screen.Add());
    EXPECT_EQ(m_checked, QStringList{QStringLiteral("FAIn")});
    EXPECT_EQ(screen.Image().Date(In::InDate), Dec(16, 9, 30));
    EXPECT_EQ(screen.Image().Int(In::Location), 0);
    std::vector<QString> offered;
    for (const Record& e : screen.EmployeeChoices()) offered.push_back(e.Text(Per::ID));
    // Ann is missing from the choices because she is clocked in, and naming her directly is
    // refused as well.
    EXPECT_EQ(offered, (std::vector<QString>{QStringLiteral("BOB"), QStringLiteral("CID")}));
    EXPECT_FALSE(screen.SetEmployee(m_ann));
    // A Post without an employee reports one error and leaves the entry open, so the same entry
    // can be completed and posted below.
    EXPECT_FALSE(screen.Post());
    EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kEmpRequired)});

    ASSERT_TRUE(screen.SetEmployee(m_bob));
    ASSERT_TRUE(screen.Post());
    const std::optional<Record> row = RowOf(m_bob);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Int(In::WeekTime), 4 * 3600);
    EXPECT_EQ(row->Date(In::RealIn), Dec(16, 9, 30));
}

TEST_F(ClockedInScreen, ExistingRowKeepsItsEmployeeOrTakesOneWhoMayClockIn) {
    const QString link = RowOf(m_ann)->Text(In::Link);
    TInScr screen(Context(), Granting(true));
    ASSERT_TRUE(screen.Edit(link));
    // Ann is clocked in by this very row, so her own name has to be accepted. Cid is clocked in by
    // another row while the screen is open, and the check must notice that.
    EXPECT_TRUE(screen.SetEmployee(m_ann));
    AddRow(m_cid, Dec(16, 9, 0));
    EXPECT_FALSE(screen.SetEmployee(m_cid));
    ASSERT_TRUE(screen.SetEmployee(m_bob));
    ASSERT_TRUE(screen.SetField(In::InDate, Value(Dec(16, 7, 45))));
    ASSERT_TRUE(screen.Post());
    // The row changes hands and is not copied: Ann's is gone, and the week's hours are counted
    // anew for Bob.
    EXPECT_FALSE(RowOf(m_ann).has_value());
    ASSERT_TRUE(RowOf(m_bob).has_value());
    EXPECT_EQ(RowOf(m_bob)->Date(In::InDate), Dec(16, 7, 45));
    EXPECT_EQ(RowOf(m_bob)->Int(In::WeekTime), 4 * 3600);
}

TEST_F(ClockedInScreen, NotesOnlyRightLeavesTheNotesTypeable) {
    // This right takes away instead of giving: the query grants everything, and still the fields
    // other than the notes are locked.
    m_rights << QStringLiteral("ClockedInEditNotesOnly");
    TInScr screen(Context(), Granting(true));
    ASSERT_TRUE(screen.Edit(RowOf(m_ann)->Text(In::Link)));
    for (int field : {In::Emp, In::InDate, In::Job, In::InHT, In::Dept}) {
        EXPECT_FALSE(screen.IsTypeable(field)) << field;
        // SetField has to refuse by itself, and not rely on its caller to ask IsTypeable first.
        EXPECT_FALSE(screen.SetField(field, Value(QString()))) << field;
    }
    ASSERT_TRUE(screen.SetField(In::Notes, Value(QStringLiteral("left early"))));
    ASSERT_TRUE(screen.Post());
    EXPECT_EQ(RowOf(m_ann)->Text(In::Notes), QStringLiteral("left early"));
    EXPECT_EQ(RowOf(m_ann)->Date(In::InDate), Dec(16, 8, 0));
}

// The list's Insert and Post open the screen once their right is granted, Post on the selected row.
TEST_F(ClockedInScreen, ListInsertAndPostOpenTheScreen) {
    ClockedInSources sources;
    sources.inRows = [this](const std::function<void(const Record&)>& visit) {
        for (const Record& r : Rows()) visit(r);
    };
    sources.employee = Context().Ports().employee;
    sources.account = Context().Ports().account;
    sources.department = Context().Ports().department;
    sources.hasDepartments = [] { return false; };
    ClockedInList list(*m_data, Config(), sources);
    const ClockedInViewer viewer{false, {}, {}, {}, [](const QString&) { return true; }};
    list.Fill(viewer, Dec(16, 9, 30));
    ASSERT_EQ(list.LineCount(), 1);
    // PostFromList opens the selected line, so the list has to be filled and a line selected
    // before it.
    list.Select(0);

    struct Case {
        const char* name;
        bool granted;
        bool insertOpens;
        bool postOpens;
    };
    const Case cases[] = {
        {"refused", false, false, false},
        {"granted", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen gets an empty query, so whether it opens depends on the one passed along with
        // the list.
        TInScr screen(Context(), {});
        EXPECT_EQ(InsertFromList(list, screen, Granting(c.granted)), c.insertOpens);
        EXPECT_EQ(screen.IsNew(), c.insertOpens);
        // Closes the new row, so that a screen found open further down is the work of
        // PostFromList. In the refused case this also runs on a screen that was not opened.
        screen.Cancel();
        EXPECT_EQ(PostFromList(list, screen, Granting(c.granted)), c.postOpens);
        EXPECT_EQ(screen.IsEditing() && !screen.IsNew(), c.postOpens);
        if (c.postOpens) {
            EXPECT_EQ(screen.Image().Text(In::Emp), m_ann);
        }
    }
}

}  // namespace
}  // namespace horvik::test
