/*
 * Runs report scripts through the command line program and checks the pages, formats, choices and
 * error messages. The fixture adds two employees and punches three days for each, so the expected
 * hours can be worked out by hand. Report then writes to a file in the home folder, which Read
 * brings back. A script can be given as a file path or as the name of a stored report. The last
 * test stands apart: it has no fixture, fills a database with demo data and runs the shipped
 * reports one after another.
 */
#include "app/CtlRunner.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// Grouped by employee: the name as header, a line for each time, and the sum as footer. Four hours
// on each of three days give 4:00, 4:00, 4:00 and then 12:00. ASK CUREMP is what lets a run take
// the choice employee.
constexpr const char* kHours =
    "DATA Times\n"
    "ASK CUREMP\n"
    "GROUP EMP [per.id]\n"
    "BAND EMPHEADER\nFIELD [per.name]\n"
    "BAND DETAIL\nFIELD [In Date]\nFIELD [Hours] \\H\n"
    "BAND EMPFOOTER\nFIELD [Hours] \\S SUM\n";

// Ann and Bob work Monday 14 to Wednesday 16 December 2026 from 08:00 to 12:00, punched at the time clock.
class CtlReport : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion();
        m_ctl.SetVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_ctl.SetVariable(QStringLiteral("XDG_RUNTIME_DIR"), m_ctl.Home().File(QStringLiteral("run")));
        m_ctl.Init();
        for (const char* id : {"ANN", "BOB"}) {
            // The names are the IDs in lower case, ann for ANN, so the output shows whether a name
            // or an ID was printed.
            ASSERT_EQ(Ctl({}, {QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=") + QLatin1String(id),
                               QStringLiteral("Name=") + QLatin1String(id).toString().toLower(), QStringLiteral("Active=Yes")})
                          .exitCode,
                      0);
        }
        ASSERT_EQ(Ctl({}, {QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boClkInNotes=No"),
                           QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No")})
                      .exitCode,
                  0);
        // Runs after the employees exist and the Loc settings are off. Two punches for two people
        // on three days make twelve runs, each in before its out.
        for (int day = 14; day <= 16; ++day) {
            for (const char* id : {"ANN", "BOB"}) {
                Punch(QStringLiteral("2026-12-%1 08:00:00").arg(day), QStringLiteral("in"), QLatin1String(id));
                Punch(QStringLiteral("2026-12-%1 12:00:00").arg(day), QStringLiteral("out"), QLatin1String(id));
            }
        }
        Write(QStringLiteral("hours.txt"), kHours);
    }

    CtlResult Ctl(const QString& now, QStringList args, bool administrator = true) const {
        // Prepended in reverse, so the folder ends up behind --data. With an empty now, --now is
        // left out, as in the calls that add records or reopen a finished report.
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        if (!now.isEmpty()) args = QStringList{QStringLiteral("--now"), now} + args;
        return administrator ? m_ctl.Admin(args) : m_ctl.Run(args);
    }
    void Punch(const QString& now, const QString& kind, const QString& id) const {
        const CtlResult r = Ctl(now, {QStringLiteral("punch"), kind, id}, false);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QString File(const QString& name) const { return m_ctl.Home().File(name); }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty, so the tests check the exit code before the
    // content.
    QByteArray Read(const QString& name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // report SCRIPT ... --out OUT, the dates of the week unless given.
    CtlResult Report(const QString& script, QStringList args, const QString& out = QStringLiteral("out")) const {
        // Adds no dates itself: callers pass Week() or a range of their own, and without either
        // the program takes those of its last run. The clock stands on the Monday after the worked
        // week.
        args = QStringList{QStringLiteral("report"), script} + args + QStringList{QStringLiteral("--out"), File(out)};
        return Ctl(QStringLiteral("2026-12-21 09:00:00"), args);
    }
    // Monday to Sunday; a new list for each call, so tests may append options to it with <<.
    static QStringList Week() {
        return {QStringLiteral("--from"), QStringLiteral("2026-12-14"), QStringLiteral("--to"), QStringLiteral("2026-12-20")};
    }

    CtlRunner m_ctl;
};

TEST_F(CtlReport, TextRptAndPdfHoldTheSamePages) {
    const CtlResult text = Report(File(QStringLiteral("hours.txt")), Week(), QStringLiteral("hours.out"));
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString pages = QString::fromUtf8(Read(QStringLiteral("hours.out")));
    EXPECT_TRUE(pages.startsWith(QStringLiteral("Hours (hh:mm)\nann\n14 Dec 2026 08:00:00\t4:00\n"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("\n12:00\nbob\n"))) << pages.toStdString();
    EXPECT_TRUE(pages.endsWith(QStringLiteral("\f\n")));

    ASSERT_EQ(Report(File(QStringLiteral("hours.txt")), Week() << QStringLiteral("--format") << QStringLiteral("rpt"),
                     QStringLiteral("hours.rpt"))
                  .exitCode,
              0);
    EXPECT_EQ(Read(QStringLiteral("hours.rpt")).at(0), '\x09');
    // The stored pages are turned back into text without naming the script again; the result must
    // equal the direct text output.
    const CtlResult reopened =
        Ctl({}, {QStringLiteral("report-file"), File(QStringLiteral("hours.rpt")), QStringLiteral("--format"),
                 QStringLiteral("text"), QStringLiteral("--out"), File(QStringLiteral("again.out"))});
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(Read(QStringLiteral("again.out"))), pages);

    const CtlResult pdf =
        Ctl({}, {QStringLiteral("report-file"), File(QStringLiteral("hours.rpt")), QStringLiteral("--format"),
                 QStringLiteral("pdf"), QStringLiteral("--out"), File(QStringLiteral("hours.pdf"))});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    const QByteArray bytes = Read(QStringLiteral("hours.pdf"));
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    static const QRegularExpression kPage(QStringLiteral("/Type\\s*/Page[^s]"));
    // Each text page ends with one form feed, so their number must equal the page objects in the
    // PDF. [^s] keeps the /Pages tree node from being counted as a page.
    EXPECT_EQ(QString::fromLatin1(bytes).count(kPage), static_cast<int>(pages.count(QLatin1Char('\f'))));
}

TEST_F(CtlReport, RefusalsAndUsageErrors) {
    Write(QStringLiteral("broken.txt"), "DATA Times\nBAND DETAILS\n");
    Write(QStringLiteral("export.txt"), "EXPORTASCII\nDATA Times\nBAND DETAIL\nFIELD [per.id]\n");
    Write(QStringLiteral("not.rpt"), "just some text");
    struct Case {
        const char* name;
        QStringList args;  // after "report SCRIPT" and before --out
        const char* script;
        int exitCode;
        const char* err;
    };
    const QStringList week = Week();
    // Code 1 is for a sound command that can't be carried out, 2 for arguments that don't fit. The
    // choice sales is known, but kHours doesn't ask for it; colour is no choice at all. The format
    // export works only on scripts with EXPORTASCII, and those in turn give no pages.
    const Case cases[] = {
        {"script error", week, "broken.txt", 1, "identifier is unknown\nBAND DETAILS\nLine: 2  Col: "},
        {"unknown report", week, "no such report", 1, "Report not found"},
        {"dates the wrong way",
         {QStringLiteral("--from"), QStringLiteral("2026-12-16"), QStringLiteral("--to"), QStringLiteral("2026-12-14")},
         "hours.txt", 1, "Starting date cannot be greater than ending date"},
        {"no records", {QStringLiteral("--from"), QStringLiteral("2026-11-02"), QStringLiteral("--to"), QStringLiteral("2026-11-03")},
         "hours.txt", 1, "No records in selected range."},
        {"unknown employee", week + QStringList{QStringLiteral("--choice"), QStringLiteral("employee=ZED")}, "hours.txt", 1,
         "Employee not found"},
        {"unknown choice", week + QStringList{QStringLiteral("--choice"), QStringLiteral("colour=red")}, "hours.txt", 2,
         "unknown choice colour"},
        {"panel not shown", week + QStringList{QStringLiteral("--choice"), QStringLiteral("sales=100")}, "hours.txt", 2,
         "--choice sales: this report does not ask for it"},
        {"malformed switch", week + QStringList{QStringLiteral("--choice"), QStringLiteral("include-lunch=maybe")},
         "hours.txt", 2, "expects yes or no"},
        {"malformed date", {QStringLiteral("--from"), QStringLiteral("14.12.2026")}, "hours.txt", 2, "--from"},
        {"export of a page report", week + QStringList{QStringLiteral("--format"), QStringLiteral("export")}, "hours.txt",
         2, "EXPORTASCII"},
        {"pages of an export report", week, "export.txt", 2, "EXPORTASCII"},
        {"unknown format", week + QStringList{QStringLiteral("--format"), QStringLiteral("doc")}, "hours.txt", 2,
         "unknown format doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A script in the home folder is passed by its full path. The name "no such report" has no
        // file there and is passed as it stands, to be looked up among the stored reports.
        const QString script = QFile::exists(File(QLatin1String(c.script))) ? File(QLatin1String(c.script))
                                                                            : QString::fromUtf8(c.script);
        // Removed first, so the check at the end of the loop sees only what this case wrote.
        QFile::remove(File(QStringLiteral("refused.out")));
        const CtlResult r = Report(script, c.args, QStringLiteral("refused.out"));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(File(QStringLiteral("refused.out"))));
    }
    const CtlResult damaged = Ctl({}, {QStringLiteral("report-file"), File(QStringLiteral("not.rpt")), QStringLiteral("--format"),
                                       QStringLiteral("text"), QStringLiteral("--out"), File(QStringLiteral("x.out"))});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("Not a report file: not.rpt"))) << damaged.err.toStdString();
}

TEST_F(CtlReport, ChoicesAreRememberedAndTheLibraryIsSearched) {
    ASSERT_EQ(Report(File(QStringLiteral("hours.txt")),
                     {QStringLiteral("--from"), QStringLiteral("2026-12-15"), QStringLiteral("--to"), QStringLiteral("2026-12-15")})
                  .exitCode,
              0);
    const QByteArray oneDay = Read(QStringLiteral("out"));
    // One line for Ann and one for Bob on the 15th; the 14th falls out.
    EXPECT_EQ(QString::fromUtf8(oneDay).count(QStringLiteral("15 Dec 2026")), 2) << oneDay.toStdString();
    EXPECT_EQ(QString::fromUtf8(oneDay).count(QStringLiteral("14 Dec 2026")), 0);
    // The next run shows the dates of the last one.
    ASSERT_EQ(Ctl({}, {QStringLiteral("add"), QStringLiteral("User"), QStringLiteral("Description=Weekly Hours"),
                       QStringLiteral("Data=") + QString::fromUtf8(kHours)})
                  .exitCode,
              0);
    // No dates are passed here. The 15th comes from the run before, although that one used a
    // script file and this is a stored report. The report's name and the employee's ID are both
    // found in lower case.
    const CtlResult r = Report(QStringLiteral("weekly hours"), {QStringLiteral("--choice"), QStringLiteral("employee=bob")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString bob = QString::fromUtf8(Read(QStringLiteral("out")));
    EXPECT_TRUE(bob.startsWith(QStringLiteral("Hours (hh:mm)\nbob\n15 Dec 2026"))) << bob.toStdString();
    EXPECT_EQ(bob.count(QStringLiteral("Dec 2026")), 1);
}

TEST_F(CtlReport, ExportTextHasCrLfLines) {
    Write(QStringLiteral("export.txt"), "EXPORTASCII\nDATA Times\nASK CUREMP\nBAND PAGEHEADER\nFIELD \"Who\"\nBAND DETAIL\nFIELD [per.id]\nFIELD [Hours] \\W 6 2\n");
    const CtlResult r = Report(File(QStringLiteral("export.txt")),
                               Week() << QStringLiteral("--choice") << QStringLiteral("employee=ANN") << QStringLiteral("--format")
                                      << QStringLiteral("export"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Text stands in quotes and hours don't, commas separate the fields and nothing marks a page.
    // The page header band comes out once; the rest are Ann's three days, as the choice leaves Bob
    // out.
    EXPECT_EQ(Read(QStringLiteral("out")), QByteArray("\"Who\"\r\n\"ANN\",4:00\r\n\"ANN\",4:00\r\n\"ANN\",4:00\r\n"));
}

}  // namespace
}  // namespace horvik::test

namespace horvik::test {
namespace {

// Every shipped system report runs on the demo data and prints pages.
TEST(CtlShippedReports, EachRunsOnTheDemoData) {
    // Without a fixture this test sets up its own runner, and demo takes the place of Init in
    // making the database.
    CtlRunner ctl;
    ctl.UsePlainRegion();
    ctl.SetVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ctl.SetVariable(QStringLiteral("XDG_RUNTIME_DIR"), ctl.Home().File(QStringLiteral("run")));
    const QStringList data{QStringLiteral("--data"), ctl.DataFolder()};
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("demo")}).exitCode, 0);
    // A change leaves an entry in the system log for its report.
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("add"), QStringLiteral("Dept"),
                                           QStringLiteral("ID=Shipping")})
                  .exitCode,
              0);
    const QString dates = QStringLiteral("--from 2026-12-07 --to 2026-12-31");
    // dated says whether the report is given the range, and shows is a text its output must hold.
    // Reports about a present state, such as the employee list, run without dates.
    struct Case {
        const char* name;
        bool dated;
        const char* shows;
    } cases[] = {
        {"TIME DETAIL", true, "Time Detail"},
        {"PAYSUM", true, "Total Pay ="},
        {"HOURS BY JOB AND PHASE", true, "estimate:"},
        {"OVERTIME AND DOUBLE TIME", true, "Overtime"},
        {"LATE ARRIVALS", true, "Minutes late"},
        {"ABSENCES", true, "Days absent"},
        {"CLOCKED IN NOW", false, "In since"},
        {"VACATION AND SICK BALANCES", false, "Vacation left"},
        {"EMPLOYEE LIST", false, "Department"},
        {"TIME RECORDS CHANGED OR NOT EXPORTED", true, "Not exported"},
        {"SYSTEM LOG BY DAY", true, "Shipping"},
    };
    // All runs write to this one file; report replaces it without asking, unlike the iif export.
    const QString out = ctl.Home().File(QStringLiteral("out"));
    for (const Case& c : cases) {
        QStringList args = data + QStringList{QStringLiteral("--now"), QStringLiteral("2026-12-21 09:00:00"),
                                              QStringLiteral("report"), QLatin1String(c.name)};
        if (c.dated) args += dates.split(QLatin1Char(' '));
        args += QStringList{QStringLiteral("--out"), out};
        const CtlResult r = ctl.Admin(args);
        // A failing report ends the test here, so the ones after it aren't run.
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(f.readAll().contains(c.shows)) << c.name;
    }
}

}  // namespace
}  // namespace horvik::test
