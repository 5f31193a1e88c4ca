/*
 * Checks how saved report scripts and the shipped system reports are listed, shown, run and kept
 * from users whose profile lacks the right. A report that isn't granted is answered as not found.
 * Saving a script gives it a number, and the saver's profile receives the right named USERREPORT
 * plus that number. The tests save one small script file, then run the program again to see the
 * effect in lists, rights and output.
 */
#include "app/CtlRunner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// A new database (its administrator, the built-in profiles) and the shipped system reports.
class CtlReportLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion();
        // offscreen is the Qt platform that needs no display. These settings come before Init so
        // that they hold from there on.
        m_ctl.SetVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_ctl.SetVariable(QStringLiteral("XDG_RUNTIME_DIR"), m_ctl.Home().File(QStringLiteral("run")));
        m_ctl.Init();
        QFile f(m_ctl.Home().File(QStringLiteral("script.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("DATA Per\nBAND DETAIL\nFIELD [Name]\n");
    }
    // input is what the program reads from standard input; passwd needs it for the two password
    // lines.
    CtlResult Admin(const QStringList& args, const QByteArray& input = {}) const {
        return m_ctl.Admin(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args, input);
    }
    CtlResult Nobody(const QStringList& args) const {
        return m_ctl.Run(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args);
    }
    // Reads script.txt anew at each call, so a test changes the script by rewriting that file
    // first. A report already saved under the name is replaced.
    CtlResult Save(const QString& name) const {
        return Admin({QStringLiteral("reports"), QStringLiteral("save"), name, QStringLiteral("--file"),
                      m_ctl.Home().File(QStringLiteral("script.txt")), QStringLiteral("--group"), QStringLiteral("Mine")});
    }
    CtlRunner m_ctl;
};

TEST_F(CtlReportLibrary, ThePanelShowsOnlyTheReportsTheProfileGrants) {
    const CtlResult admin = Admin({QStringLiteral("reports"), QStringLiteral("list")});
    ASSERT_EQ(admin.exitCode, 0) << admin.err.toStdString();
    EXPECT_TRUE(admin.out.startsWith(QStringLiteral("Group,Description,Source,SPID,Link\r\n")));
    // The link matters in the next test: the right to this report is named RPT plus the link,
    // RPT000000000001.
    EXPECT_TRUE(admin.out.contains(QStringLiteral("Payroll,PAYSUM,System,0,000000000001\r\n")));
    EXPECT_TRUE(admin.out.contains(QStringLiteral("Time,TIME DETAIL,System,0,00000000001A\r\n")));

    // The logged-out profile grants the time detail but not the pay summary.
    const CtlResult nobody = Nobody({QStringLiteral("reports"), QStringLiteral("list")});
    ASSERT_EQ(nobody.exitCode, 0) << nobody.err.toStdString();
    EXPECT_TRUE(nobody.out.contains(QStringLiteral("TIME DETAIL")));
    EXPECT_FALSE(nobody.out.contains(QStringLiteral("PAYSUM")));
    const CtlResult refused = Nobody({QStringLiteral("reports"), QStringLiteral("show"), QStringLiteral("PAYSUM"),
                                      QStringLiteral("--system")});
    // The same message as for a name that doesn't exist at all.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Report not found")));
}

TEST_F(CtlReportLibrary, SavingTakesTheLowestFreeNumberAndGrantsIt) {
    for (const char* name : {"One", "Two", "Three"}) ASSERT_EQ(Save(QLatin1String(name)).exitCode, 0);
    // "Two" held number 2; with it gone, 1 and 3 are taken.
    const CtlResult listed = Admin({QStringLiteral("reports"), QStringLiteral("list")});
    // The SPID column holds the number, 2 for the second report saved. The link follows the prefix
    // and is 12 characters long, and the check for a found position must come before mid uses it.
    const qsizetype at = listed.out.indexOf(QStringLiteral("Mine,Two,User,2,"));
    ASSERT_GE(at, 0) << listed.out.toStdString();
    const QString link = listed.out.mid(at + QStringLiteral("Mine,Two,User,2,").size(), 12);
    ASSERT_EQ(Admin({QStringLiteral("delete"), QStringLiteral("User"), link, QStringLiteral("--yes")}).exitCode, 0);
    // A manager who may write reports but lacks the right of number 2 saves the next one.
    ASSERT_EQ(Admin({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=EVE"), QStringLiteral("Name=Eve"),
                     QStringLiteral("Active=Yes"), QStringLiteral("Sec=000000000002")})
                  .exitCode,
              0);
    // The profile may now write user reports but lacks the right for number 2, the one that
    // deleting Two set free.
    ASSERT_EQ(Admin({QStringLiteral("set"), QStringLiteral("SP"), QStringLiteral("000000000002"),
                     QStringLiteral("FAUser=Yes"), QStringLiteral("FEUser=Yes"), QStringLiteral("USERREPORT2=No")})
                  .exitCode,
              0);
    ASSERT_EQ(Admin({QStringLiteral("passwd"), QStringLiteral("EVE")}, "Eve12345\nEve12345\n").exitCode, 0);
    m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("Eve12345"));
    const QStringList eve{QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--user"), QStringLiteral("EVE")};
    // The line feeds on both sides match the whole line, so a longer name such as USERREPORT20
    // can't count as a hit.
    ASSERT_FALSE(m_ctl.Run(eve + QStringList{QStringLiteral("rights")}).out.contains(QStringLiteral("\nUSERREPORT2\n")));

    const CtlResult saved = m_ctl.Run(eve + QStringList{QStringLiteral("reports"), QStringLiteral("save"), QStringLiteral("Four"),
                                                       QStringLiteral("--file"), m_ctl.Home().File(QStringLiteral("script.txt")),
                                                       QStringLiteral("--group"), QStringLiteral("Mine")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    // Four takes the freed 2 although the profile had no right to it; the save itself then grants
    // USERREPORT2.
    EXPECT_TRUE(saved.out.contains(QStringLiteral("Mine,Four,User,2,"))) << saved.out.toStdString();
    const CtlResult rights = m_ctl.Run(eve + QStringList{QStringLiteral("rights")});
    EXPECT_TRUE(rights.out.contains(QStringLiteral("\nUSERREPORT2\n"))) << rights.out.toStdString();

    // Without its right a system report is not found by "report" either.
    ASSERT_EQ(Admin({QStringLiteral("set"), QStringLiteral("SP"), QStringLiteral("000000000002"),
                     QStringLiteral("RPT000000000001=No")})
                  .exitCode,
              0);
    const CtlResult paysum = m_ctl.Run(eve + QStringList{QStringLiteral("report"), QStringLiteral("PAYSUM"),
                                                        QStringLiteral("--out"), m_ctl.Home().File(QStringLiteral("p"))});
    EXPECT_EQ(paysum.exitCode, 1);
    EXPECT_TRUE(paysum.err.contains(QStringLiteral("Report not found"))) << paysum.err.toStdString();

    // Saving again replaces the script and keeps the number.
    const CtlResult again = Save(QStringLiteral("four"));
    // The lower case four finds the report saved as Four; the saved name and the number stay.
    EXPECT_TRUE(again.out.contains(QStringLiteral("Mine,Four,User,2,"))) << again.out.toStdString();
}

TEST_F(CtlReportLibrary, ShowAndTestFindTheReportAndAScriptErrorFails) {
    ASSERT_EQ(Save(QStringLiteral("Names")).exitCode, 0);
    const CtlResult shown = Admin({QStringLiteral("reports"), QStringLiteral("show"), QStringLiteral("names")});
    EXPECT_EQ(shown.out, QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [Name]\n"));
    const CtlResult run = Admin({QStringLiteral("reports"), QStringLiteral("test"), QStringLiteral("Names")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Administrator")));
    // The user-defined report is not the system one of the same name.
    EXPECT_EQ(Admin({QStringLiteral("reports"), QStringLiteral("show"), QStringLiteral("Names"), QStringLiteral("--system")})
                  .exitCode,
              1);

    QFile f(m_ctl.Home().File(QStringLiteral("script.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("DATA Per\nFOO\n");
    // f lives on to the end of the test, so it is closed by hand; otherwise the new bytes could
    // still sit in its buffer when Save has the program read the file.
    f.close();
    ASSERT_EQ(Save(QStringLiteral("Names")).exitCode, 0);
    const CtlResult failed = Admin({QStringLiteral("reports"), QStringLiteral("test"), QStringLiteral("Names")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Unknown script command\nFOO\nLine: 2"))) << failed.err.toStdString();
    EXPECT_EQ(Admin({QStringLiteral("reports"), QStringLiteral("frobnicate")}).exitCode, 2);
}

}  // namespace
}  // namespace horvik::test
