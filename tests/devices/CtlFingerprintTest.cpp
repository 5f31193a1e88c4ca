/*
 * Runs the fingerprint commands of horvikctl as a separate process against a virtual reader and
 * checks exit codes, messages and the resulting punches. SetUp prepares a database with two
 * employees and a workstation that uses the reader. WithFingers starts a command, waits for the
 * reader's socket to appear, sends the fingers and collects the result; commands that need no
 * finger go through the runner directly. Within a test the steps build on each other: a finger
 * must be enrolled before it can identify, and an employee clocked in before clocking out.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "app/CtlRunner.h"
#include "devices/VirtualReader.h"

namespace horvik::test {
namespace {

// horvikctl on libfprint's virtual reader: the tool's process opens the reader, the test puts fingers on it.
class CtlFingerprintTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), m_ctl.Home().File(QStringLiteral("settings")));
        // The tool and the test have to agree on the socket's path, so the tool gets the one from
        // the test's own environment.
        m_ctl.SetVariable(QStringLiteral("FP_VIRTUAL_DEVICE"), QString::fromLocal8Bit(qgetenv("FP_VIRTUAL_DEVICE")));
        m_ctl.Init();
        // The fields are split at blanks into separate arguments, ID=ANN, Name=Ann and Active=Yes,
        // so a value in these rows cannot contain a blank.
        for (const char* fields : {"ID=ANN Name=Ann Active=Yes", "ID=BOB Name=Bob Active=Yes"}) {
            ASSERT_EQ(m_ctl.Admin(Data(QStringList{QStringLiteral("add"), QStringLiteral("Per")} +
                                       QString::fromLatin1(fields).split(QLatin1Char(' '))))
                          .exitCode,
                      0);
        }
        // The fingerprint commands are refused while UseFP is 0, as the last test shows, so it is
        // switched on here for the whole fixture.
        ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("workstation"), QStringLiteral("UseFP=1"), QStringLiteral("OverrideLoc=Yes"),
                                    QStringLiteral("ScanDlg=No")}))
                      .exitCode,
                  0);
    }

    // Puts the data folder option in front of the arguments, so that each command works on this
    // test's own database.
    [[nodiscard]] QStringList Data(const QStringList& args) const {
        return QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args;
    }

    // Runs the command as the administrator while the fingers go on the reader; its result once it ends.
    CtlResult WithFingers(const QStringList& args, const QStringList& fingers) {
        QProcess p;
        // The variable stays set in the runner after this call. A test that later needs another
        // password must set it again.
        m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("ADMIN"));
        m_ctl.Start(p, Data(QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + args));
        const QString socket = QString::fromLocal8Bit(qgetenv("FP_VIRTUAL_DEVICE"));
        const QDeadlineTimer deadline(30'000);
        // The socket file shows that the tool has opened the reader; fingers sent earlier would
        // have nobody to receive them. The wait also ends when the process stops, for example
        // after a refusal, so that such a failure does not cost the full 30 seconds.
        while (!QFile::exists(socket) && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
            QThread::msleep(20);
        }
        // A failed send is recorded but does not return, so the process is still waited for and
        // its output collected.
        for (const QString& f : fingers) EXPECT_TRUE(m_socket.Send(QStringLiteral("SCAN ") + f));
        EXPECT_TRUE(p.waitForFinished(60'000));
        // A socket file left behind would end the next call's wait at once, before the new process
        // has opened the reader.
        QFile::remove(socket);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    VirtualReaderSocket m_socket;
    CtlRunner m_ctl;
};

TEST_F(CtlFingerprintTest, AnEnrolledFingerPunchesAtAnIdleWorkstation) {
    // Enrolling takes five presses of the same finger, which the tool counts up to 5 of 5.
    const QStringList fiveAnn(5, QStringLiteral("ann"));
    // The employee is given as ann while the stored ID is ANN, so finding the record must not
    // depend on letter case.
    const CtlResult enrolled = WithFingers({QStringLiteral("fingerprint"), QStringLiteral("enroll"), QStringLiteral("ann"),
                                            QStringLiteral("--timeout"), QStringLiteral("20")},
                                           fiveAnn);
    ASSERT_EQ(enrolled.exitCode, 0) << enrolled.err.toStdString();
    EXPECT_TRUE(enrolled.out.contains(QStringLiteral("Press the scanner to enroll. (5 of 5)"))) << enrolled.out.toStdString();
    EXPECT_EQ(enrolled.out.count(QStringLiteral("Enrolled fingerprint for Ann")), 1);

    struct Case {
        const char* label;
        const char* finger;
        int exitCode;
        const char* text;
    };
    // The rows run in order on one database. The first punch clocks Ann in, the unknown finger
    // changes nothing, and so her second punch clocks her out.
    const Case cases[] = {
        {"her finger clocks her in", "ann", 0, "CLOCKED IN"},
        {"an unknown finger", "zed", 1, "No match!  Scan again or re-enroll your fingerprint."},
        {"her finger again clocks her out", "ann", 0, "CLOCKED OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CtlResult r = WithFingers({QStringLiteral("fingerprint"), QStringLiteral("identify"), QStringLiteral("--timeout"),
                                         QStringLiteral("20")},
                                        {QString::fromLatin1(c.finger)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The text is looked for in both streams together, since the rows hold successes as well
        // as a refusal.
        EXPECT_TRUE((r.out + r.err).contains(QString::fromLatin1(c.text))) << (r.out + r.err).toStdString();
    }
}

// A punch command's identification: the shown window with the command's candidates, by finger or, where
// the workstation and the employee allow it, by the employee box and password.
TEST_F(CtlFingerprintTest, ForACommandTheWindowIdentifiesThenTheCommandRuns) {
    // The finger must be on file before the commands below can identify Ann by it.
    ASSERT_EQ(WithFingers({QStringLiteral("fingerprint"), QStringLiteral("enroll"), QStringLiteral("ANN")},
                          QStringList(5, QStringLiteral("ann")))
                  .exitCode,
              0);
    const auto identify = [](const char* command) {
        return QStringList{QStringLiteral("fingerprint"), QStringLiteral("identify"), QStringLiteral("--for"),
                           QString::fromLatin1(command), QStringLiteral("--timeout"), QStringLiteral("20")};
    };
    const CtlResult in = WithFingers(identify("in"), {QStringLiteral("ann")});
    EXPECT_EQ(in.exitCode, 0) << in.err.toStdString();
    EXPECT_TRUE(in.out.contains(QStringLiteral("ANN - Ann CLOCKED IN"))) << in.out.toStdString();

    // The same arguments are used four times below. What changes between the runs is the
    // workstation's setting, the employee's setting and the password.
    const QStringList byBox = identify("out") + QStringList{QStringLiteral("--employee"), QStringLiteral("ANN")};
    EXPECT_EQ(m_ctl.Admin(Data(byBox)).exitCode, 2) << "the box is disabled without AllowPwd";
    ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("workstation"), QStringLiteral("AllowPwd=Yes")})).exitCode, 0);
    // The workstation now allows passwords but Ann's own record does not yet, so the refusal
    // changes from exit code 2 to 1. Both settings are needed.
    const CtlResult notAllowed = m_ctl.Admin(Data(byBox));
    EXPECT_EQ(notAllowed.exitCode, 1);
    EXPECT_TRUE(notAllowed.err.contains(QStringLiteral("You must scan your fingerprint to access this function.")))
        << notAllowed.err.toStdString();
    const CtlResult key = m_ctl.Admin(Data({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                                            QStringLiteral("Link"), QStringLiteral("--where"), QStringLiteral("ID=ANN")}));
    const QString link = key.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(1);
    ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("set"), QStringLiteral("Per"), link, QStringLiteral("AllowPwd=Yes")})).exitCode, 0);
    // The new password goes to standard input twice, as entry and confirmation.
    const CtlResult passwd = m_ctl.Admin(Data({QStringLiteral("passwd"), QStringLiteral("ANN")}), "SECRET\nSECRET\n");
    ASSERT_EQ(passwd.exitCode, 0) << passwd.err.toStdString();
    // The password for the employee box is taken from this variable. The wrong one must be refused
    // without a punch, so that Ann is still clocked in when the right one clocks her out.
    m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("guess"));
    const CtlResult wrong = m_ctl.Run(Data(byBox));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Invalid password"))) << wrong.err.toStdString();
    m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("SECRET"));
    const CtlResult out = m_ctl.Run(Data(byBox));
    EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_TRUE(out.out.contains(QStringLiteral("CLOCKED OUT"))) << out.out.toStdString();
}

TEST_F(CtlFingerprintTest, RefusalsAndTimeOuts) {
    struct Case {
        const char* label;
        QStringList args;
        int exitCode;
        const char* err;
    };
    // Exit code 1 stands for a command that was understood but refused or timed out, and 2 for
    // wrong arguments. No fingers are sent here, so the first two rows run into their one-second
    // limit.
    const Case cases[] = {
        {"nobody enrols within the time", {QStringLiteral("enroll"), QStringLiteral("BOB"), QStringLiteral("--timeout"), QStringLiteral("1")}, 1, ""},
        {"no finger within the time", {QStringLiteral("identify"), QStringLiteral("--timeout"), QStringLiteral("1")}, 1, ""},
        {"an unknown employee", {QStringLiteral("enroll"), QStringLiteral("NOBODY")}, 1, "NOBODY"},
        {"no verb", {}, 2, ""},
        {"a bad time-out", {QStringLiteral("identify"), QStringLiteral("--timeout"), QStringLiteral("soon")}, 2, ""},
        {"an employee without --for", {QStringLiteral("identify"), QStringLiteral("--employee"), QStringLiteral("ANN")}, 2, ""},
        {"an unknown command", {QStringLiteral("identify"), QStringLiteral("--for"), QStringLiteral("dance")}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A row's arguments follow the word fingerprint, so the row without a verb runs that word
        // alone.
        const CtlResult r = m_ctl.Admin(Data(QStringList{QStringLiteral("fingerprint")} + c.args));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << r.err.toStdString();
    }
    // This has to follow the table, whose time-out rows need the reader switched on.
    ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("workstation"), QStringLiteral("UseFP=0")})).exitCode, 0);
    const CtlResult off = m_ctl.Admin(Data({QStringLiteral("fingerprint"), QStringLiteral("enroll"), QStringLiteral("ANN")}));
    EXPECT_EQ(off.exitCode, 1);
    EXPECT_TRUE(off.err.contains(QStringLiteral("Fingerprint scanner not enabled."))) << off.err.toStdString();
    const CtlResult noRight = m_ctl.Run(Data({QStringLiteral("fingerprint"), QStringLiteral("enroll"), QStringLiteral("ANN")}));
    EXPECT_EQ(noRight.exitCode, 1);
}

}  // namespace
}  // namespace horvik::test
