#include "access/AccessFixture.h"
#include "reports/library/ReportLibrary.h"
#include "store/MemTable.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// The system reports TIME DETAIL (link 1A, granted to every built-in profile) and PAYSUM (link 1,
// granted to managers only), beside the user-defined reports of the database.
class ReportLibraryDb : public AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        m_reso.Define(m_data->User().Def(), QStringLiteral("Link"));
        AddSystem(QStringLiteral("00000000001A"), QStringLiteral("TIME DETAIL"));
        AddSystem(QStringLiteral("000000000001"), QStringLiteral("PAYSUM"));
    }
    void AddSystem(const QString& link, const QString& description, const QString& id = QString()) {
        Record r = m_reso.NewImage();
        r.Set(User::Link, Value(link));
        r.Set(User::ID, Value(id));
        r.Set(User::Description, Value(description));
        r.Set(User::Data, Value(QStringLiteral("DATA Times")));
        m_reso.Append(r);
    }
    void AddUser(int spid, const QString& description, const QString& id = QString()) {
        Record r = m_data->User().NewImage();
        r.Set(User::SPID, Value(spid));
        r.Set(User::ID, Value(id));
        r.Set(User::Description, Value(description));
        r.Set(User::UserDefined, Value(true));
        r.Set(User::Data, Value(QStringLiteral("DATA Per")));
        m_data->User().InsertImage(r);
    }
    QStringList Panel() {
        QStringList out;
        for (const ReportEntry& e : PanelReports(m_reso, *m_data, *m_user)) out << e.description;
        return out;
    }
    MemTable m_reso{QStringLiteral("ResoMem")};
};

TEST_F(ReportLibraryDb, PanelAndRunByKeyFollowTheRights) {
    AddUser(0, QStringLiteral("Unnumbered"));
    AddUser(7, QStringLiteral("Seventh"));
    m_user->LogIn(AddEmployee(QStringLiteral("DORA")));
    // DEFAULT grants the time detail but neither PAYSUM nor user report 7; an unnumbered one shows to all.
    EXPECT_EQ(Panel(), (QStringList{QStringLiteral("TIME DETAIL"), QStringLiteral("Unnumbered")}));
    struct Case {
        const char* key;
        bool fromUser;
        bool runs;
    } cases[] = {
        {"time detail", false, true}, {"PAYSUM", false, false}, {"Seventh", true, false},
        {"Unnumbered", true, false},  {"Unnumbered", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindReportByKey(m_reso, *m_data, *m_user, QLatin1String(c.key), c.fromUser).has_value(), c.runs)
            << c.key;
    }
    const std::optional<ReportEntry> mine = MyTimeReport(m_reso, *m_data, *m_user);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->userDefined);
}

// Print while browsing runs the report whose ID is the table name: a user-defined one before a system
// one, and a user-defined one that may not run is no reason to take the system one instead.
TEST_F(ReportLibraryDb, ATableReportIsLookedUpAmongTheUserReportsFirst) {
    m_reso.EmptyTable();
    AddSystem(QStringLiteral("00000000001A"), QStringLiteral("Employee sheet"), QStringLiteral("Per"));
    AddSystem(QStringLiteral("00000000001B"), QStringLiteral("Job sheet"), QStringLiteral("Acct"));
    AddUser(7, QStringLiteral("My employee sheet"), QStringLiteral("PER"));
    const QString dora = AddEmployee(QStringLiteral("DORA"));
    const QString wendy = AddEmployee(QStringLiteral("WENDY"), QString(), QStringLiteral("ADMIN"));
    struct Case {
        bool admin;
        const char* table;
        const char* runs;  // the Description, or empty for nothing
    } cases[] = {
        {false, "per", ""},   // user report 7 is not hers
        {false, "Acct", ""},  // nor is the system report's link
        {true, "Per", "My employee sheet"},
        {true, "ACCT", "Job sheet"},
        {true, "Dept", ""},
    };
    for (const Case& c : cases) {
        m_user->LogIn(c.admin ? wendy : dora);
        const std::optional<ReportEntry> found = TableReport(m_reso, *m_data, *m_user, QLatin1String(c.table));
        EXPECT_EQ(found ? found->description : QString(), QLatin1String(c.runs)) << c.admin << " " << c.table;
    }
}

TEST_F(ReportLibraryDb, MyTimeRunsNoUserTimeDetailWithoutNumber) {
    AddUser(0, QStringLiteral("Time Detail"));
    m_user->LogIn(AddEmployee(QStringLiteral("DORA")));
    // The user-defined one is chosen, and without a number it does not run; nor does the system one.
    EXPECT_FALSE(MyTimeReport(m_reso, *m_data, *m_user));
}

TEST_F(ReportLibraryDb, ASaveThatWouldLeaveTheReportUnnumberedIsRefused) {
    for (int n = 1; n <= 50; ++n) AddUser(n, QStringLiteral("Report %1").arg(n));
    m_user->LogIn(AddEmployee(QStringLiteral("WENDY"), QString(), QStringLiteral("ADMIN")));
    const SaveOutcome refused = SaveUserReport(*m_data, *m_user, QStringLiteral("One more"), QStringLiteral("DATA Per"),
                                               QStringLiteral("G"));
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal, QString::fromLatin1(kNoFreeReportNumber));
    EXPECT_EQ(m_data->User().RecordCount(), 50);

    // Replacing the script of a numbered report is no new number.
    const SaveOutcome replaced = SaveUserReport(*m_data, *m_user, QStringLiteral("report 7"), QStringLiteral("DATA Acct"),
                                                QString());
    ASSERT_TRUE(replaced.saved);
    EXPECT_EQ(replaced.saved->spid, 7);
    EXPECT_EQ(replaced.saved->script, QStringLiteral("DATA Acct"));
}

}  // namespace
}  // namespace horvik::test
