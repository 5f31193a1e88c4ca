/*
 * Checks how punches wait in a local queue while the database folder is out of reach, and how they
 * are later sent, refused, discarded or accepted. Entries get there in two ways: a listening
 * process reads badges from a pseudo-terminal while the folder is renamed away, or Seed writes
 * them directly. The queue, times and log commands then show what became of them. The queue lies
 * outside the data folder, so it stays reachable during the rename. Counts of output lines include
 * the CSV header, so a list of one line means an empty queue.
 */
#include "timeclock/OfflinePunch.h"
#include "timeclock/PunchQueue.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "app/CtlRunner.h"
#include "devices/PtyPair.h"

namespace horvik::test {
namespace {

// A workstation whose data folder is shared: the queue is in its own folder (HORVIK_HOME), the database
// in "db" beside it. Ann has the badge A1; the clock asks nothing at a punch.
class CtlQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first command runs, so that all of them use the same settings in the
        // test's own folder.
        m_ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), m_ctl.Home().File(QStringLiteral("settings")));
        m_ctl.Init();
        ASSERT_EQ(m_ctl.Admin(Data({QStringLiteral("workstation"), QStringLiteral("OverrideLoc=Yes"),
                                    QStringLiteral("ScanDlg=No")}))
                      .exitCode,
                  0);
        const CtlResult added = m_ctl.Admin(Data({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"),
                                                  QStringLiteral("Name=Ann"), QStringLiteral("ScanID=A1"),
                                                  QStringLiteral("Active=Yes")}));
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        // The add command prints the new employee's link, which Seed needs for its entries.
        m_ann = added.out.trimmed();
    }

    [[nodiscard]] QStringList Data(const QStringList& args) const {
        return QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args;
    }
    [[nodiscard]] QString QueuePath() const { return m_ctl.Home().File(QString::fromLatin1(kPunchQueueFileName)); }
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as a line; trimming removes a carriage return.
    [[nodiscard]] static QStringList Lines(const CtlResult& r) {
        QStringList lines;
        for (const QString& l : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) lines << l.trimmed();
        return lines;
    }
    // The time records' lines after the header.
    [[nodiscard]] int TimeRecordCount() const { return static_cast<int>(Lines(m_ctl.Admin(Data({QStringLiteral("times")}))).size()) - 1; }

    // Renaming makes the path vanish for a running process without losing the data. The folder
    // must be brought back before the next command that reads the database.
    void SetAway(bool away) const {
        const QString there = m_ctl.DataFolder();
        const QString gone = there + QStringLiteral(".away");
        ASSERT_TRUE(away ? QDir().rename(there, gone) : QDir().rename(gone, there));
    }

    // Entries as a crash of the time clock left them.
    void Seed(const std::vector<std::pair<DateTime, PunchAction>>& punches) const {
        // The entries keep the order given here, which need not be the order of their times.
        PunchQueue queue(QueuePath());
        for (const auto& [t, action] : punches) {
            QueuedPunch e;
            e.employee = m_ann;
            e.workstation = QStringLiteral("TESTWS");
            e.punchTime = t;
            e.startTime = t;
            e.action = action;
            (void)queue.Append(e);
        }
    }

    CtlRunner m_ctl;
    QString m_ann;
};

// Polls both output streams until the text has appeared count times, and gives up when the time is
// over or the process has ended. Since seen grows across calls, count is a total since the start:
// the second offline message is awaited with 2, not 1.
bool WaitFor(QProcess& p, QString& seen, const QString& text, int count, int ms) {
    const QDeadlineTimer deadline(ms);
    while (seen.count(text) < count) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
        p.waitForReadyRead(100);
        seen += QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }
    return true;
}

TEST_F(CtlQueueTest, SerialListenQueuesBadgesWhileTheFolderIsAwayAndSendsThemWhenItIsBack) {
    PtyPair pty(m_ctl.Home().File(QStringLiteral("scanner")), m_ctl.Home().File(QStringLiteral("reader")));
    ASSERT_TRUE(pty.Start());
    QProcess listen;
    m_ctl.Start(listen, Data({QStringLiteral("serial-listen"), QStringLiteral("--port"), pty.Near()}));
    QString seen;
    // The folder may go away only after this message, so that the start itself still finds the
    // database.
    ASSERT_TRUE(WaitFor(listen, seen, QStringLiteral("Listening on "), 1, 30'000)) << seen.toStdString();

    SetAway(true);
    ASSERT_TRUE(pty.Send("A1\r"));
    ASSERT_TRUE(WaitFor(listen, seen, QString::fromLatin1(kSavedOfflineText), 1, 30'000)) << seen.toStdString();
    ASSERT_TRUE(pty.Send("A1\r"));
    ASSERT_TRUE(WaitFor(listen, seen, QString::fromLatin1(kSavedOfflineText), 2, 30'000)) << seen.toStdString();
    // Nothing may be reported as sent while the folder is away.
    EXPECT_EQ(seen.count(QStringLiteral(" Sent")), 0);

    SetAway(false);
    ASSERT_TRUE(WaitFor(listen, seen, QStringLiteral(" Sent"), 2, 30'000)) << seen.toStdString();
    listen.terminate();
    ASSERT_TRUE(listen.waitForFinished(30'000));
    EXPECT_EQ(listen.exitCode(), 0);
    // The times list leaves out a segment that is still open, so one record shows that the two
    // scans became a clock-in and its clock-out.
    EXPECT_EQ(TimeRecordCount(), 1);
    EXPECT_EQ(Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}))).size(), 1);
}

TEST_F(CtlQueueTest, ListReplayAndDiscard) {
    // Seeded out of order on purpose: the list and the replay below must both go by punch time,
    // with 08:00 first and 12:00 last.
    Seed({{DateTime::FromParts(2026, 12, 16, 12, 0), PunchAction::ClockOut},
          {DateTime::FromParts(2026, 12, 16, 8, 0), PunchAction::ClockIn},
          {DateTime::FromParts(2026, 12, 16, 9, 0), PunchAction::ClockIn}});
    const CtlResult listed = m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}));
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList lines = Lines(listed);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Id,Time,Employee,Action,State,Reason"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",2026-12-16 08:00:00,ANN,in,waiting,")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",2026-12-16 12:00:00,ANN,out,waiting,")));

    // The second clock-in finds Ann clocked in; the clock-out after it belongs to its segment.
    const CtlResult replayed = m_ctl.Run(Data({QStringLiteral("queue"), QStringLiteral("replay")}));
    // One refusal is enough for exit code 1, though the 08:00 punch was sent. If the clock-out
    // were sent as well, it would close the 08:00 segment at 12:00; it is held back, so that
    // segment stays open and no finished record is listed.
    EXPECT_EQ(replayed.exitCode, 1);
    lines = Lines(replayed);
    ASSERT_EQ(lines.size(), 3) << replayed.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" Sent in ANN 2026-12-16 08:00:00")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Refused: ANN - Ann is already clocked in")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" Refused: An earlier punch of this employee was not sent.")));
    EXPECT_EQ(TimeRecordCount(), 0);

    lines = Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")})));
    // The header and the two refused entries; the sent one has left the queue.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",refused,")));
    const QString id = lines[1].section(QLatin1Char(','), 0, 0);
    const QStringList discard = Data({QStringLiteral("queue"), QStringLiteral("discard"), id});
    // Answering n keeps the entry. The --yes option replaces the question but not the right to
    // discard, so the same command fails without the administrator.
    EXPECT_EQ(m_ctl.Admin(discard, "n\n").exitCode, 1);
    EXPECT_EQ(Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}))).size(), 3);
    EXPECT_EQ(m_ctl.Run(discard + QStringList{QStringLiteral("--yes")}).exitCode, 1) << "the logged-out profile";
    const CtlResult gone = m_ctl.Admin(discard + QStringList{QStringLiteral("--yes")});
    EXPECT_EQ(gone.exitCode, 0) << gone.err.toStdString();
    EXPECT_EQ(Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}))).size(), 2);
    EXPECT_TRUE(m_ctl.Admin(Data({QStringLiteral("log")})).out.contains(QStringLiteral("Queued punch ") + id +
                                                                        QStringLiteral(" discarded")));
    // A missing id and an unknown subcommand are both usage errors.
    EXPECT_EQ(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("discard")})).exitCode, 2);
    EXPECT_EQ(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("jump")})).exitCode, 2);
}

TEST_F(CtlQueueTest, AFileInThePlaceOfTheQueueIsRefusedAndKept) {
    {
        // The inner block closes the file, so its text is on disk before the command opens it.
        QFile f(QueuePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("somebody else's notes\n");
    }
    const CtlResult r = m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(kNotAQueueText).arg(QueuePath()))) << r.err.toStdString();
    // Read again byte by byte, since a refusal must not turn the file into a queue or empty it.
    QFile f(QueuePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("somebody else's notes\n"));
}

TEST_F(CtlQueueTest, ARefusedClockInAndItsClockOutBecomeOneTimeRecordOnAccept) {
    Seed({{DateTime::FromParts(2026, 12, 16, 8, 0), PunchAction::ClockIn},
          {DateTime::FromParts(2026, 12, 16, 9, 0), PunchAction::ClockIn},
          {DateTime::FromParts(2026, 12, 16, 12, 0), PunchAction::ClockOut}});
    EXPECT_EQ(m_ctl.Run(Data({QStringLiteral("queue"), QStringLiteral("replay")})).exitCode, 1);
    const QStringList lines = Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")})));
    ASSERT_EQ(lines.size(), 3);
    // After the replay the list holds the 09:00 clock-in and then the 12:00 clock-out, both
    // refused.
    const QString in = lines[1].section(QLatin1Char(','), 0, 0);
    const QString out = lines[2].section(QLatin1Char(','), 0, 0);
    const QStringList accept = Data({QStringLiteral("queue"), QStringLiteral("accept")});
    EXPECT_EQ(m_ctl.Admin(accept + QStringList{out}).exitCode, 1) << "a clock-out is no proposal of its own";
    const CtlResult accepted = m_ctl.Admin(accept + QStringList{in});
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    // Accepting the clock-in took its clock-out along, so both entries are gone. They form the
    // record from 09:00 to 12:00; the 08:00 clock-in is still open and does not count below.
    EXPECT_EQ(Lines(m_ctl.Admin(Data({QStringLiteral("queue"), QStringLiteral("list")}))).size(), 1);
    const QString times = m_ctl.Admin(Data({QStringLiteral("times")})).out;
    EXPECT_TRUE(times.contains(QStringLiteral("2026-12-16 09:00:00,2026-12-16 12:00:00"))) << times.toStdString();
    EXPECT_EQ(TimeRecordCount(), 1);
    EXPECT_TRUE(m_ctl.Admin(Data({QStringLiteral("log")})).out.contains(QStringLiteral("Queued punch ") + in +
                                                                        QStringLiteral(" made time record ")));
}

}  // namespace
}  // namespace horvik::test
