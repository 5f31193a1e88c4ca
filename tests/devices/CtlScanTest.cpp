/*
 * Runs the scan and serial-listen commands of horvikctl as separate processes and checks what
 * badge codes do to the time clock. SetUp fills a database with employees whose codes differ by
 * letter case, are shared or belong to someone inactive. After a scan, ClockedIn asks the tool who
 * is clocked in, so the checks rest on stored punches and not only on messages. The table rows of
 * a test share one database, and their order matters. The serial test sends bytes through a
 * pseudo-terminal pair in place of a scanner.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include "app/CtlRunner.h"
#include "devices/PtyPair.h"

namespace horvik::test {
namespace {

// A database with badge codes: Ann "A1" and Bob "a1" (codes differ by case only), Cat "C1" inactive, and
// Eve and Dan both "D1" (Eve was added first, so her link is lower though her ID sorts after his). Nobody asks for the window but Ann.
class CtlScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), m_ctl.Home().File(QStringLiteral("settings")));
        m_ctl.Init();
        // With the window off for the workstation, a scan punches at once. Only the test that
        // calls AnnAsksForTheWindow gets one.
        ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("workstation"), QStringLiteral("OverrideLoc=Yes"),
                                    QStringLiteral("ScanDlg=No")}))
                      .exitCode,
                  0);
        for (const char* fields : {"ID=ANN Name=Ann ScanID=A1 Active=Yes", "ID=BOB Name=Bob ScanID=a1 Active=Yes",
                                   "ID=CAT Name=Cat ScanID=C1 Active=No", "ID=EVE Name=Eve ScanID=D1 Active=Yes",
                                   "ID=DAN Name=Dan ScanID=D1 Active=Yes"}) {
            const CtlResult added = m_ctl.Admin(Data(QStringList{QStringLiteral("add"), QStringLiteral("Per")} +
                                                     QString::fromLatin1(fields).split(QLatin1Char(' '))));
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        }
    }

    [[nodiscard]] QStringList Data(const QStringList& args) const {
        return QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args;
    }
    // Uses Run and not Admin, so a scan is made without the administrator's sign-in that the setup
    // commands use.
    CtlResult Scan(const QStringList& args) const { return m_ctl.Run(Data(QStringList{QStringLiteral("scan")} + args)); }
    // The IDs of the employees clocked in, in list order.
    [[nodiscard]] QString ClockedIn() const {
        const CtlResult r = m_ctl.Admin(Data({QStringLiteral("clocked-in")}));
        QStringList ids;
        // The first line is the heading and is skipped. The search respects letter case, so ANN
        // matches the ID and not the name Ann.
        for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
            for (const char* id : {"ANN", "BOB", "CAT", "DAN", "EVE"}) {
                if (line.contains(QString::fromLatin1(id))) ids << QString::fromLatin1(id);
            }
        }
        // Sorting frees the expected texts from the order in which the command lists people: Ann
        // and Eve always read ANN EVE.
        ids.sort();
        return ids.join(QLatin1Char(' '));
    }
    // Sets both the override and the window option on Ann's own record, against the workstation's
    // ScanDlg=No. The set command needs her link, which is read from the second line of a dump,
    // after the heading.
    void AnnAsksForTheWindow() const {
        const CtlResult link = m_ctl.Admin(Data({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                                                 QStringLiteral("Link"), QStringLiteral("--where"), QStringLiteral("ID=ANN")}));
        const QString key = link.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(1);
        ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("set"), QStringLiteral("Per"), key, QStringLiteral("ORScanDlg=Yes"),
                                    QStringLiteral("ScanDlg=Yes")}))
                      .exitCode,
                  0);
    }

    CtlRunner m_ctl;
};

TEST_F(CtlScanTest, CodesPunchByExactCodeAmongTheActive) {
    struct Case {
        const char* label;
        QStringList codes;
        int exitCode;
        const char* clockedIn;  // after the scan
        const char* err;        // a text standard error holds, empty none
    };
    // Each row starts from the state the row before left. After the third row Bob is in; A1 and a1
    // then clock Ann in and Bob out, which leaves ANN. The shared code adds only Eve, whose link
    // is lower than Dan's. The last row reports XX but still clocks Ann out, which leaves EVE.
    // Moving or adding a row changes what the later ones must expect.
    const Case cases[] = {
        {"a code clocks in", {QStringLiteral("A1")}, 0, "ANN", ""},
        {"the same code clocks out", {QStringLiteral("A1")}, 0, "", ""},
        {"letter case tells two badges apart", {QStringLiteral("a1")}, 0, "BOB", ""},
        {"two codes, two punches in order", {QStringLiteral("A1"), QStringLiteral("a1")}, 0, "ANN", ""},
        {"an unknown code", {QStringLiteral("ZZ")}, 1, "ANN", "No active employee record found for card # ZZ"},
        {"an inactive employee's code", {QStringLiteral("C1")}, 1, "ANN", "No active employee record found for card # C1"},
        {"a shared code punches the first by Link", {QStringLiteral("D1")}, 0, "ANN EVE", ""},
        {"an unknown code among known ones still punches those", {QStringLiteral("XX"), QStringLiteral("A1")}, 1, "EVE",
         "card # XX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CtlResult r = Scan(c.codes);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Checked for failed scans too: an unknown or inactive code must leave the list as it was.
        EXPECT_EQ(ClockedIn(), QString::fromLatin1(c.clockedIn));
        // Standard error is compared only in rows that name a text.
        if (*c.err != '\0') {
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << r.err.toStdString();
        }
    }
}

TEST_F(CtlScanTest, TheWindowIsPrintedAndAnsweredByTheButtonOrItsFirstFocus) {
    AnnAsksForTheWindow();
    struct Case {
        const char* label;
        QStringList args;
        int exitCode;
        const char* buttons;
        const char* clockedIn;
        const char* err;
    };
    // The asterisk marks the button with the first focus, which is the answer when --press is not
    // given. The first row clocks Ann in, so the next ones offer Clock Out and no Clock In, and
    // pressing in is refused. She stays clocked in through the refusal and the cancel until the
    // last row clocks her out. The option may stand before or after the code.
    const Case cases[] = {
        {"first focus clocks in", {QStringLiteral("A1")}, 0, "Buttons: *Clock In, Email, Log In, Cancel", "ANN", ""},
        {"a disabled button is refused", {QStringLiteral("--press"), QStringLiteral("in"), QStringLiteral("A1")}, 1,
         "Buttons: *Clock Out, Pause, Switch Jobs, Email, Log In, Cancel", "ANN", "Button \"Clock In\" is not enabled."},
        {"cancel does nothing", {QStringLiteral("--press"), QStringLiteral("cancel"), QStringLiteral("A1")}, 0,
         "Buttons: *Clock Out, Pause, Switch Jobs, Email, Log In, Cancel", "ANN", ""},
        {"the button chosen runs", {QStringLiteral("A1"), QStringLiteral("--press"), QStringLiteral("out")}, 0,
         "Buttons: *Clock Out, Pause, Switch Jobs, Email, Log In, Cancel", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CtlResult r = Scan(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The window is printed before it is answered, so its first two lines, the employee and
        // the buttons, are there even when the chosen button is refused.
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QStringLiteral("Scanned Employee: ANN - Ann"));
        EXPECT_EQ(lines.value(1), QString::fromLatin1(c.buttons));
        EXPECT_EQ(ClockedIn(), QString::fromLatin1(c.clockedIn));
        if (*c.err != '\0') {
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << r.err.toStdString();
        }
    }
}

TEST_F(CtlScanTest, UsageErrors) {
    EXPECT_EQ(Scan({}).exitCode, 2);
    EXPECT_EQ(Scan({QStringLiteral("--press"), QStringLiteral("jump"), QStringLiteral("A1")}).exitCode, 2);
    EXPECT_EQ(Scan({QStringLiteral("--press")}).exitCode, 2);
    EXPECT_EQ(Scan({QStringLiteral("--help")}).exitCode, 0);
    // The wrong calls, one of which carries the valid code A1, must end before any punch is made.
    EXPECT_EQ(ClockedIn(), QString());
}

// Adds the process's standard output to out until it contains the text, and returns false if the
// time runs out or the process ends first. The caller keeps out between calls, so a text that
// arrived together with an earlier one is still found.
bool WaitForOutput(QProcess& p, QString& out, const QString& text, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!out.contains(text)) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
        // Waiting in short slices lets the loop notice the deadline and the end of the process
        // even when no output comes.
        p.waitForReadyRead(100);
        out += QString::fromUtf8(p.readAllStandardOutput());
    }
    return true;
}

TEST_F(CtlScanTest, SerialListenPunchesWhatThePortSendsUntilTerminated) {
    // The tool opens the near end as its port, and what the test sends comes out there. Both names
    // lie in the test's own folder, so no real device is touched.
    PtyPair pty(m_ctl.Home().File(QStringLiteral("scanner")), m_ctl.Home().File(QStringLiteral("reader")));
    ASSERT_TRUE(pty.Start());
    QProcess listen;
    m_ctl.Start(listen, Data({QStringLiteral("serial-listen"), QStringLiteral("--port"), pty.Near()}));
    QString out;
    // Nothing is sent until the tool says that it is listening, so the codes cannot arrive before
    // the port is open.
    ASSERT_TRUE(WaitForOutput(listen, out, QStringLiteral("Listening on ") + pty.Near(), 30'000)) << out.toStdString();
    // The code A1 is cut across two writes and must be put together again. The second write also
    // carries a line feed, which must not become part of the next code, and the unknown code ZZ.
    ASSERT_TRUE(pty.Send("A"));
    ASSERT_TRUE(pty.Send("1\r\nZZ\r"));
    ASSERT_TRUE(WaitForOutput(listen, out, QStringLiteral("CLOCKED IN"), 30'000)) << out.toStdString();
    // The command runs until it is told to stop. On Unix terminate sends SIGTERM, and the tool
    // must handle it and leave with code 0; dying from the signal would be reported as a crash.
    listen.terminate();
    ASSERT_TRUE(listen.waitForFinished(30'000));
    EXPECT_EQ(listen.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(listen.exitCode(), 0);
    // WaitForOutput reads standard output only, so QProcess has kept the error text until now.
    EXPECT_TRUE(QString::fromUtf8(listen.readAllStandardError()).contains(QStringLiteral("card # ZZ")));
    EXPECT_EQ(ClockedIn(), QStringLiteral("ANN"));
}

TEST_F(CtlScanTest, SerialListenWithoutAPortRefuses) {
    struct Case {
        const char* label;
        QStringList args;
        QString err;
    };
    // A path in the test's folder at which nothing was created, so opening it must fail.
    const QString missing = m_ctl.Home().File(QStringLiteral("nothing"));
    const Case cases[] = {
        {"no port set", {}, QStringLiteral("No barcode scanner port is set.")},
        {"a port that does not open", {QStringLiteral("--port"), missing},
         QStringLiteral("Unable to open scanner port ") + missing + QStringLiteral(": ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CtlResult r = m_ctl.Run(Data(QStringList{QStringLiteral("serial-listen")} + c.args));
        EXPECT_EQ(r.exitCode, 1);
        // Only the beginning is compared, because the reason after the colon comes from the failed
        // open and its wording is not fixed here.
        EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace horvik::test
