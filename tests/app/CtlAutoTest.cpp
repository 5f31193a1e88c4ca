/*
 * Drives the automatic tasks of the command-line tool through scripted days and compares printed
 * lines, exit codes and dumped tables. Time and workstation are simulated: the fixture passes the
 * time with --now and the workstation name through COMPUTERNAME, so the timed steps do not depend
 * on the wall clock. A test starts with Ann clocked in at 08:00, and its steps build on one
 * another because they work on the same data folder. Calls normally go through At, which picks the
 * administrator or the user named in the arguments; the few that must run with nobody logged in go
 * straight to the runner.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace horvik::test {
namespace {

// A location that asks nothing at the time clock, shows no status messages, clocks everyone out
// between 23:00 and 23:59 and was backed up at the start of the day; Ann works from 08:00 on
// workstation WS1.
class CtlAuto : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion(false);
        // Init does not go through At, so it gets its workstation name here; At sets the name
        // again for each later command.
        m_ctl.SetVariable(QStringLiteral("COMPUTERNAME"), QStringLiteral("WS1"));
        m_ctl.Init();
        Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann"),
            QStringLiteral("Active=Yes")});
        // AutoOut and AutoOut2 are the two ends of the clock-out window. With LastBackup at
        // midnight of the 16th, a pass at 23:00 comes 23 hours after it, so no backup line mixes
        // with the expected output of that day.
        Ok({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boClkInNotes=No"),
            QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No"), QStringLiteral("ShowTimeDlg=No"),
            QStringLiteral("Use Auto Out=Yes"), QStringLiteral("AutoOut=23:00:00"), QStringLiteral("AutoOut2=23:59:00"),
            QStringLiteral("LastBackup=2026-12-16 00:00:00")});
        Ok({QStringLiteral("punch"), QStringLiteral("in"), QStringLiteral("ANN")}, QStringLiteral("08:00:00"));
    }

    // As the administrator, unless the arguments name a --user of their own.
    CtlResult At(const QString& time, QStringList args, const QString& workstation = QStringLiteral("WS1")) {
        // The name stays set after the call. After a pass for WS2, a direct call of the runner
        // still runs as WS2 until somebody sets it back.
        m_ctl.SetVariable(QStringLiteral("COMPUTERNAME"), workstation);
        const bool ownUser = args.contains(QStringLiteral("--user"));
        // Prepending builds the list back to front: the result reads --now, time, --data, folder
        // and then the command with its own arguments.
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        // An empty time leaves --now out altogether. The setup and dump calls do that; commands
        // whose result is compared by time pass one, as 08:00:00 becomes 2026-12-16 08:00:00.
        if (!time.isEmpty()) {
            args.prepend(QStringLiteral("2026-12-16 ") + time);
            args.prepend(QStringLiteral("--now"));
        }
        return ownUser ? m_ctl.Run(args) : m_ctl.Admin(args);
    }

    // A failing command is reported with its error text but does not stop the test, so later
    // failures may only follow from the first one.
    QString Ok(const QStringList& args, const QString& time = {}) {
        const CtlResult r = At(time, args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    // One pass of the automatic tasks: its lines.
    QStringList Pass(const QString& time, const QString& workstation = QStringLiteral("WS1")) {
        const CtlResult r = At(time, {QStringLiteral("auto-tasks")}, workstation);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Skipping empty parts drops the piece after the last line break, so the list can be
        // compared as a whole and an extra line fails the test.
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Row 0 is the header. A size of 2 therefore means one record, and a size of 1 an empty table.
    QList<QStringList> Table(const QString& table) { return ParseCsv(Ok({QStringLiteral("dump"), table})); }

    CtlRunner m_ctl;
};

TEST_F(CtlAuto, AScriptedDayEndsWithTheAutomaticClockOutAtClosingTime) {
    // The holder of the claim prints this line again on its later passes, so a pass with nothing
    // else to do consists of exactly this line.
    EXPECT_EQ(Pass(QStringLiteral("12:00:00")), QStringList{QStringLiteral("claimed the automatic tasks for WS1")});
    EXPECT_EQ(Pass(QStringLiteral("22:59:00")), QStringList{QStringLiteral("claimed the automatic tasks for WS1")});
    ASSERT_EQ(Table(QStringLiteral("In")).size(), 2);

    // The start of the window belongs to it: 22:59:00 left Ann alone, 23:00:00 clocks her out.
    const QStringList closing = Pass(QStringLiteral("23:00:00"));
    EXPECT_EQ(closing, (QStringList{QStringLiteral("claimed the automatic tasks for WS1"),
                                    QStringLiteral("clock-out ANN 2026-12-16 23:00:00 AUTO Clockout: clocked in "
                                                   "between 23:00:00 and 23:59:00")}));
    // Clocking out moves the record: only the header remains in In, and Times gains one row with
    // both ends of the work time.
    EXPECT_EQ(Table(QStringLiteral("In")).size(), 1);
    const QList<QStringList> times = Table(QStringLiteral("Times"));
    ASSERT_EQ(times.size(), 2);
    const QStringList& header = times[0];
    // Columns are looked up by name in the header, so the test does not depend on their order. An
    // unknown name gives -1, which at() does not accept, so a renamed column has to be renamed
    // here too.
    EXPECT_EQ(times[1].at(header.indexOf(QStringLiteral("In Date"))), QStringLiteral("2026-12-16 08:00:00"));
    EXPECT_EQ(times[1].at(header.indexOf(QStringLiteral("Out Date"))), QStringLiteral("2026-12-16 23:00:00"));
    EXPECT_EQ(times[1].at(header.indexOf(QStringLiteral("OutWS"))), QStringLiteral("WS1"));
    EXPECT_EQ(times[1].at(header.indexOf(QStringLiteral("Notes"))),
              QStringLiteral("AUTO Clockout: clocked in between 23:00:00 and 23:59:00"));

    // WS1 gave a sign of life a minute ago: WS2 does not take the claim; eleven minutes later it does.
    EXPECT_EQ(Pass(QStringLiteral("23:01:00"), QStringLiteral("WS2")),
              QStringList{QStringLiteral("the automatic tasks run on WS1")});
    // The last pass of WS1 was at 23:00:00, so 23:01:00 is one minute after it and 23:11:00
    // eleven.
    EXPECT_EQ(Pass(QStringLiteral("23:11:00"), QStringLiteral("WS2")),
              QStringList{QStringLiteral("claimed the automatic tasks for WS2")});
    // The earlier holder has no priority: one minute after WS2 took over, WS1 is turned away just
    // as WS2 was before.
    EXPECT_EQ(Pass(QStringLiteral("23:12:00")), QStringList{QStringLiteral("the automatic tasks run on WS2")});

    // An argument that auto-tasks does not know is a usage error, exit code 2, and not a failed
    // run, which gives 1.
    EXPECT_EQ(At(QStringLiteral("23:12:00"), {QStringLiteral("auto-tasks"), QStringLiteral("--all")}).exitCode, 2);
}

// A database opened locally is this computer's alone, as the desktop program treats it: whatever
// workstation AutoWS names, this one clocks out and makes the daily backup, once a day.
TEST_F(CtlAuto, ALocalDatabaseHasItsRowsHandledAndItsDailyBackupHere) {
    // This pass gives the claim to WS1, so that the next one, made from WS2, shows a refused claim
    // and a clock-out side by side.
    EXPECT_EQ(Pass(QStringLiteral("22:59:00")), QStringList{QStringLiteral("claimed the automatic tasks for WS1")});
    EXPECT_EQ(Pass(QStringLiteral("23:00:00"), QStringLiteral("WS2")),
              (QStringList{QStringLiteral("the automatic tasks run on WS1"),
                           QStringLiteral("clock-out ANN 2026-12-16 23:00:00 AUTO Clockout: clocked in "
                                          "between 23:00:00 and 23:59:00")}));
    const QDir backups(m_ctl.Home().File(QStringLiteral("Backup")));
    EXPECT_TRUE(backups.entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());

    // The next day the backup of the day before is more than a day old.
    m_ctl.SetVariable(QStringLiteral("COMPUTERNAME"), QStringLiteral("WS1"));
    // At puts 16 December before its times, so the next day needs a helper that takes the full
    // date. It also uses Run without a user, which shows that the tasks work with nobody logged
    // in.
    const auto pass = [this](const QString& when) {
        const CtlResult r = m_ctl.Run({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("--now"), when,
                                       QStringLiteral("auto-tasks")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    };
    // The archive is named after the simulated time of the pass, with dots in place of dashes and
    // colons: 2026-12-17 00:00:01 gives 2026.12.17 00.00.01.
    const QString archive = backups.filePath(QStringLiteral("HVBackup 2026.12.17 00.00.01.zip"));
    // This is 24 hours and one second after the LastBackup set in the fixture.
    const QString first = pass(QStringLiteral("2026-12-17 00:00:01"));
    EXPECT_TRUE(first.contains(QStringLiteral("Backup to ") + archive + QStringLiteral(" complete.")))
        << first.toStdString();
    ASSERT_TRUE(QFileInfo::exists(archive));
    QProcess unzip;
    // With -t unzip checks the archive without extracting anything. The program must be installed:
    // if it cannot start, waitForFinished returns false and the test stops at the next line.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    ASSERT_TRUE(unzip.waitForFinished(60'000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    const QList<QStringList> loc = Table(QStringLiteral("Loc"));
    ASSERT_EQ(loc.size(), 2);
    // The backup writes its own time back to the location, and the next day is counted from there.
    EXPECT_EQ(loc[1].at(loc[0].indexOf(QStringLiteral("LastBackup"))), QStringLiteral("2026-12-17 00:00:01"));

    // Only twelve hours have passed since the new LastBackup, so there is no second archive.
    const QString again = pass(QStringLiteral("2026-12-17 12:00:00"));
    EXPECT_FALSE(again.contains(QStringLiteral("Backup to "))) << again.toStdString();
    EXPECT_EQ(backups.entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 1);
}

// Lunch with a 30-minute allowance on a workstation that sounds no alarms, then on one that does: the
// alarm and the automatic pause each print a line.
TEST_F(CtlAuto, AlarmsAndAutomaticPausesOnlyWhereAlarmsSound) {
    Ok({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("ShowRemain=Yes"),
        QStringLiteral("LunchAlarmMins=30"), QStringLiteral("LunchAlarm=Yes"),
        QStringLiteral("LunchAlarmFile=lunch.wav"), QStringLiteral("AutoPauseLunch=Yes")});
    Ok({QStringLiteral("punch"), QStringLiteral("pause"), QStringLiteral("ANN"), QStringLiteral("--kind"),
        QStringLiteral("lunch")},
       QStringLiteral("12:00:00"));

    // Lunch began at 12:00, so its 30 minutes end at 12:30. With NoAlarms=Yes the pass prints
    // neither the alarm nor the pause.
    Ok({QStringLiteral("workstation"), QStringLiteral("NoAlarms=Yes")});
    EXPECT_EQ(Pass(QStringLiteral("12:30:00")), QStringList{QStringLiteral("claimed the automatic tasks for WS1")});
    // The silent pass did not use up the alarm: once sounds are allowed again, the same lunch
    // raises it at 12:31.
    Ok({QStringLiteral("workstation"), QStringLiteral("NoAlarms=No")});
    EXPECT_EQ(Pass(QStringLiteral("12:31:00")),
              (QStringList{QStringLiteral("claimed the automatic tasks for WS1"),
                           QStringLiteral("alarm ANN 2026-12-16 12:31:00 lunch lunch.wav"),
                           QStringLiteral("pause ANN 2026-12-16 12:31:00 lunch")}));
    // Unlike a clock-out, the automatic pause keeps the row in In and only changes its type from
    // lunch to Pause.
    const QList<QStringList> in = Table(QStringLiteral("In"));
    ASSERT_EQ(in.size(), 2);
    EXPECT_EQ(in[1].at(in[0].indexOf(QStringLiteral("In HT"))), QStringLiteral("Pause"));
    // A paused row raises no alarm.
    EXPECT_EQ(Pass(QStringLiteral("12:32:00")), QStringList{QStringLiteral("claimed the automatic tasks for WS1")});
}

TEST_F(CtlAuto, ClockEveryoneOutNeedsTheRightAndAYes) {
    Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=BOSS"), QStringLiteral("Name=Boss"),
        QStringLiteral("Active=Yes"), QStringLiteral("Sec=000000000002")});
    // The password command reads the new password twice from its input, hence the repeated line.
    ASSERT_EQ(
        m_ctl
            .Admin({QStringLiteral("--data"), m_ctl.DataFolder(), QStringLiteral("passwd"), QStringLiteral("BOSS")},
                   "boss\nboss\n")
            .exitCode,
        0);
    const QStringList out = {QStringLiteral("clock-everyone-out")};
    const QStringList yes = {QStringLiteral("clock-everyone-out"), QStringLiteral("--yes")};

    // There is no --no option, so this ends as a usage error before any question is asked.
    EXPECT_EQ(At(QStringLiteral("17:00:00"), {QStringLiteral("clock-everyone-out"), QStringLiteral("--no")}).exitCode,
              2);
    // At would run this as the administrator because no --user is given, so the case with nobody
    // logged in calls Run itself.
    const CtlResult nobody = m_ctl.Run(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + yes);
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_EQ(nobody.err, QStringLiteral("Sorry.  You must be logged in for this option.\n"));

    // The login of --user takes its password from this variable, so it has to be set before the
    // two runs as BOSS.
    m_ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("boss"));
    const CtlResult declined =
        At(QStringLiteral("17:00:00"), QStringList{QStringLiteral("--user"), QStringLiteral("BOSS")} + out);
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.err.contains(QStringLiteral("Are you sure you want to clock everyone out ? (y/n) No")))
        << declined.err.toStdString();
    // The declined question leaves Ann clocked in: the header and her row.
    EXPECT_EQ(Table(QStringLiteral("In")).size(), 2);

    const CtlResult done =
        At(QStringLiteral("17:00:00"), QStringList{QStringLiteral("--user"), QStringLiteral("BOSS")} + yes);
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_TRUE(done.out.endsWith(
        QStringLiteral("clock-out ANN 2026-12-16 17:00:00 Automatic clockout by manager on 16 Dec 2026 17:00:00\n")))
        << done.out.toStdString();
    EXPECT_EQ(Table(QStringLiteral("In")).size(), 1);
    EXPECT_EQ(Table(QStringLiteral("Times")).size(), 2);
}

}  // namespace
}  // namespace horvik::test
