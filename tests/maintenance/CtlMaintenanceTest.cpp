/*
 * Runs the horvikctl program as a child process and checks what its caller gets: exit codes, the
 * texts on both output streams and the files left on disk. SetUp creates a database with init in a
 * temporary folder, and the tests then issue their commands through Ctl. Because the clock is
 * passed in as an option, the names of the backup archive and the program log are known
 * beforehand. Exit code 1 stands for a refused or failed command here, 2 for wrong usage.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

// horvikctl as a separate program with a private base folder and a fixed "now".
class CtlMaintenance : public ::testing::Test {
protected:
    // The database has to exist before a test can log in or back it up, so a failed init ends the
    // test here.
    void SetUp() override { ASSERT_EQ(Ctl({QStringLiteral("init")}).exitCode, 0); }
    ToolResult Ctl(const QStringList& arguments) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HORVIK_HOME"), m_home.Path());
        env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("TESTWS"));
        env.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        env.insert(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("admin"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HORVIK_CTL_PATH), QStringList{QStringLiteral("--data"), Data(), QStringLiteral("--now"),
                                                             QStringLiteral("2026-12-19 13:30:05")} +
                                                     arguments);
        // Questions read standard input: it ends at once, so they take No unless --yes answers.
        p.closeWriteChannel();
        p.waitForFinished(120'000);
        ToolResult r;
        // A crashed program has no meaningful exit code, so it becomes -1, which none of the tests
        // expects.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Backups, restores and packs are for somebody with their rights: the administrator with the
    // password of a new database.
    [[nodiscard]] static QStringList AsAdmin(QStringList arguments) {
        return QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + arguments;
    }
    [[nodiscard]] QString Data() const { return m_home.File(QStringLiteral("db")); }
    // The name holds the fixed time from Ctl: 13:30:05 becomes 13.30.05. Changing --now means
    // changing this name and the month in ProgramLog.
    [[nodiscard]] QString Archive() const {
        return m_home.File(QStringLiteral("Backup/HVBackup 2026.12.19 13.30.05.zip"));
    }
    [[nodiscard]] QString ProgramLog() const {
        QFile f(m_home.File(QStringLiteral("hvLog Dec.2026.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TempDir m_home;
};

TEST_F(CtlMaintenance, BackupPrintsTheArchivePath) {
    ToolResult r = Ctl(AsAdmin({QStringLiteral("backup")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(QFileInfo(lines.back()).absoluteFilePath(), QFileInfo(Archive()).absoluteFilePath());
    // unzip -t reads the entries and compares their checksums, so a damaged archive fails although
    // its path was printed.
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), Archive()}).exitCode, 0);
}

TEST_F(CtlMaintenance, RestoreAsksAndOnlyYesReplacesTheTables) {
    ASSERT_EQ(Ctl(AsAdmin({QStringLiteral("backup")})).exitCode, 0);
    const QString target = m_home.File(QStringLiteral("restored"));

    // The password is in the environment of this call too, but without --user nobody is logged in.
    // Even --yes does not help, and the refusal comes without the question.
    ToolResult nobody =
        Ctl({QStringLiteral("restore"), Archive(), QStringLiteral("--to"), target, QStringLiteral("--yes")});
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_EQ(nobody.err, QStringLiteral("Sorry.  You must be logged in for this option.\n"));
    EXPECT_FALSE(nobody.err.contains(QStringLiteral("Are you sure")));

    // Without --yes the ended input counts as No: the command exits with 1 and leaves no database
    // in the target.
    ToolResult no = Ctl(AsAdmin({QStringLiteral("restore"), Archive(), QStringLiteral("--to"), target}));
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_TRUE(
        no.err.contains(QStringLiteral("All data in the selected folder will be backed up and replaced. (y/n) No")))
        << no.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/horvik.db")));

    ToolResult yes =
        Ctl(AsAdmin({QStringLiteral("restore"), Archive(), QStringLiteral("--to"), target, QStringLiteral("--yes")}));
    ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.out.contains(QStringLiteral("Please restart Horvik to use the restored data.")));
    // The location that init made comes back with ID 0.
    ToolResult loc = RunTool(QStringLiteral("sqlite3"),
                             {target + QStringLiteral("/horvik.db"), QStringLiteral("SELECT ID, Name FROM Loc")});
    EXPECT_EQ(loc.out, QStringLiteral("0|New Location\n"));
}

TEST_F(CtlMaintenance, RestoreOfABrokenArchiveFailsWithTheReason) {
    const QString broken = m_home.File(QStringLiteral("broken.zip"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first four bytes are the signature of a ZIP entry, so the file starts like an archive
    // but has nothing readable behind it.
    f.write("PK\x03\x04 not really");
    f.close();
    ToolResult r = Ctl(AsAdmin({QStringLiteral("restore"), broken, QStringLiteral("--to"),
                                m_home.File(QStringLiteral("t")), QStringLiteral("--yes")}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Restore error. The archive ") + broken + QStringLiteral(" cannot be read: ")))
        << r.err.toStdString();
}

TEST_F(CtlMaintenance, PackLogsItsSteps) {
    ToolResult r = Ctl(AsAdmin({QStringLiteral("pack")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString log = ProgramLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Status. Begin database pack.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Status. Pack complete.")));
    // The pack leaves a backup as well, under the same fixed name.
    EXPECT_TRUE(QFileInfo::exists(Archive()));
}

TEST_F(CtlMaintenance, RestoreWithoutTargetIsAUsageError) {
    // No user is given, yet the code is 2 and not 1: the missing target is reported rather than
    // the missing log-in.
    EXPECT_EQ(Ctl({QStringLiteral("restore"), Archive()}).exitCode, 2);
}

}  // namespace
}  // namespace horvik::test
