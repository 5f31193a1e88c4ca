/*
 * Checks the builder of the demo data by running it on a database in a test folder and reading the
 * tables back. The fixture hands DemoData a set of hooks that write down their calls, so a test
 * can compare the order of the steps as well as the stored records. The expected records refer to
 * one another by link number, which is why the tables of expected values must be changed together.
 * Further tests cover the paths around a build: the backup before it, the refusal while another
 * copy is open, the question before a rebuild, the refresh of old sample data and the rule for
 * where demo data is allowed.
 */
#include "access/Passwords.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "maintenance/DemoData.h"
#include "maintenance/DemoStoreFixture.h"
#include "maintenance/NewDatabase.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <map>
#include <optional>

namespace horvik::test {
namespace {

// Links of location 0. The builder numbers the records of a table from 1, so L(3) is the third
// record of whichever table the field refers to.
QString L(int n) { return Link::Make(0, static_cast<std::uint32_t>(n)); }
DateTime At(int hour, int minute) { return DateTime::FromTime(QTime(hour, minute)); }
// Lets clock times be compared as plain numbers: 8:30 is 510 and 9:30 is 570.
int MinuteOfDay(DateTime t) { return t.Hour() * 60 + t.Minute(); }
// Times are held as fractions of a day, so a difference such as 0.125 gives 0.125 * 1440 = 180
// minutes. Rounding instead of cutting off keeps a result like 179.9999 from becoming 179.
int MinutesBetween(DateTime a, DateTime b) {
    return static_cast<int>(std::llround((b.LinearDays() - a.LinearDays()) * 24.0 * 60.0));
}

class DemoDataTest : public DemoStoreFixture {
protected:
    // The folder name matters: a folder called Sample counts as the demo database. The derived
    // test with parameters opens its own folder instead.
    void SetUp() override { Open(QStringLiteral("Sample")); }

    // The pay rates follow the employee's own here, so that the tests see which records got them.
    DemoHooks Hooks() {
        // The hooks capture the fixture, so they may be used only while the test object lives.
        // Tests that need another behaviour take this set and replace a single hook before making
        // their DemoData.
        DemoHooks h;
        h.passwords.initialAdminPassword = QStringLiteral("START");
        h.setPayRates = [this](Record& times, const Record& employee) {
            // Only the first call is written down, while the switches still have their values for
            // the filling. The vector stays filled afterwards, so a second build in the same test
            // adds no further "rates" entry.
            if (m_switchesDuringBuild.empty()) {
                m_calls << QStringLiteral("rates");
                m_switchesDuringBuild = {m_db->auditStamping, m_db->copySync, m_db->changeLog};
            }
            times.Set(Times::PayRate, employee.Get(Per::HourlyRate));
            times.Set(Times::OTRate, employee.Get(Per::OTRate));
        };
        h.setReportPeriod = [this](DateTime sdate, DateTime edate) { m_period = {sdate, edate}; };
        h.applyConfiguration = [this] {
            m_calls << QStringLiteral("apply");
            m_location->Apply();
        };
        h.logIn = [this](const QString& link) { m_calls << QStringLiteral("login ") + link; };
        h.closeAllScreens = [this] { m_calls << QStringLiteral("close screens"); };
        return h;
    }

    // Makes a new DemoData with new hooks on each call, while the recorded calls stay in the
    // fixture and add up over several builds.
    DemoData Demo() { return DemoData(*m_data, *m_location, *m_caches, m_interaction, m_progress, Hooks()); }
    DemoBuild Build() { return Demo().BuildDemoData(); }

    // Reads the whole table in the order of its key, or of its first field when the table has no
    // key. Tests that go through the result by index depend on this order.
    std::vector<Record> All(Tdb& table) {
        return table.Select(Query().OrderBy(table.KeyPosition() >= 0 ? table.KeyPosition() : 0));
    }
    Record ByLink(Tdb& table, int n) {
        std::optional<Record> r = table.First(Query().Equals(table.LinkPosition(), L(n)));
        // An ASSERT cannot be used in a function that returns a value. A missing record is
        // therefore reported here, and the blank image lets the caller go on without reading an
        // empty optional.
        EXPECT_TRUE(r.has_value()) << table.TableName().toStdString() << " " << n;
        return r.value_or(table.NewImage());
    }

    // Leaves something in every table the build replaces, so that the counts prove the emptying.
    void FillWithOlderData() {
        // A location has to be chosen before records are inserted; this also leaves location 0 in
        // the Loc table.
        m_location->Choose();
        for (Tdb* table : {&m_data->Per(), &m_data->Dept(), &m_data->Acct(), &m_data->Mail(), &m_data->Sent(),
                           &m_data->User(), &m_data->Sp()}) {
            Record r = table->NewImage();
            r.Set(QStringLiteral("ID"), QStringLiteral("OLD"));
            table->InsertImage(r);
        }
        // Time records have no ID to mark, so this one is recognisable by employee 9, who is not
        // among the five of the demo set.
        Record t = m_data->Times().NewImage();
        t.Set(Times::Emp, QStringLiteral("000000000009"));
        t.Set(Times::InDate, DateTime::FromParts(2026, 11, 1, 8, 0));
        m_data->Times().InsertImage(t);
        // The log is filled only as a side effect of the steps above. It must hold something here,
        // or the count of 0 after a build would prove nothing. A failure leaves this helper, not
        // the calling test.
        ASSERT_GT(Count(m_data->Log()), 0);
    }

    // Names of the hooks in the order they were called; an empty list shows that a refused build
    // did not get as far as its first recorded hook.
    QStringList m_calls;
    // Holds auditStamping, copySync and changeLog, in this order, as they stood at the first pay
    // rate call.
    std::vector<bool> m_switchesDuringBuild;
    std::pair<DateTime, DateTime> m_period;
};

// The location is set to 5 beforehand so that the 0 afterwards must come from the build. The 210
// time records are 14 days * 5 employees * 3 records, and the 8 messages are one welcome and one
// request for each of the four sample employees. Log, Sent and User must end up empty although
// FillWithOlderData put rows in them.
TEST_F(DemoDataTest, ABuildReplacesEveryTableWithTheDemoSet) {
    FillWithOlderData();
    m_db->Context().location = 5;
    ASSERT_EQ(Build(), DemoBuild::Built);

    const std::pair<Tdb*, std::int64_t> expected[] = {
        {&m_data->Loc(), 3}, {&m_data->Per(), 5},  {&m_data->Dept(), 2}, {&m_data->Acct(), 8},
        {&m_data->Est(), 4}, {&m_data->Mail(), 8}, {&m_data->Sp(), 4},   {&m_data->Times(), 210},
        {&m_data->In(), 2},  {&m_data->Log(), 0},  {&m_data->Sent(), 0}, {&m_data->User(), 0},
    };
    for (const auto& [table, count] : expected) EXPECT_EQ(Count(*table), count) << table->TableName().toStdString();

    EXPECT_EQ(m_db->Context().location, 0);
    EXPECT_EQ(m_location->Configuration().Int(Loc::ID), 0);
    EXPECT_TRUE(m_location->Configuration().Bool(Loc::Current));
    EXPECT_EQ(m_calls.last(), QStringLiteral("login 000000000001"));
    // The copies were loaded after the build, the clocked-in rows included.
    EXPECT_EQ(m_caches->PerMem().RecordCount(), 5);
    EXPECT_EQ(m_caches->AcctMem().RecordCount(), 8);
    EXPECT_EQ(m_caches->InMem().RecordCount(), 2);
    EXPECT_EQ(m_caches->LocMem().RecordCount(), 3);
}

// Older records are put in first, so links that simply went on from the existing ones would fail.
// Other expectations depend on this numbering: job links are 1 to 4 and phase links 5 to 8 only
// while the accounts are created in their fixed order.
TEST_F(DemoDataTest, RecordsTakeTheLinksFromOneInTheOrderOfTheSet) {
    FillWithOlderData();
    ASSERT_EQ(Build(), DemoBuild::Built);
    for (Tdb* table : {&m_data->Per(), &m_data->Dept(), &m_data->Acct(), &m_data->Est(), &m_data->Mail(), &m_data->Sp(),
                       &m_data->Times()}) {
        const std::vector<Record> records = All(*table);
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Text(table->LinkPosition()), L(static_cast<int>(i + 1)))
                << table->TableName().toStdString();
        }
    }
    // The built-in profiles with their rights: the command needs a right only ADMIN and MANAGER hold.
    const std::pair<const char*, bool> profiles[] = {
        {"ADMIN", true}, {"MANAGER", true}, {"DEFAULT", false}, {"LOGGEDOUT", false}};
    for (int n = 1; n <= 4; ++n) {
        const Record profile = ByLink(m_data->Sp(), n);
        EXPECT_EQ(profile.Text(SP::ID), QString::fromLatin1(profiles[n - 1].first));
        EXPECT_EQ(profile.ByName(QStringLiteral("CMCREATEDEMODATA")).ToBool(), profiles[n - 1].second) << n;
    }
    // The counters were rebuilt from the tables afterwards.
    const Record ids = m_data->Id().First(Query()).value();
    EXPECT_EQ(ids.ByName(QStringLiteral("NextIDTimes")).ToInteger(), 211);
    EXPECT_EQ(ids.ByName(QStringLiteral("NextIDPer")).ToInteger(), 6);
}

// The managers are the employees with links 1, 2 and 3, so this table depends on the order in
// which the employees are created.
TEST_F(DemoDataTest, LocationsAreTheThreeOfTheCompany) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    struct Expected {
        int id;
        bool current;
        const char *name, *addr, *city, *state, *adp, *paychex;
        int manager;
    };
    const Expected rows[] = {
        {0, true, "Central Office", "222 Office Road", "New York", "NY", "NY", "000", 1},
        {1, false, "11th Street Store", "555 Industrial Rd.", "Houston", "TX", "TX", "111", 2},
        {2, false, "71st Street Store", "123 Silicon Dr.", "San Jose", "CA", "CA", "222", 3},
    };
    const std::vector<Record> locs = m_data->Loc().Select(Query().OrderBy(Loc::ID));
    ASSERT_EQ(locs.size(), 3u);
    for (std::size_t i = 0; i < locs.size(); ++i) {
        const Record& r = locs[i];
        const Expected& e = rows[i];
        EXPECT_EQ(r.Int(Loc::ID), e.id);
        EXPECT_EQ(r.Bool(Loc::Current), e.current);
        EXPECT_EQ(r.Text(Loc::Name), QString::fromLatin1(e.name));
        EXPECT_EQ(r.Text(Loc::Addr), QString::fromLatin1(e.addr));
        EXPECT_EQ(r.Text(Loc::City), QString::fromLatin1(e.city));
        EXPECT_EQ(r.Text(Loc::State), QString::fromLatin1(e.state));
        EXPECT_EQ(r.Text(Loc::ADPCode), QString::fromLatin1(e.adp));
        EXPECT_EQ(r.Text(Loc::PayChexClientID), QString::fromLatin1(e.paychex));
        EXPECT_EQ(r.Text(Loc::Manager), L(e.manager));
        // The field number is turned back into its name in the message, since the loop would
        // otherwise not tell which of the four switches was off.
        for (int field : {Loc::BoClkInJob, Loc::BoClkInPhase, Loc::BoClkOutProd, Loc::WizardDone}) {
            EXPECT_TRUE(r.Bool(field)) << r.Def().Field(field).name.toStdString();
        }
        const QString password = r.Text(Loc::Password);
        // Unlike the passwords of the employees, which are stored as hashes, the password of a
        // location can be turned back into text. The prefix marks the scrambled form, and the
        // result has to be something other than empty.
        EXPECT_TRUE(password.startsWith(QStringLiteral("||ENCR||"))) << password.toStdString();
        EXPECT_FALSE(UnscramblePassword(password, QString::fromLatin1(kDefaultScrambleKey)).isEmpty());
        // Built from the new-location defaults.
        EXPECT_EQ(r.Text(Loc::BackupPath), QStringLiteral("/bak/"));
        EXPECT_EQ(r.Int(Loc::LunchDed), 45);
        EXPECT_TRUE(r.Bool(Loc::BoLoginPwd));
    }
}

TEST_F(DemoDataTest, EmployeesAreTheAdministratorAndFourSampleEmployees) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    // The first seven numbers point to other tables or are choice values. In the second row, sec 1
    // is the ADMIN profile, dept 1 is Legal, job 2 is Rogers and phase 6 is Development, while
    // home is a location ID and not a link. The payroll text is expected in three fields at once.
    struct Expected {
        int sec, dept, job, phase, sex, marital, home;
        double rate;
        const char *cell, *payroll;
        int teleId;
    };
    // Sex: 1 Male, 2 Female; Marital: 1 Married, 2 Single.
    const Expected rows[] = {
        {1, 1, 1, 5, 0, 0, 0, 10.56, "(918)555-1234", "001", 1001},
        {1, 1, 2, 6, 1, 2, 1, 15.00, "(918)555-1111", "002", 1002},
        {3, 2, 3, 7, 2, 1, 2, 12.50, "(918)555-2222", "003", 1003},
        {3, 2, 4, 7, 2, 1, 0, 20.25, "(918)555-3333", "004", 1004},
        {3, 2, 1, 5, 1, 1, 0, 25.25, "(918)555-4444", "005", 1005},
    };
    QStringList ids;
    for (int n = 1; n <= 5; ++n) {
        const Record r = ByLink(m_data->Per(), n);
        const Expected& e = rows[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(r.Text(Per::Sec), L(e.sec));
        EXPECT_EQ(r.Text(Per::Dept), L(e.dept));
        EXPECT_EQ(r.Text(Per::DefaultJob), L(e.job));
        EXPECT_EQ(r.Text(Per::DefaultPhase), L(e.phase));
        EXPECT_EQ(r.Int(Per::Sex), e.sex);
        EXPECT_EQ(r.Int(Per::Marital), e.marital);
        EXPECT_EQ(r.Int(Per::HomeLocation), e.home);
        EXPECT_EQ(r.MoneyValue(Per::HourlyRate), Money::FromDouble(e.rate));
        EXPECT_EQ(r.Text(Per::CellularPhone), QString::fromLatin1(e.cell));
        for (int field : {Per::ADPID, Per::PayChexID, Per::SharpID})
            EXPECT_EQ(r.Text(field), QString::fromLatin1(e.payroll));
        EXPECT_EQ(r.Int(Per::TeleID), e.teleId);

        EXPECT_TRUE(r.Bool(Per::Active));
        // The PIN is picked by the build, so only its range can be checked: four digits without a
        // leading zero.
        EXPECT_GE(r.Int(Per::TelePIN), 1000);
        EXPECT_LE(r.Int(Per::TelePIN), 9999);
        EXPECT_EQ(r.Float(Per::OvertimeTH), 40.0);
        EXPECT_EQ(r.Float(Per::DoubleTimeTH), 60.0);
        EXPECT_EQ(r.Float(Per::HoursToWork), 8.0);
        EXPECT_EQ(r.Int(Per::PayPeriod), 2);  // Bi Weekly
        EXPECT_EQ(r.MoneyValue(Per::OTRate), Money::FromDouble(1.5));
        EXPECT_EQ(r.MoneyValue(Per::DTRate), Money::FromDouble(2.0));
        EXPECT_TRUE(r.Bool(Per::MultiplyOT));
        EXPECT_TRUE(r.Bool(Per::MultiplyDT));
        EXPECT_TRUE(r.Bool(Per::RecordBreaks));
        EXPECT_EQ(r.Date(Per::ClockInBy), At(9, 0));
        EXPECT_EQ(r.Date(Per::ClockOutBy), At(18, 0));
        EXPECT_EQ(r.Float(Per::VacInterval), 40.0);
        // 1.6 and 0.8 have no exact binary form, so these comparisons allow a tiny rounding
        // difference. Whole values such as 40.0 are exact and are compared directly.
        EXPECT_DOUBLE_EQ(r.Float(Per::VactoAccrue), 1.6);
        EXPECT_EQ(r.Float(Per::SickInterval), 40.0);
        EXPECT_DOUBLE_EQ(r.Float(Per::SicktoAccrue), 0.8);

        const QString id = r.Text(Per::ID);
        EXPECT_EQ(id, id.toUpper());
        EXPECT_FALSE(r.Text(Per::Name).isEmpty());
        ids << id;
        // Passwords are the IDs, the administrator's the initial administrator password, never stored as typed.
        const QString stored = r.Text(Per::Password);
        const QString key = QString::fromLatin1(kDefaultScrambleKey);
        EXPECT_TRUE(IsPasswordHash(stored));
        // The lower-case spelling has to match although the password was set in capitals, so case
        // does not count. The next check swaps the two rules: the administrator must not get in
        // with the ID, nor an employee with START.
        EXPECT_TRUE(PasswordMatches(stored, n == 1 ? QStringLiteral("start") : id.toLower(), key));
        EXPECT_FALSE(PasswordMatches(stored, n == 1 ? id : QStringLiteral("START"), key));
    }
    // removeDuplicates returns how many entries it took out, so 0 means that the five IDs differ.
    EXPECT_EQ(ids.removeDuplicates(), 0);
    const Record admin = ByLink(m_data->Per(), 1);
    EXPECT_EQ(admin.Text(Per::ID), QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.Text(Per::Name), QStringLiteral("Administrator"));
}

// Jobs and phases share the Acct table, so a link to the wrong kind would still find a record.
// Only the account type tells them apart: 0 for a job, 1 for a phase. The test reads the links
// from the stored employees and so holds for changed defaults too, as long as they name existing
// records.
TEST_F(DemoDataTest, EveryEmployeeReferenceNamesARecordOfTheRightTable) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    for (const Record& e : All(m_data->Per())) {
        SCOPED_TRACE(e.Text(Per::ID).toStdString());
        EXPECT_TRUE(m_data->Sp().First(Query().Equals(SP::Link, e.Text(Per::Sec))).has_value());
        EXPECT_TRUE(m_data->Dept().First(Query().Equals(Dept::Link, e.Text(Per::Dept))).has_value());
        const std::optional<Record> job = m_data->Acct().First(Query().Equals(Acct::Link, e.Text(Per::DefaultJob)));
        const std::optional<Record> phase = m_data->Acct().First(Query().Equals(Acct::Link, e.Text(Per::DefaultPhase)));
        // Both must be present before they are read below; a missing one ends the test instead of
        // reading an empty optional.
        ASSERT_TRUE(job && phase);
        EXPECT_EQ(job->Int(Acct::AcctType), 0);
        EXPECT_EQ(phase->Int(Acct::AcctType), 1);
    }
}

TEST_F(DemoDataTest, DepartmentsAccountsAndEstimatesAreTheFixedSet) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    for (const auto& [n, id, manager] : {std::tuple{1, "Legal", 1}, std::tuple{2, "Sales", 3}}) {
        const Record d = ByLink(m_data->Dept(), n);
        EXPECT_EQ(d.Text(Dept::ID), QString::fromLatin1(id));
        EXPECT_EQ(d.Text(Dept::Manager), L(manager));
        EXPECT_EQ(d.Int(Dept::SD1StartDay), 7);  // Saturday
        EXPECT_EQ(d.Date(Dept::SD1StartTime), At(15, 0));
        EXPECT_EQ(d.Date(Dept::SD1EndTime), At(19, 0));
        EXPECT_EQ(d.MoneyValue(Dept::SD1Rate), Money::FromDouble(10.0));
        EXPECT_EQ(d.Int(Dept::SD2StartDay), 0);  // Any Day
        // The second period runs from 20:00 to 4:00 and so past midnight: its end is earlier in
        // the day than its start.
        EXPECT_EQ(d.Date(Dept::SD2StartTime), At(20, 0));
        EXPECT_EQ(d.Date(Dept::SD2EndTime), At(4, 0));
        EXPECT_EQ(d.MoneyValue(Dept::SD2Rate), Money::FromDouble(5.0));
    }

    struct Account {
        int type;
        const char *id, *description, *code;
        int teleId;
        double quoted;
        bool nonQuoted, nonproductive;
        int position;
    };
    // The order is the order of the links: rows one to four are the jobs L(1) to L(4), the other
    // four the phases L(5) to L(8). Moving a row changes what the estimates, the employees and the
    // clocked-in rows refer to.
    const Account accounts[] = {
        {0, "Adams", "Adams Job", "111", 111, 8.2, false, false, 0},
        {0, "Rogers", "Rogers Job", "222", 222, 0, true, false, 0},
        {0, "Peters", "Peters Job", "333", 333, 5, true, false, 0},
        {0, "Jones", "Jones Job", "444", 444, 0, true, false, 0},
        {1, "Research", "Research Phase", "555", 555, 0, true, false, 1},
        {1, "Development", "Development Phase", "556", 556, 0, true, false, 5},
        {1, "Admin", "Administration Phase", "557", 557, 0, true, true, 2},
        {1, "Cleanup", "Cleanup Phase", "558", 558, 0, true, true, 3},
    };
    for (int n = 1; n <= 8; ++n) {
        const Record a = ByLink(m_data->Acct(), n);
        const Account& e = accounts[n - 1];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(a.Int(Acct::AcctType), e.type);
        EXPECT_TRUE(a.Bool(Acct::Active));
        EXPECT_EQ(a.Text(Acct::ID), QString::fromLatin1(e.id));
        EXPECT_EQ(a.Text(Acct::Description), QString::fromLatin1(e.description));
        EXPECT_EQ(a.Text(Acct::ADPDescr), QString::fromLatin1(e.code));
        EXPECT_EQ(a.Text(Acct::PaychexJobID), QString::fromLatin1(e.code));
        EXPECT_EQ(a.Int(Acct::TeleID), e.teleId);
        EXPECT_DOUBLE_EQ(a.Float(Acct::HoursQuoted), e.quoted);
        EXPECT_EQ(a.Bool(Acct::NonQuoted), e.nonQuoted);
        EXPECT_EQ(a.Bool(Acct::Nonproductive), e.nonproductive);
        EXPECT_EQ(a.Int(Acct::Position), e.position);
    }

    // Job, phase, hours and position. The hours add up to the quoted hours of the job: 1.0 + 2.2 +
    // 5.0 = 8.2 for Adams, and 5.0 for Peters. Positions start again at 1 for each job.
    const std::tuple<int, int, double, int> estimates[] = {
        {1, 5, 1.0, 1}, {1, 6, 2.2, 2}, {1, 7, 5.0, 3}, {3, 7, 5.0, 1}};
    for (int n = 1; n <= 4; ++n) {
        const Record e = ByLink(m_data->Est(), n);
        const auto& [job, phase, hours, position] = estimates[n - 1];
        EXPECT_EQ(e.Text(Est::Job), L(job));
        EXPECT_EQ(e.Text(Est::Phase), L(phase));
        EXPECT_DOUBLE_EQ(e.Float(Est::Hours), hours);
        EXPECT_EQ(e.Int(Est::Position), position);
        EXPECT_TRUE(e.Bool(Est::Enabled));
    }
}

TEST_F(DemoDataTest, MailWelcomesEachEmployeeAndEachAsksForAnAdvance) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    // The amount is the only part of the text that varies, so it is captured and checked as a
    // range below. The rest, with its line breaks and both question marks, has to match exactly.
    const QRegularExpression advance(
        QStringLiteral("^\r\nDear boss,\r\nSince I'm such a good employee can you advance me \\$(\\d+) \\?\\?$"));
    // Employee 1 is the administrator, who sends the welcomes and receives the requests. The four
    // welcomes come first, so employee 2 has messages 1 and 5, and employee 5 has messages 4 and
    // 8.
    for (int e = 2; e <= 5; ++e) {
        SCOPED_TRACE(e);
        const Record welcome = ByLink(m_data->Mail(), e - 1);
        EXPECT_EQ(welcome.Text(Mail::From), L(1));
        EXPECT_EQ(welcome.Text(Mail::To), L(e));
        EXPECT_EQ(welcome.Int(Mail::Priority), 0);  // Low
        EXPECT_TRUE(welcome.Bool(Mail::Private));
        EXPECT_EQ(welcome.Text(Mail::Subject), QStringLiteral("Welcome to Horvik !!"));
        const QString name = ByLink(m_data->Per(), e).Text(Per::Name);
        EXPECT_EQ(welcome.Text(Mail::Msg),
                  QStringLiteral("\r\n\r\nWelcome to Horvik email ") + name + QStringLiteral(".\r\n"));

        const Record ask = ByLink(m_data->Mail(), e + 3);
        EXPECT_EQ(ask.Text(Mail::From), L(e));
        EXPECT_EQ(ask.Text(Mail::To), L(1));
        EXPECT_EQ(ask.Int(Mail::Priority), 2);  // High
        EXPECT_TRUE(ask.Bool(Mail::Private));
        EXPECT_EQ(ask.Text(Mail::Subject), QStringLiteral("Paycheck advance"));
        const QRegularExpressionMatch m = advance.match(ask.Text(Mail::Msg));
        ASSERT_TRUE(m.hasMatch()) << ask.Text(Mail::Msg).toStdString();
        EXPECT_GE(m.captured(1).toInt(), 200);
        EXPECT_LE(m.captured(1).toInt(), 1199);
    }
}

// The values are picked by the build, so the test checks ranges and how the three records of a day
// fit together: work, lunch, work, without a gap. The outer loop follows the stored order, oldest
// day first and the employees within it. Day -14 is 5 December and day -1 is 18 December, so
// nothing is recorded for today.
TEST_F(DemoDataTest, TimeRecordsAreTwoWeeksOfThreeRecordsADayForEachEmployee) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    const std::vector<Record> times = All(m_data->Times());
    ASSERT_EQ(times.size(), 210u);
    const QDate today(2026, 12, 19);
    std::size_t i = 0;
    for (int back = 14; back >= 1; --back) {
        // Three records belong to one employee and day, so i moves on by 3. Employee 2 on day -14
        // starts at index 3, and employee 1 on day -13 at index 15.
        for (int e = 1; e <= 5; ++e, i += 3) {
            SCOPED_TRACE(testing::Message() << "day -" << back << " employee " << e);
            const Record& first = times[i];
            const Record& lunch = times[i + 1];
            const Record& last = times[i + 2];
            const Record employee = ByLink(m_data->Per(), e);
            for (const Record* r : {&first, &lunch, &last}) {
                // The date holds for all three because the ranges keep a shift within its day. At
                // the latest it starts at 9:59, reaches lunch at 15:58 and the last record at
                // 16:56, and ends at 21:55.
                EXPECT_EQ(r->Date(Times::InDate).Date(), today.addDays(-back));
                EXPECT_EQ(r->Text(Times::Emp), L(e));
                EXPECT_EQ(r->Text(Times::Dept), employee.Text(Per::Dept));
                // The location may change from day to day but not between the records of one
                // shift.
                EXPECT_EQ(r->Int(Times::Location), first.Int(Times::Location));
                EXPECT_EQ(r->Text(Times::OutWS), QStringLiteral("FRONTDESK"));
                EXPECT_EQ(r->Date(Times::RealIn), r->Date(Times::InDate));
                EXPECT_EQ(r->Date(Times::RealOut), r->Date(Times::OutDate));
            }
            EXPECT_LE(first.Int(Times::Location), 2);

            EXPECT_EQ(first.Int(Times::TimeHT), 0);
            const int in = MinuteOfDay(first.Date(Times::InDate));
            EXPECT_GE(in, 7 * 60);
            EXPECT_LE(in, 9 * 60 + 59);
            const int work = MinutesBetween(first.Date(Times::InDate), first.Date(Times::OutDate));
            EXPECT_GE(work, 3 * 60);
            EXPECT_LE(work, 5 * 60 + 59);
            // Links are compared as text here. That gives the order of the numbers because they
            // are padded with zeros to one width, as in 000000000001.
            EXPECT_GE(first.Text(Times::Job), L(1));
            EXPECT_LE(first.Text(Times::Job), L(4));
            EXPECT_GE(first.Text(Times::Phase), L(5));
            EXPECT_LE(first.Text(Times::Phase), L(8));
            EXPECT_EQ(first.MoneyValue(Times::PayRate), employee.MoneyValue(Per::HourlyRate));
            const int production = static_cast<int>(first.Float(Times::Production));
            EXPECT_LE(production, 99);
            const QString notes = first.Text(Times::Notes);
            // Both limits are strict: from 8:30 to 9:30 inclusive neither sentence appears.
            // Comparing with the condition itself also fails when a sentence is there but should
            // not be.
            EXPECT_EQ(notes.startsWith(QStringLiteral("I can't wait to start working!")), in < 8 * 60 + 30);
            EXPECT_EQ(notes.startsWith(QStringLiteral("Sorry I'm late.  My dog ate my car keys.")), in > 9 * 60 + 30);
            // Only the end is checked, since the widgets sentence may follow one of the two
            // punctuality sentences. It needs more than 50 widgets.
            EXPECT_EQ(notes.endsWith(QStringLiteral("\r\nWow, I made ") + QString::number(production) +
                                     QStringLiteral(" widgets this shift!")),
                      production > 50);

            // Hour type 3 marks the lunch record. It keeps the job and phase of the morning but
            // carries no pay, production or notes.
            EXPECT_EQ(lunch.Int(Times::TimeHT), 3);
            EXPECT_EQ(lunch.Date(Times::InDate), first.Date(Times::OutDate));
            const int lunchLength = MinutesBetween(lunch.Date(Times::InDate), lunch.Date(Times::OutDate));
            // Both ends are part of the range, from 29 to 58 minutes.
            EXPECT_GE(lunchLength, 29);
            EXPECT_LE(lunchLength, 58);
            EXPECT_EQ(lunch.Text(Times::Job), first.Text(Times::Job));
            EXPECT_EQ(lunch.Text(Times::Phase), first.Text(Times::Phase));
            for (int field : {Times::PayRate, Times::OTRate, Times::DTRate})
                EXPECT_TRUE(lunch.MoneyValue(field).IsZero());
            EXPECT_EQ(lunch.Float(Times::Production), 0.0);
            EXPECT_TRUE(lunch.Text(Times::Notes).isEmpty());

            EXPECT_EQ(last.Int(Times::TimeHT), 0);
            EXPECT_EQ(last.Date(Times::InDate), lunch.Date(Times::OutDate));
            const int afternoon = MinutesBetween(last.Date(Times::InDate), last.Date(Times::OutDate));
            EXPECT_GE(afternoon, 2 * 60);
            EXPECT_LE(afternoon, 4 * 60 + 59);
            EXPECT_GE(last.Text(Times::Job), L(1));
            EXPECT_LE(last.Text(Times::Job), L(4));
            // The last record draws from phases 5 and 6 only, whereas the first may have any of
            // the four.
            EXPECT_GE(last.Text(Times::Phase), L(5));
            EXPECT_LE(last.Text(Times::Phase), L(6));
            EXPECT_EQ(last.MoneyValue(Times::PayRate), employee.MoneyValue(Per::HourlyRate));
            const int lastProduction = static_cast<int>(last.Float(Times::Production));
            // The afternoon note has its own wording: no "Wow" and no line break in front, and
            // nothing about punctuality. At 50 widgets or fewer it is empty.
            EXPECT_EQ(last.Text(Times::Notes), lastProduction > 50
                                                   ? QStringLiteral("I made ") + QString::number(lastProduction) +
                                                         QStringLiteral(" widgets this shift!")
                                                   : QString());
        }
    }
}

// Tests the text functions alone, without a database, at the exact limits that the picked values
// of a build may not reach. The start is passed as minutes of the day, so 8:29 is 509 and still
// eager, 8:30 is 510 and gives no note, 9:30 is 570 and gives none, and 9:31 is 571 and late.
TEST(DemoNotesTest, PunctualityAndWidgetsNotes) {
    const QString eager = QStringLiteral("I can't wait to start working!");
    const QString late = QStringLiteral("Sorry I'm late.  My dog ate my car keys.");
    const QString widgets51 = QStringLiteral("\r\nWow, I made 51 widgets this shift!");
    struct Case {
        int hour, minute, production;
        QString expected;
    };
    const Case cases[] = {
        {7, 0, 0, eager},
        {8, 29, 10, eager},
        {8, 30, 10, QString()},
        {9, 30, 10, QString()},
        {9, 31, 10, late},
        {9, 59, 0, late},
        {8, 45, 50, QString()},
        {8, 45, 51, widgets51},
        {8, 29, 51, eager + widgets51},
        {9, 31, 99, late + QStringLiteral("\r\nWow, I made 99 widgets this shift!")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstRecordNotes(c.hour * 60 + c.minute, c.production), c.expected)
            << c.hour << ":" << c.minute << " production " << c.production;
    }
    EXPECT_EQ(LastRecordNotes(50), QString());
    EXPECT_EQ(LastRecordNotes(51), QStringLiteral("I made 51 widgets this shift!"));
    EXPECT_EQ(LastRecordNotes(0), QString());
}

// The picked values depend on the clock and not on how often a build has run, so a repeated build
// with the clock standing still gives equal records. One day later the two weeks move along by a
// day, from 5 to 18 December to 6 to 19 December.
TEST_F(DemoDataTest, OneClockGivesOneDataSetAndALaterClockALaterOne) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    const std::vector<Record> times = All(m_data->Times());
    const std::vector<Record> mail = All(m_data->Mail());
    ASSERT_EQ(Build(), DemoBuild::Built);
    EXPECT_TRUE(All(m_data->Times()) == times);
    EXPECT_TRUE(All(m_data->Mail()) == mail);

    m_clock.AdvanceMs(DateTime::kMsPerDay);
    ASSERT_EQ(Build(), DemoBuild::Built);
    const std::vector<Record> later = All(m_data->Times());
    ASSERT_EQ(later.size(), times.size());
    EXPECT_EQ(later.front().Date(Times::InDate).Date(), QDate(2026, 12, 6));
    EXPECT_EQ(later.back().Date(Times::InDate).Date(), QDate(2026, 12, 19));
    EXPECT_FALSE(later == times);
}

TEST_F(DemoDataTest, TwoEmployeesAreClockedInNow) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    const std::vector<Record> rows = All(m_data->In());
    ASSERT_EQ(rows.size(), 2u);
    // Employee, job, phase and department in stored order, employee 4 before employee 2. The
    // departments are those of the employees, but the jobs and phases differ from their defaults:
    // employee 4 has job 4 and phase 7 as defaults and is clocked in on job 2 and phase 6.
    const std::tuple<int, int, int, int> expected[] = {{4, 2, 6, 2}, {2, 3, 5, 1}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [employee, job, phase, dept] = expected[i];
        const Record& r = rows[i];
        EXPECT_EQ(r.Text(In::Emp), L(employee));
        EXPECT_EQ(r.Text(In::Job), L(job));
        EXPECT_EQ(r.Text(In::Phase), L(phase));
        EXPECT_EQ(r.Text(In::Dept), L(dept));
        EXPECT_EQ(r.Date(In::InDate), m_db->CurrentTime());
        EXPECT_EQ(r.Int(In::InHT), 0);
        EXPECT_EQ(r.Int(In::Location), 0);
        // The running totals were taken just before the insert: the week so far, nothing today.
        EXPECT_GT(r.Float(In::WeekTime), 0.0);
        EXPECT_EQ(r.Float(In::DayTime), 0.0);
    }
}

TEST_F(DemoDataTest, SwitchesAreOffWhileTheTablesAreFilledAndOnAfterwards) {
    // Counts the changes that reach the memory copies, by the name of the copy. Comparing the
    // whole map also fails when a copy that should have stayed quiet turns up in it.
    std::map<QString, int> copyChanges;
    const CopySubscription counting(m_caches->Hooks(),
                                    {[&copyChanges](MemTable& copy, const QString&, const Value&) {
                                         ++copyChanges[copy.Name()];
                                     },
                                     {},
                                     {}});
    ASSERT_EQ(Build(), DemoBuild::Built);
    // Only the clocked-in rows reached a copy as they were written; the rest came with the reloads.
    EXPECT_EQ(copyChanges, (std::map<QString, int>{{QStringLiteral("InMem"), 2}}));
    EXPECT_EQ(m_switchesDuringBuild, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(m_db->auditStamping);
    EXPECT_TRUE(m_db->copySync);
    EXPECT_TRUE(m_db->changeLog);
    // The start-up steps follow the filling: configuration applied, then the log-in.
    EXPECT_LT(m_calls.indexOf(QStringLiteral("rates")), m_calls.indexOf(QStringLiteral("apply")));
    EXPECT_LT(m_calls.indexOf(QStringLiteral("apply")), m_calls.indexOf(QStringLiteral("login 000000000001")));
}

// The hook throws while the time records are being written, after earlier stages have filled their
// tables. The error reaches the caller as an exception, unlike a failed backup, which comes back
// as a result. The switches must be on again all the same, or later work would run without stamps,
// copies and change log.
TEST_F(DemoDataTest, AFailedBuildStillRestoresTheSwitchesAndClosesTheProgress) {
    DemoHooks hooks = Hooks();
    hooks.setPayRates = [](Record&, const Record&) { throw HorvikError(QStringLiteral("rates failed")); };
    DemoData demo(*m_data, *m_location, *m_caches, m_interaction, m_progress, hooks);
    EXPECT_THROW((void)demo.BuildDemoData(), HorvikError);
    EXPECT_TRUE(m_db->auditStamping);
    EXPECT_TRUE(m_db->copySync);
    EXPECT_TRUE(m_db->changeLog);
    // Counts the progress windows still open, so 0 means that the window was closed on the way out
    // of the exception too.
    EXPECT_EQ(m_progress.open, 0);
    // The time records and clocked-in rows are one transaction: none of them was kept.
    EXPECT_EQ(Count(m_data->Times()), 0);
    EXPECT_EQ(Count(m_data->In()), 0);
}

TEST_F(DemoDataTest, TheProgressWindowShowsEachStage) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    // The maximum of a stage has to agree with the steps really taken, because the last position
    // must equal it. Adding a record to the demo set therefore also changes a number here.
    const std::tuple<const char*, int> stages[] = {
        {"Location Records", 3}, {"Employee Records", 5}, {"Support Files", 10}, {"Time Records", 210}};
    ASSERT_EQ(m_progress.stages.size(), std::size(stages));
    for (std::size_t i = 0; i < m_progress.stages.size(); ++i) {
        const auto& [text, steps] = stages[i];
        EXPECT_EQ(m_progress.stages[i].caption, QStringLiteral("Creating Sample Data"));
        EXPECT_EQ(m_progress.stages[i].text, QString::fromLatin1(text));
        EXPECT_EQ(m_progress.stages[i].maximum, steps);
        EXPECT_EQ(m_progress.stages[i].lastPosition, steps);
    }
    EXPECT_EQ(m_progress.open, 0);
}

// Both ends are dates without a time. From 19 November to 19 December is 30 days, as November has
// 30, and the period ends with today although the time records end yesterday.
TEST_F(DemoDataTest, TheReportPeriodIsTheLastThirtyDays) {
    ASSERT_EQ(Build(), DemoBuild::Built);
    EXPECT_EQ(m_period.first, DateTime::FromDate(QDate(2026, 11, 19)));
    EXPECT_EQ(m_period.second, DateTime::FromDate(QDate(2026, 12, 19)));
}

// The refusal has to come before the first change. The department, the single location, the chosen
// location 5 and the switches must all be as they were, with no hook called and no progress shown.
TEST_F(DemoDataTest, AnotherOpenCopyStopsTheBuildBeforeAnyChange) {
    m_location->Choose();
    Record dept = m_data->Dept().NewImage();
    dept.Set(Dept::ID, QStringLiteral("Kept"));
    m_data->Dept().InsertImage(dept);
    {
        // A second engine on the same folder plays the other copy. The inner block ends its life,
        // so that the build after the block finds the database free.
        std::unique_ptr<SqliteEngine> other = SqliteEngine::OpenFolder(m_folder);
        (void)other->TableExists(QStringLiteral("Dept"));
        m_db->Context().location = 5;
        EXPECT_EQ(Build(), DemoBuild::OtherCopiesOpen);
    }
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages().front().text,
              QStringLiteral("Must shut down other copies of Horvik before creating demo data."));
    EXPECT_EQ(m_interaction.Messages().front().kind, MessageKind::Error);
    EXPECT_EQ(Count(m_data->Dept()), 1);
    EXPECT_EQ(Count(m_data->Loc()), 1);
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_TRUE(m_progress.stages.empty());
    EXPECT_EQ(m_db->Context().location, 5);
    EXPECT_TRUE(m_db->auditStamping && m_db->copySync && m_db->changeLog);

    // Once the other copy is gone the database is this program's alone.
    EXPECT_EQ(Build(), DemoBuild::Built);
    EXPECT_EQ(Count(m_data->Times()), 210);
}

struct RefreshCase {
    const char* name;
    const char* folder;
    int daysOld;  // of the only time record; -1 for none
    bool rebuilt;
};

// Takes over the hooks and helpers of DemoDataTest but opens the folder named by the case, since
// the refresh depends on the folder as well as on the age.
class SampleRefreshTest : public DemoDataTest, public ::testing::WithParamInterface<RefreshCase> {
protected:
    void SetUp() override { Open(QString::fromLatin1(GetParam().folder)); }
};

// A refresh needs both a sample folder and a last time record more than 21 days old. With today at
// 19 December, a record of 27 November is 22 days old and leads to a rebuild, while one of 28
// November is 21 days old and stays. The log-in shows whether a build ran.
TEST_P(SampleRefreshTest, OldSampleDataIsRebuiltAtStart) {
    const RefreshCase& c = GetParam();
    m_location->Choose();
    if (c.daysOld >= 0) {
        Record t = m_data->Times().NewImage();
        t.Set(Times::Emp, QStringLiteral("000000000009"));
        t.Set(Times::InDate, DateTime::FromParts(2026, 12, 19, 23, 59).AddDays(-c.daysOld));
        m_data->Times().InsertImage(t);
    }
    // Zero or one record, depending on the case; without a rebuild the count must not change.
    const std::int64_t before = Count(m_data->Times());
    const bool sample = IsSampleFolder(m_folder);
    DemoData demo = Demo();
    EXPECT_EQ(RefreshOldSampleData(demo, m_data->Times(), m_db->CurrentTime(), sample), c.rebuilt);
    EXPECT_EQ(Count(m_data->Times()), c.rebuilt ? 210 : before);
    EXPECT_EQ(m_calls.contains(QStringLiteral("login 000000000001")), c.rebuilt);
}

// The first two cases hold the limit between 21 and 22 days. A sample folder without time records
// is left alone, and so is old data in an ordinary folder.
INSTANTIATE_TEST_SUITE_P(Ages, SampleRefreshTest,
                         ::testing::Values(RefreshCase{"TwentyTwoDays", "Sample", 22, true},
                                           RefreshCase{"TwentyOneDays", "Sample", 21, false},
                                           RefreshCase{"TwentyDays", "Sample", 20, false},
                                           RefreshCase{"NoTimeRecords", "Sample", -1, false},
                                           RefreshCase{"OutsideTheSampleFolder", "Data", 22, false}),
                         [](const ::testing::TestParamInfo<RefreshCase>& row) { return std::string(row.param.name); });

// The last argument says whether this is the demo database. With false the user gets a message and
// no question, and the build is not started.
TEST_F(DemoDataTest, RecreateIsRefusedOutsideTheSampleDatabase) {
    m_location->Choose();
    DemoData demo = Demo();
    EXPECT_EQ(RecreateDemoData(demo, m_interaction, false), RecreateDemo::NotDemoDatabase);
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages().front().text,
              QStringLiteral("You are not using the demo database. Close Horvik and launch using the demo shortcut"));
    EXPECT_TRUE(m_interaction.Questions().empty());
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_EQ(Count(m_data->Per()), 0);
}

TEST_F(DemoDataTest, RecreateAsksFirstAndNoKeepsTheData) {
    m_location->Choose();
    DemoData demo = Demo();
    // The answer is queued before the call, because the question is answered from this queue while
    // RecreateDemoData runs.
    m_interaction.QueueAnswer(false);
    EXPECT_EQ(RecreateDemoData(demo, m_interaction, true), RecreateDemo::Declined);
    ASSERT_EQ(m_interaction.Questions().size(), 1u);
    EXPECT_EQ(m_interaction.Questions().front().text,
              QStringLiteral("Warning!  This will replace all data in the demo database.  Continue? "));
    EXPECT_TRUE(m_interaction.Messages().empty());
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_EQ(Count(m_data->Times()), 0);
}

// The screens must be closed before the build replaces the records they show, so that call comes
// first. Only the last message is compared, as the closing text has to be the final one.
TEST_F(DemoDataTest, RecreateClosesTheScreensBuildsAndSaysSo) {
    DemoData demo = Demo();
    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RecreateDemoData(demo, m_interaction, true), RecreateDemo::Built);
    EXPECT_EQ(m_calls.first(), QStringLiteral("close screens"));
    EXPECT_EQ(Count(m_data->Times()), 210);
    ASSERT_FALSE(m_interaction.Messages().empty());
    EXPECT_EQ(m_interaction.Messages().back().text, QStringLiteral("Finished making demo data."));
}

// The user agrees, but the build itself refuses. Its result is passed on, and its message must be
// the only one: the text about finished demo data would be wrong here.
TEST_F(DemoDataTest, RecreateStoppedByAnotherCopyShowsNoClosingMessage) {
    std::unique_ptr<SqliteEngine> other = SqliteEngine::OpenFolder(m_folder);
    DemoData demo = Demo();
    m_interaction.QueueAnswer(true);
    EXPECT_EQ(RecreateDemoData(demo, m_interaction, true), RecreateDemo::OtherCopiesOpen);
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages().front().text,
              QStringLiteral("Must shut down other copies of Horvik before creating demo data."));
}

// The backup hook counts the time records when it is called, which shows that the old data is
// still there at that moment. When it throws, the error becomes a message and the result
// BackupFailed, and the tables, the switches and the list of calls stay untouched.
TEST_F(DemoDataTest, TheOldDataIsBackedUpFirstAndAFailedBackupBuildsNothing) {
    FillWithOlderData();
    const std::int64_t times = Count(m_data->Times());
    const std::int64_t employees = Count(m_data->Per());
    std::int64_t timesSeen = -1;
    DemoHooks hooks = Hooks();
    hooks.backUp = [&](Progress&) {
        timesSeen = Count(m_data->Times());
        throw HorvikError(QStringLiteral("No space left on device"));
    };
    EXPECT_EQ(DemoData(*m_data, *m_location, *m_caches, m_interaction, m_progress, hooks).BuildDemoData(),
              DemoBuild::BackupFailed);
    EXPECT_EQ(timesSeen, times);
    ASSERT_EQ(m_interaction.Messages().size(), 1u);
    EXPECT_EQ(m_interaction.Messages().front().text, QStringLiteral("Backup error: No space left on device"));
    EXPECT_EQ(Count(m_data->Times()), times);
    EXPECT_EQ(Count(m_data->Per()), employees);
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_TRUE(m_db->auditStamping && m_db->copySync && m_db->changeLog);

    // Adding 1000 tells this call apart from the failed one: FillWithOlderData leaves one time
    // record, so the value must now be 1001 and not the 1 from before. The new DemoData is made
    // after the hook has been replaced.
    hooks.backUp = [&](Progress&) { timesSeen = Count(m_data->Times()) + 1000; };
    m_interaction.QueueAnswer(true);
    DemoData demo(*m_data, *m_location, *m_caches, m_interaction, m_progress, hooks);
    EXPECT_EQ(RecreateDemoData(demo, m_interaction, true), RecreateDemo::Built);
    EXPECT_EQ(timesSeen, times + 1000);
    EXPECT_EQ(Count(m_data->Times()), 210);
}

// With nothing entered there is nothing to lose, so the backup hook must not be called at all. The
// first assertion makes sure that a new database really counts as empty.
TEST_F(DemoDataTest, ADatabaseWithNothingEnteredIsBuiltWithoutABackup) {
    ASSERT_TRUE(HoldsNothingEntered(*m_data));
    bool backedUp = false;
    DemoHooks hooks = Hooks();
    hooks.backUp = [&](Progress&) { backedUp = true; };
    EXPECT_EQ(DemoData(*m_data, *m_location, *m_caches, m_interaction, m_progress, hooks).BuildDemoData(),
              DemoBuild::Built);
    EXPECT_FALSE(backedUp);
    EXPECT_EQ(Count(m_data->Times()), 210);
}

struct AllowedCase {
    const char* name;
    const char* folder;
    // May be null for a database that is left as it was created; the test checks this before the
    // call, since calling an empty function throws.
    std::function<void(DataModule&)> fill;
    bool allowed;
};
// GoogleTest finds this function by the type of its argument and prints the name of the case.
// Without it a failure would show the bytes of the struct.
void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.name; }

// Inserts records that are blank except for the ID. A text ID becomes X0, X1 and so on, a numeric
// one 1, 2 and so on, and a table without an ID field is left at its defaults.
void Add(Tdb& table, int count) {
    for (int i = 0; i < count; ++i) {
        Record r = table.NewImage();
        // Distinct IDs, text or number as the table keeps them; location 0 exists already.
        const int id = table.Def().FieldIndex(QStringLiteral("ID"));
        if (id >= 0 && table.Def().Fields()[static_cast<std::size_t>(id)].kind == FieldKind::Text) {
            r.Set(id, QStringLiteral("X%1").arg(i));
        } else if (id >= 0) {
            r.Set(id, i + 1);
        }
        table.InsertImage(r);
    }
}
// Turns an accessor of DataModule and a count into a function to be run later, because the cases
// are made before a database exists. Both values are captured by copy, as the parameters are gone
// by the time it runs.
std::function<void(DataModule&)> Adds(Tdb& (DataModule::*table)(), int count) {
    return [table, count](DataModule& data) { Add((data.*table)(), count); };
}

class DemoAllowedTest : public DemoStoreFixture, public ::testing::WithParamInterface<AllowedCase> {
protected:
    void SetUp() override { Open(QString::fromLatin1(GetParam().folder)); }
};

// Choosing a location comes first and creates location 0, which still counts as nothing entered.
// That is why one added location is already the second.
TEST_P(DemoAllowedTest, OnlyTheSampleFolderOrADatabaseWithNothingEntered) {
    m_location->Choose();
    if (GetParam().fill) GetParam().fill(*m_data);
    EXPECT_EQ(IsDemoDataAllowed(*m_data), GetParam().allowed);
}

// The cases in the Data folder add to one table at a time, so a table left out of the rule shows
// up by name. One employee is still allowed, as a new database needs its administrator; two are
// not. In a sample folder the contents do not matter, and "my sample" shows that neither capitals
// nor an exact name is required.
INSTANTIATE_TEST_SUITE_P(
    Databases, DemoAllowedTest,
    ::testing::Values(AllowedCase{"NewDatabase", "Data", nullptr, true},
                      AllowedCase{"OnlyTheAdministrator", "Data", Adds(&DataModule::Per, 1), true},
                      AllowedCase{"ASecondEmployee", "Data", Adds(&DataModule::Per, 2), false},
                      AllowedCase{"ATimeRecord", "Data", Adds(&DataModule::Times, 1), false},
                      AllowedCase{"AClockedInRow", "Data", Adds(&DataModule::In, 1), false},
                      AllowedCase{"AJob", "Data", Adds(&DataModule::Acct, 1), false},
                      AllowedCase{"ADepartment", "Data", Adds(&DataModule::Dept, 1), false},
                      AllowedCase{"AMessage", "Data", Adds(&DataModule::Mail, 1), false},
                      AllowedCase{"AReport", "Data", Adds(&DataModule::User, 1), false},
                      AllowedCase{"ASecondLocation", "Data", Adds(&DataModule::Loc, 1), false},
                      AllowedCase{"SampleFolderWithData", "Sample", Adds(&DataModule::Times, 3), true},
                      AllowedCase{"SampleInAnyCase", "my sample", Adds(&DataModule::Per, 4), true}),
    [](const ::testing::TestParamInfo<AllowedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace horvik::test
