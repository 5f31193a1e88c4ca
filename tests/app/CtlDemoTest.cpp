/*
 * Builds the demo data with the demo command and checks its record counts, that the same clock
 * gives the same time records, and that its employees can log in. The guard tests cover what
 * happens when a database already holds data: outside the sample folder the build is refused and
 * nothing changes, while inside it the old contents go into a backup before they are replaced.
 * Counts are read from the CSV table that the command prints, and other contents through dump or
 * by unpacking the backup.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <map>

namespace horvik::test {
namespace {

// Every build whose time records are counted or compared gets this clock, so the result does not
// depend on the day the tests run.
const QString kNow = QStringLiteral("2026-12-19 13:30:05");

// Turns the printed table into a map, so a row with Per and 5 becomes counts["Per"] = 5. The
// function returns a value and cannot use ASSERT; it therefore records the failure and returns
// early on empty output, because front() may not be called on an empty list.
std::map<QString, int> Counts(const CtlResult& r) {
    std::map<QString, int> counts;
    const QList<QStringList> rows = ParseCsv(r.out);
    EXPECT_FALSE(rows.isEmpty());
    if (rows.isEmpty()) return counts;
    EXPECT_EQ(rows.front(), (QStringList{QStringLiteral("Table"), QStringLiteral("Records")}));
    for (qsizetype i = 1; i < rows.size(); ++i) counts[rows[i].value(0)] = rows[i].value(1).toInt();
    return counts;
}

TEST(CtlDemo, DemoBuildsTheDataSetInTheSampleFolderAndCountsTheTables) {
    CtlRunner ctl;
    const CtlResult r = ctl.Admin({QStringLiteral("--demo"), QStringLiteral("--now"), kNow, QStringLiteral("demo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(ctl.Home().File(QStringLiteral("Sample/horvik.db"))));
    // The maps are compared as a whole, so a table that is missing or additional fails the test as
    // well as a wrong number. That is why tables with 0 records are listed too.
    const std::map<QString, int> expected = {
        {QStringLiteral("Log"), 0},  {QStringLiteral("Per"), 5},  {QStringLiteral("Times"), 210},
        {QStringLiteral("In"), 2},   {QStringLiteral("User"), 0}, {QStringLiteral("Mail"), 8},
        {QStringLiteral("Sent"), 0}, {QStringLiteral("Est"), 4},  {QStringLiteral("Acct"), 8},
        {QStringLiteral("Dept"), 2}, {QStringLiteral("Loc"), 3},  {QStringLiteral("SP"), 4},
        {QStringLiteral("ID"), 1},
    };
    EXPECT_EQ(Counts(r), expected);
}

TEST(CtlDemo, TheSameClockBuildsTheSameTimeRecordsInAnyFolder) {
    CtlRunner ctl;
    // Only the named columns have to agree between the two folders.
    const QStringList dumpTimes = {QStringLiteral("dump"), QStringLiteral("Times"), QStringLiteral("--fields"),
                                   QStringLiteral("Link,Emp,In Date,Out Date,Job,Phase,Production,Notes")};
    QStringList dumps;
    // Neither folder has been through Init, so this also shows that demo creates the database it
    // fills.
    for (const QString& folder : {ctl.DataFolder(), ctl.Home().File(QStringLiteral("other"))}) {
        const CtlResult built =
            ctl.Admin({QStringLiteral("--data"), folder, QStringLiteral("--now"), kNow, QStringLiteral("demo")});
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
        EXPECT_EQ(Counts(built).at(QStringLiteral("Times")), 210);
        const CtlResult dump = ctl.Admin(QStringList{QStringLiteral("--data"), folder} + dumpTimes);
        ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        // The 210 time records and the header row.
        EXPECT_EQ(ParseCsv(dump.out).size(), 211);
        dumps << dump.out;
    }
    // The dumps are compared as text, so the order of the records must agree as well as their
    // contents.
    EXPECT_EQ(dumps[0], dumps[1]);
}

// Outside the sample folder the demo data replaces nothing that somebody entered; in the sample folder
// what was there goes into a backup first.
class CtlDemoGuard : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), m_ctl.Home().File(QStringLiteral("settings")));
    }
    // The place is either --demo or --data with a folder, which lets both guard tests share this
    // helper and the fixed clock.
    CtlResult AsAdmin(const QStringList& place, const QStringList& args) {
        return m_ctl.Admin(place + QStringList{QStringLiteral("--now"), kNow} + args);
    }
    [[nodiscard]] QStringList Archives() const {
        return QDir(m_ctl.Home().File(QStringLiteral("Backup"))).entryList({QStringLiteral("*.zip")}, QDir::Files);
    }
    CtlRunner m_ctl;
};

TEST_F(CtlDemoGuard, ADatabaseWithDataOutsideTheSampleFolderIsRefused) {
    const QStringList data = {QStringLiteral("--data"), m_ctl.DataFolder()};
    m_ctl.Init();
    ASSERT_EQ(AsAdmin(data, {QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"),
                             QStringLiteral("Name=Ann")})
                  .exitCode,
              0);
    const CtlResult refused = AsAdmin(data, {QStringLiteral("demo")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("You are not using the demo database. Close Horvik and launch using the demo shortcut\n"
                       "The database in ") +
        m_ctl.DataFolder()))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
    const QList<QStringList> per = ParseCsv(
        AsAdmin(data, {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("ID")})
            .out);
    // ADMIN and the employee added above are all there is, so the refused build neither removed
    // Ann nor added any demo employee.
    EXPECT_EQ(per, (QList<QStringList>{{QStringLiteral("ID")}, {QStringLiteral("ADMIN")}, {QStringLiteral("ANN")}}));
    // The refusal comes before any backup is made, as there is nothing to protect when nothing is
    // replaced.
    EXPECT_TRUE(Archives().isEmpty());
}

TEST_F(CtlDemoGuard, TheSampleFolderIsBackedUpBeforeItIsBuiltAgain) {
    const QStringList sample = {QStringLiteral("--demo")};
    ASSERT_EQ(AsAdmin(sample, {QStringLiteral("demo")}).exitCode, 0);
    // Somebody's own record in the sample data, which the next build replaces.
    ASSERT_EQ(AsAdmin(sample, {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=MINE")}).exitCode, 0);
    // Clears any archives made so far, so the one counted below can only come from the second
    // build.
    for (const QString& name : Archives()) QFile::remove(m_ctl.Home().File(QStringLiteral("Backup/")) + name);

    const CtlResult again = AsAdmin(sample, {QStringLiteral("demo")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // Back to the two demo departments: MINE is no longer in the database and has to be found in
    // the backup.
    EXPECT_EQ(Counts(again).at(QStringLiteral("Dept")), 2);
    const QStringList archives = Archives();
    ASSERT_EQ(archives.size(), 1);
    TempDir out;
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-q"), m_ctl.Home().File(QStringLiteral("Backup/")) + archives[0], QStringLiteral("-d"),
                 out.Path()});
    // This is also false when unzip could not be started, so a system without the program fails
    // here and does not go on to an empty folder. The same holds for sqlite3 below.
    ASSERT_TRUE(unzip.waitForFinished(60'000));
    ASSERT_EQ(unzip.exitCode(), 0);
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {out.File(QStringLiteral("Dept.hvt")), QStringLiteral("SELECT ID FROM Dept ORDER BY ID")});
    ASSERT_TRUE(sqlite.waitForFinished(60'000));
    // MINE next to the two demo departments proves that the archive was written before the
    // rebuild. Made afterwards, it would hold only Legal and Sales.
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), QStringLiteral("Legal\nMINE\nSales\n"));
}

TEST(CtlDemo, DemoEmployeesLogInWithTheirIdsAsPasswords) {
    CtlRunner ctl;
    ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), ctl.Home().File(QStringLiteral("settings")));
    const QStringList data = {QStringLiteral("--data"), ctl.DataFolder()};
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("demo")}).exitCode, 0);
    const CtlResult ids = ctl.Admin(data + QStringList{QStringLiteral("dump"), QStringLiteral("Per"),
                                                       QStringLiteral("--fields"), QStringLiteral("ID")});
    const QList<QStringList> rows = ParseCsv(ids.out);
    // A header row and the five employees of the demo data; the loop below starts at 1 to pass
    // over the header.
    ASSERT_EQ(rows.size(), 6) << ids.err.toStdString();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString id = rows[i].value(0);
        // The administrator's password is the initial administrator password, which is its ID as well.
        ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), id.toLower());
        const CtlResult in = ctl.Run(data + QStringList{QStringLiteral("--user"), id, QStringLiteral("rights")});
        EXPECT_EQ(in.exitCode, 0) << id.toStdString() << ": " << in.err.toStdString();
        // The counter-check: for ADMIN the password admin must be accepted and ADMINX refused.
        // Without it, a login that accepted any password would pass.
        ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), id + QStringLiteral("X"));
        EXPECT_EQ(ctl.Run(data + QStringList{QStringLiteral("--user"), id, QStringLiteral("rights")}).exitCode, 1)
            << id.toStdString();
    }
}

TEST(CtlDemo, DemoTakesNoArguments) {
    CtlRunner ctl;
    // Started with Run and no user named, so the surplus argument is reported as a usage error
    // with exit code 2 rather than as a failed login, which gives 1.
    const CtlResult r =
        ctl.Run({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("demo"), QStringLiteral("x")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("demo takes no arguments"))) << r.err.toStdString();
}

}  // namespace
}  // namespace horvik::test
