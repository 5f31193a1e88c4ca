/*
 * Checks the eval and functions commands: what a formula prints, how its errors read, and which
 * right it needs to see a record. The fixture adds records that refer to each other by the links
 * the add command prints, so the order of adding matters. The commands sent through Ctl get the
 * same fixed time, which makes a formula such as TODAY predictable. The log test belongs here
 * because the entry for a time record opens with the same text that its [Info] field gives.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// horvikctl eval and functions on a database with an employee, a job with an estimate and a time record,
// under British regional settings.
class CtlFormula : public ::testing::Test {
protected:
    // The region is set before the first command, and it shows in the dates: 15/12/2026, day
    // first. The employee, job and phase come first because the estimate and the time record store
    // their links.
    void SetUp() override {
        m_ctl.SetVariable(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
        m_ctl.Init();
        m_ann = Added({QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann Archer")});
        m_job = Added({QStringLiteral("Acct"), QStringLiteral("ID=J1"), QStringLiteral("Description=Job one")});
        m_phase = Added({QStringLiteral("Acct"), QStringLiteral("ID=P1"), QStringLiteral("AcctType=Phase")});
        (void)Added({QStringLiteral("Est"), QStringLiteral("Job=") + m_job, QStringLiteral("Phase=") + m_phase,
                     QStringLiteral("Hours=2.5")});
        // From 08:00 to 16:30 is 8.5 hours, the value the [Hours] row expects.
        m_time = Added({QStringLiteral("Times"), QStringLiteral("Emp=") + m_ann, QStringLiteral("Job=") + m_job,
                        QStringLiteral("In Date=2026-12-15 08:00:00"), QStringLiteral("Out Date=2026-12-15 16:30:00")});
    }
    // Each prepend goes to the front, so the pairs are put on backwards: the result reads --now
    // TIME --data FOLDER and then the command. The list is taken by value, so the caller's stays
    // as it was.
    CtlResult Ctl(QStringList args) {
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        args.prepend(QStringLiteral("2026-12-19 13:30:05"));
        args.prepend(QStringLiteral("--now"));
        return m_ctl.Admin(args);
    }
    // Returns the new record's link, which add prints on a line of its own. As it returns a value
    // it can use EXPECT but not ASSERT, so after a failure the caller goes on with whatever was
    // printed.
    QString Added(QStringList args) {
        args.prepend(QStringLiteral("add"));
        const CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }

    CtlRunner m_ctl;
    QString m_ann, m_job, m_phase, m_time;
};

// A value goes to the output with exit code 0, a formula error or a missing record gives 1, and a
// wrong option set gives 2.
TEST_F(CtlFormula, EvalPrintsOneLineOrTheError) {
    const QString onTime = QStringLiteral("--table Times --link ") + m_time;
    // An empty err means that the error text is not checked, not that there is none.
    struct Row {
        QString args;
        int exit;
        QString out;
        QString err;
    };
    // With --kind the type and a tab come before the value. Positions count from 1 and may lie one
    // past the end: "1_2" fails at 2, "(1" at 3 and the six characters of "[Name]" at 7. The
    // estimate's 2.5 hours print as 2:30. A table needs either an ID or a link, and a link needs a
    // table.
    const std::vector<Row> rows = {
        {QStringLiteral("[Per.Name] ") + onTime, 0, QStringLiteral("Ann Archer\n"), {}},
        {QStringLiteral("[Hours] --kind ") + onTime, 0, QStringLiteral("Number\t8.5\n"), {}},
        {QStringLiteral("[Info] ") + onTime, 0, QStringLiteral("ANN 15/12/2026 08:00:00\n"), {}},
        {QStringLiteral("[Name] --table Per --id ANN"), 0, QStringLiteral("Ann Archer\n"), {}},
        {QStringLiteral("[Name] --table Per --id ann"), 0, QStringLiteral("Ann Archer\n"), {}},
        // A password's hash is as secret as the password.
        {QStringLiteral("[Password] --table Per --id ADMIN"), 0, QStringLiteral("********\n"), {}},
        {QStringLiteral("PHASEESTSTR(\"%1\",\"%2\")").arg(m_job, m_phase), 0, QStringLiteral("2:30\n"), {}},
        {QStringLiteral("-5+2"), 0, QStringLiteral("-3\n"), {}},
        {QStringLiteral("LEN(\"abc\") --kind"), 0, QStringLiteral("Integer\t3\n"), {}},
        {QStringLiteral("TODAY --kind"), 0, QStringLiteral("DateTime\t2026-12-19 13:30:05\n"), {}},
        {QStringLiteral("1=1"), 0, QStringLiteral("True\n"), {}},
        {QStringLiteral("[CURLOC.ID]"), 0, QStringLiteral("0\n"), {}},
        {QStringLiteral("1_2"), 1, {}, QStringLiteral("Error 6131 at position 2: operator expected: \"_\"\n")},
        {QStringLiteral("(1"), 1, {}, QStringLiteral("Error 6133 at position 3: close parenthasies expected: \"(1\"\n")},
        {QStringLiteral("[Name]"), 1, {}, QStringLiteral("Error 6136 at position 7: identifier is unknown: \"Name\"\n")},
        {QStringLiteral("[Name] --table Per --id NOBODY"), 1, {}, QStringLiteral("No such record in Per.\n")},
        {QStringLiteral("1 --table Times"), 2, {}, {}},
        {QStringLiteral("1 --table Times --id A --link B"), 2, {}, {}},
        {QStringLiteral("1 --link B"), 2, {}, {}},
        {QStringLiteral("1 --table Nope --id A"), 2, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.toStdString());
        QStringList args{QStringLiteral("eval")};
        // The first " --" parts the formula from its options. "[Hours] --kind --table Times" gives
        // "[Hours]" and three words; "-5+2" has no such mark and goes whole. The formula may hold
        // blanks, but an option's value may not.
        const qsizetype options = row.args.indexOf(QStringLiteral(" --"));
        args << (options < 0 ? row.args : row.args.left(options));
        if (options >= 0) args << row.args.mid(options + 1).split(QLatin1Char(' '));
        const CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, row.exit) << r.err.toStdString();
        EXPECT_EQ(r.out, row.out);
        if (!row.err.isEmpty()) {
            // Only the end is compared, so other text may come before the message.
            EXPECT_TRUE(r.err.endsWith(row.err)) << r.err.toStdString();
        }
    }
}

// Run, unlike Ctl, logs nobody in.
TEST_F(CtlFormula, EvalReadsARecordOnlyWithTheTablesViewRight) {
    const QStringList args = {QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("eval"),
                              QStringLiteral("[Name]"), QStringLiteral("--table"), QStringLiteral("Per"),
                              QStringLiteral("--id"), QStringLiteral("ANN")};
    const CtlResult loggedOut = m_ctl.Run(args);
    EXPECT_EQ(loggedOut.exitCode, 1);
    EXPECT_TRUE(loggedOut.out.isEmpty()) << loggedOut.out.toStdString();
    // A formula that touches no record needs no login.
    const CtlResult plain = m_ctl.Run({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("eval"),
                                       QStringLiteral("2*3")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, QStringLiteral("6\n"));
}

// The log entry is readable by itself: it opens with the record's info text and then gives a
// field's name and its value on separate lines, with links written out as ID and name.
TEST_F(CtlFormula, TheLogShowsTheTimeRecordsInfoTextAndItsEmployee) {
    const CtlResult r = Ctl({QStringLiteral("dump"), QStringLiteral("Log"), QStringLiteral("--where"),
                             QStringLiteral("FileID=TIMES"), QStringLiteral("--fields"), QStringLiteral("Data")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> rows = ParseCsv(r.out);
    // The header and one entry, as SetUp adds a single time record. The entry's line breaks lie
    // inside one CSV field and do not make rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1][0].startsWith(QStringLiteral("ANN 15/12/2026 08:00:00\r\n"))) << rows[1][0].toStdString();
    EXPECT_TRUE(rows[1][0].contains(QStringLiteral("Emp\r\nANN - Ann Archer\r\n")));
    EXPECT_TRUE(rows[1][0].contains(QStringLiteral("Job\r\nJ1 - Job one\r\n")));
}

TEST_F(CtlFormula, FunctionsListsTheRegistryAsCsv) {
    const CtlResult r = Ctl({QStringLiteral("functions")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> rows = ParseCsv(r.out);
    // The header and 55 functions.
    ASSERT_EQ(rows.size(), 56);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Name"), QStringLiteral("Min"), QStringLiteral("Max"),
                                    QStringLiteral("Signature"), QStringLiteral("Description")}));
    // In the three functions checked here the signature has one letter more than the largest
    // argument count.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("ABS"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("NN"),
                                    QStringLiteral("Absolute value of number")}));
    EXPECT_TRUE(rows.contains(QStringList{QStringLiteral("JobPhaseHrs"), QStringLiteral("2"), QStringLiteral("2"),
                                          QStringLiteral("NSS"), QStringLiteral("Hours worked for job and phase")}));
    EXPECT_TRUE(rows.contains(QStringList{QStringLiteral("TIME"), QStringLiteral("0"), QStringLiteral("1"),
                                          QStringLiteral("TD"), QStringLiteral("Time portion of DateTime variable")}));
    // Starts at 2 because row 0 is the header and row 1 has no function before it. Strictly less
    // also rules out two names that differ only in case, and ignoring case lets JobPhaseHrs stand
    // among the capitals.
    for (qsizetype k = 2; k < rows.size(); ++k) {
        EXPECT_LT(rows[k - 1][0].compare(rows[k][0], Qt::CaseInsensitive), 0) << rows[k][0].toStdString();
    }
}

}  // namespace
}  // namespace horvik::test
