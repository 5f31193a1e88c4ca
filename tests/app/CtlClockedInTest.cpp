/*
 * Checks the list of clocked-in employees: its columns, the times worked out for a given moment,
 * the summary and who may see whom. The fixture writes the In records directly with stored totals,
 * and the commands run at 12:30:20 on the same day, so the running times can be worked out by
 * hand. Records refer to each other by the link that add prints, which is why departments,
 * employees and the job are created before the In records. The last test gives up the
 * administrator login of the other calls, because the list depends on the user.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// A location that asks for jobs and shows time remaining; Ann works on J1 since 08:00 with ten hours
// left on its estimate, Bob has been at lunch since 12:00 with 45 minutes allowed.
class CtlClockedIn : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion(false);
        m_ctl.Init();
        m_shop = Added({QStringLiteral("Dept"), QStringLiteral("ID=SHOP")});
        const QString& shop = m_shop;
        m_ann = Added({QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann Archer")});
        m_bob = Added({QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob Baker")});
        const QString job =
            Added({QStringLiteral("Acct"), QStringLiteral("ID=J1"), QStringLiteral("Description=Job one")});
        // The two settings bring the Job and Remaining columns into the list; the first test
        // expects both in the header.
        ASSERT_EQ(Ctl({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"),
                       QStringLiteral("boClkInJob=Yes"), QStringLiteral("ShowRemain=Yes")})
                      .exitCode,
                  0);
        // Stored times are seconds: 3600 is 1:00 for the day, 7200 is 2:00 for the week and 36000
        // is 10:00 remaining, all as of the clock-in at 08:00.
        Added({QStringLiteral("In"), QStringLiteral("Emp=") + m_ann, QStringLiteral("Dept=") + shop,
               QStringLiteral("Job=") + job, QStringLiteral("In Date=2026-12-16 08:00:00"),
               QStringLiteral("DayTime=3600"), QStringLiteral("WeekTime=7200"), QStringLiteral("PhaseRemain=36000"),
               QStringLiteral("Notes=needs a ladder")});
        // 14400 seconds are 4:00 and 2700 are the 45 minutes allowed. Bob has no department and no
        // job, so those cells stay empty.
        Added({QStringLiteral("In"), QStringLiteral("Emp=") + m_bob, QStringLiteral("In HT=Lunch"),
               QStringLiteral("In Date=2026-12-16 12:00:00"), QStringLiteral("DayTime=14400"),
               QStringLiteral("WeekTime=14400"), QStringLiteral("PhaseRemain=2700"), QStringLiteral("Notes=ok")});
    }

    // The arguments are prepended in reverse, so the command line starts with --now. The time is
    // the same for all calls made here, so setup and list agree about the moment.
    CtlResult Ctl(QStringList args) {
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        args.prepend(QStringLiteral("2026-12-16 12:30:20"));
        args.prepend(QStringLiteral("--now"));
        return m_ctl.Admin(args);
    }

    // add prints the link of the new record; trimmed of its line break it can be used as a
    // reference in the next command.
    QString Added(QStringList args) {
        args.prepend(QStringLiteral("add"));
        CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }

    // The result includes the header as row 0, so the size is one more than the number of
    // employees listed.
    QList<QStringList> Rows(const QStringList& args) {
        CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ParseCsv(r.out);
    }

    CtlRunner m_ctl;
    QString m_shop;
    QString m_ann;
    QString m_bob;
};

TEST_F(CtlClockedIn, PrintsTheShownColumnsWithTheRunningTimesAtNow) {
    const QList<QStringList> rows = Rows({QStringLiteral("clocked-in")});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Type"), QStringLiteral("In Time"), QStringLiteral("Name"),
                                    QStringLiteral("Job"), QStringLiteral("Hours (hh:mm)"), QStringLiteral("Day"),
                                    QStringLiteral("Week"), QStringLiteral("Remaining"), QStringLiteral("Dept"),
                                    QStringLiteral("Notes")}));
    // At 12:30:20 Ann has worked 4:30 since 08:00. Added to the stored totals this gives 1:00 +
    // 4:30 = 5:30 for the day and 2:00 + 4:30 = 6:30 for the week; of the 10:00 on the job 5:30
    // remain.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Regular"), QStringLiteral("08:00:00"),
                                    QStringLiteral("ANN - Ann Archer"), QStringLiteral("J1 - Job one"),
                                    QStringLiteral("4:30"), QStringLiteral("5:30"), QStringLiteral("6:30"),
                                    QStringLiteral("      5:30"), QStringLiteral("SHOP"), QStringLiteral("Yes")}));
    // Bob's half hour of lunch is shown but not added: day and week stay at 4:00. Of 0:45 allowed,
    // 0:15 remain. Notes holds Yes or No, not the text, and Bob's note of ok gives No where Ann's
    // gives Yes.
    EXPECT_EQ(rows[2],
              (QStringList{QStringLiteral("Lunch"), QStringLiteral("12:00:00"), QStringLiteral("BOB - Bob Baker"),
                           QString(), QStringLiteral("0:30"), QStringLiteral("4:00"), QStringLiteral("4:00"),
                           QStringLiteral("      0:15"), QString(), QStringLiteral("No")}));

    // --all adds columns, not rows: the same two employees appear, now with the internal fields
    // such as the links and the numeric type.
    const QList<QStringList> all = Rows({QStringLiteral("clocked-in"), QStringLiteral("--all")});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].size(), 23);
    EXPECT_EQ(all[0].front(), QStringLiteral("WeekTime"));
    EXPECT_EQ(all[1].at(all[0].indexOf(QStringLiteral("EmpID"))), m_ann);
    EXPECT_EQ(all[2].at(all[0].indexOf(QStringLiteral("HT"))), QStringLiteral("3"));
}

TEST_F(CtlClockedIn, SummaryAndTheWorkstationsRestriction) {
    CtlResult summary = Ctl({QStringLiteral("clocked-in"), QStringLiteral("--summary")});
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();
    // Lunch counts as a break and not as clocked in, so the two employees fall into different
    // lines.
    EXPECT_EQ(summary.out, QStringLiteral("1 clocked in\n1 on break\n"));

    // With RestrictIn the workstation lists only the employees named in AlwaysIn, so Ann
    // disappears even for the administrator.
    ASSERT_EQ(
        Ctl({QStringLiteral("workstation"), QStringLiteral("RestrictIn=Yes"), QStringLiteral("AlwaysIn=") + m_bob})
            .exitCode,
        0);
    const QList<QStringList> rows = Rows({QStringLiteral("clocked-in")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].at(2), QStringLiteral("BOB - Bob Baker"));

    CtlResult bad = Ctl({QStringLiteral("clocked-in"), QStringLiteral("--everything")});
    EXPECT_EQ(bad.exitCode, 2);
}

// Where neither the workstation nor the profile shows all departments, the list is the one the run's
// user sees: nobody sees the workstation's department (none), the manager of SHOP sees Ann, who works there.
TEST_F(CtlClockedIn, ShowsTheDepartmentsTheUserMaySee) {
    // Neither profile shows all departments here.
    QString manager;
    // The profiles are found by their ID because their links are needed as the key for set and as
    // Mary's Sec value.
    for (const QStringList& row : ParseCsv(
             Ctl({QStringLiteral("dump"), QStringLiteral("SP"), QStringLiteral("--fields"), QStringLiteral("ID,Link")})
                 .out)) {
        if (row.value(0) == QStringLiteral("MANAGER")) manager = row.value(1);
        // This passes over the other profiles and the header row too. value() returns an empty
        // text for a missing cell, so a short row is skipped and does no harm.
        if (row.value(0) != QStringLiteral("MANAGER") && row.value(0) != QStringLiteral("LOGGEDOUT")) continue;
        ASSERT_EQ(Ctl({QStringLiteral("set"), QStringLiteral("SP"), row.value(1),
                       QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS=No")})
                      .exitCode,
                  0);
    }
    // Mary must exist before the department can name her as its manager, and the profile link must
    // have been read before she is added.
    const QString mary = Added({QStringLiteral("Per"), QStringLiteral("ID=MARY"), QStringLiteral("Active=Yes"),
                                QStringLiteral("Sec=") + manager});
    ASSERT_EQ(
        m_ctl
            .Admin({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("passwd"), QStringLiteral("MARY")},
                   "mary\nmary\n")
            .exitCode,
        0);
    ASSERT_EQ(Ctl({QStringLiteral("set"), QStringLiteral("Dept"), m_shop, QStringLiteral("Manager=") + mary}).exitCode,
              0);
    // The workstation has a switch of its own for showing all departments. It has to be off as
    // well, or the profiles would not matter.
    ASSERT_EQ(Ctl({QStringLiteral("workstation"), QStringLiteral("IgnoreDept=No")}).exitCode, 0);

    // Ctl would log in as the administrator, so the lambda calls Run with the same fixed time and
    // the user given, if any.
    auto names = [this](const QStringList& user, const QString& password) {
        // The variable outlives the call, so each call sets it again, to an empty value when
        // nobody logs in.
        m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), password);
        const CtlResult r = m_ctl.Run(QStringList{QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"),
                                                  QStringLiteral("2026-12-16 12:30:20")} +
                                      user + QStringList{QStringLiteral("clocked-in")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList shown;
        const QList<QStringList> rows = ParseCsv(r.out);
        // Starting at 1 leaves out the header. With no output at all there are no rows, the loop
        // does not run and the header is not touched.
        for (qsizetype i = 1; i < rows.size(); ++i) shown << rows[i].value(rows[0].indexOf(QStringLiteral("Name")));
        return shown;
    };
    EXPECT_EQ(names({}, {}), QStringList());
    // Bob is missing here because his record has no department, while Ann's names SHOP, which Mary
    // manages.
    EXPECT_EQ(names({QStringLiteral("--user"), QStringLiteral("MARY")}, QStringLiteral("mary")),
              QStringList{QStringLiteral("ANN - Ann Archer")});
}

}  // namespace
}  // namespace horvik::test
