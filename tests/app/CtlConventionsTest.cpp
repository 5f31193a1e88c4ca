/*
 * Runs horvikctl through CtlRunner and pins down what a script calling it can rely on: the exit
 * code, what goes to standard output and what goes to standard error. A command that does its work
 * exits with 0, one that is refused or answered with No exits with 1, and a command line that
 * names an unknown command exits with 2. Tests that need a database call Init first; the others
 * depend on the data folder not having been created yet. The read-only fixture locks the database
 * file after filling it and unlocks it again when the test ends.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace horvik::test {
namespace {

TEST(CtlConventions, HelpAndVersionGoToStandardOutput) {
    CtlRunner ctl;
    const CtlResult help = ctl.Run({QStringLiteral("help")});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: horvikctl ")));
    // The name is searched together with the line break and the two spaces before it, so a command
    // mentioned inside a sentence does not count as listed.
    for (const char* command : {"dump", "passwd", "clock-everyone-out", "restore", "overtime"}) {
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  ") + QString::fromLatin1(command))) << command;
    }
    // All three spellings must print exactly the text of help. The last one puts --data in front,
    // which shows that an option before --help does not change the result.
    for (const QStringList& same :
         {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
          QStringList{QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("--help")}}) {
        const CtlResult r = ctl.Run(same);
        EXPECT_EQ(r.exitCode, 0) << same.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.out, help.out) << same.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.isEmpty());
    }

    const CtlResult dump = ctl.Run({QStringLiteral("help"), QStringLiteral("dump")});
    ASSERT_EQ(dump.exitCode, 0);
    EXPECT_TRUE(dump.out.startsWith(QStringLiteral("usage: horvikctl [OPTIONS] dump TABLE ")));
    EXPECT_TRUE(dump.out.contains(QStringLiteral("example:\n  horvikctl ")));
    // The command's own --help says the same and touches no database.
    const CtlResult own = ctl.Run({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("dump"),
                                   QStringLiteral("Per"), QStringLiteral("--help")});
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_EQ(own.out, dump.out);
    // Two runs above named this folder with --data, so this also shows that asking for help does
    // not create it. The check only means something as long as nothing in this test calls Init.
    EXPECT_FALSE(QFileInfo::exists(ctl.DataFolder()));

    const CtlResult version = ctl.Run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, line break included, so this text has to change together with
    // the version number.
    EXPECT_EQ(version.out, QStringLiteral("2023.10290\n"));

    const CtlResult unknown = ctl.Run({QStringLiteral("help"), QStringLiteral("bogus")});
    EXPECT_EQ(unknown.exitCode, 2);
    // The message goes to standard error alone, so a caller that captures standard output does not
    // mistake it for help text.
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("unknown command bogus\n")));
}

TEST(CtlConventions, MessagesPrintTheirLineBreaksPlain) {
    CtlRunner ctl;
    ASSERT_EQ(ctl.Run({QStringLiteral("--demo"), QStringLiteral("init")}).exitCode, 0);
    // Set only after init has succeeded, so the wrong password affects just the login below. The
    // failed login is used because its message spans several lines.
    ctl.SetVariable(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("wrong"));
    const CtlResult r = ctl.Run(
        {QStringLiteral("--demo"), QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")});
    EXPECT_EQ(r.exitCode, 1);
    // A carriage return anywhere in the message fails the test, not only one next to a line break.
    EXPECT_FALSE(r.err.contains(QLatin1Char('\r')));
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("NOTE: You are using the DEMO data.\n\nBy default all employee passwords "
                                      "are the same as the Employee ID\n")))
        << r.err.toStdString();
}

TEST(CtlConventions, AFolderWithoutADatabaseIsRefusedButInitCreatesOne) {
    CtlRunner ctl;
    const QString folder = QDir::toNativeSeparators(ctl.DataFolder());
    // The folder appears twice, once as the place searched and once inside the suggested command.
    // Both use native separators, hence the conversion above.
    const QString refusal = QStringLiteral("No Horvik database in ") + folder + QStringLiteral(" (horvikctl --data ") +
                            folder + QStringLiteral(" init creates one).\n");
    for (const QStringList& args :
         {QStringList{QStringLiteral("dump"), QStringLiteral("Per")}, QStringList{QStringLiteral("check")},
          QStringList{QStringLiteral("clocked-in")}, QStringList{QStringLiteral("rights")},
          QStringList{QStringLiteral("punch"), QStringLiteral("in"), QStringLiteral("ANN")}}) {
        // The --data prefix is added here rather than in the list, so args.front() is the
        // command's own name and can label a failure.
        const CtlResult r = ctl.Admin(QStringList{QStringLiteral("--data"), ctl.DataFolder()} + args);
        EXPECT_EQ(r.exitCode, 1) << args.front().toStdString();
        EXPECT_EQ(r.err, refusal) << args.front().toStdString();
        // Checked after each command, not once at the end: a command that failed but left a
        // database behind would otherwise change the situation for the ones after it.
        EXPECT_FALSE(QFileInfo::exists(ctl.DataFolder() + QStringLiteral("/horvik.db")));
    }
    // The same dump that was refused above succeeds once the database exists, so the refusal came
    // from the missing database and not from the arguments.
    ctl.Init();
    EXPECT_EQ(
        ctl.Admin({QStringLiteral("--data"), ctl.DataFolder(), QStringLiteral("dump"), QStringLiteral("Per")}).exitCode,
        0);
}

TEST(CtlConventions, ADamagedDatabaseFileIsNamedWithWhatToDo) {
    CtlRunner ctl;
    // QFile::open creates a file but not the folder it lies in, and no Init has run here to make
    // it.
    QDir().mkpath(ctl.DataFolder());
    const QString path = QDir(ctl.DataFolder()).filePath(QStringLiteral("horvik.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and is not empty, but holds nothing except the letter x, so it cannot pass
    // for a new database.
    file.write(QByteArray(8192, 'x'));
    file.close();
    // init is included because it creates a database where there is none. Here it must report the
    // damaged file as dump does instead of starting afresh.
    for (const QStringList& args :
         {QStringList{QStringLiteral("init")}, QStringList{QStringLiteral("dump"), QStringLiteral("Per")}}) {
        const CtlResult r = ctl.Admin(QStringList{QStringLiteral("--data"), ctl.DataFolder()} + args);
        EXPECT_EQ(r.exitCode, 1) << args.front().toStdString();
        EXPECT_EQ(r.err, QDir::toNativeSeparators(path) +
                             QStringLiteral(" is not a Horvik database or is damaged; restore a backup.\n"))
            << args.front().toStdString();
    }
}

// A database file nobody may write, not even this test's user: read with the file mode, or as root
// with the immutable attribute.
class CtlReadOnly : public ::testing::Test {
protected:
    // The order matters: the database is created and given its one department while it can still
    // be written, and only then locked. Removing the permissions is enough for an ordinary user;
    // root may write regardless, so the immutable attribute is tried next. If the file is still
    // writable after that, the test is skipped, because the refusals could not occur.
    void SetUp() override {
        m_ctl.Init();
        ASSERT_EQ(Admin({QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=SHOP")}).exitCode, 0);
        QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // A new QFileInfo is made for each question, since an existing one may answer from what it
        // cached before the change.
        if (QFileInfo(File()).isWritable())
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), File()}) == 0;
        if (QFileInfo(File()).isWritable()) GTEST_SKIP() << "the database file cannot be made read-only here";
    }
    // googletest calls this even when SetUp skipped the test. An immutable file can be neither
    // changed nor deleted, so the attribute must come off before anything can clean up the folder.
    // The file mode may stay, as deleting a file depends on the rights to its folder.
    void TearDown() override {
        if (m_immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), File()});
    }
    [[nodiscard]] QString File() const { return QDir(m_ctl.DataFolder()).filePath(QStringLiteral("horvik.db")); }
    CtlResult Admin(const QStringList& args) const {
        return m_ctl.Admin(QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args);
    }

    CtlRunner m_ctl;
    // True only if chattr ran and exited with 0. QProcess::execute returns a negative number when
    // the program cannot be started, so a system without chattr leaves this false and TearDown
    // does nothing.
    bool m_immutable = false;
};

TEST_F(CtlReadOnly, TheReadingCommandsServeAndTheWritingOnesAreRefused) {
    // The first entry is run again after the loop to compare its output, so the Dept dump has to
    // stay in front.
    const QStringList readers[] = {
        {QStringLiteral("dump"), QStringLiteral("Dept"), QStringLiteral("--fields"), QStringLiteral("ID")},
        {QStringLiteral("log")},
        {QStringLiteral("times")},
        {QStringLiteral("clocked-in")},
        {QStringLiteral("overtime"), QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"),
         QStringLiteral("2026-12-07")},
        {QStringLiteral("check")},
    };
    for (const QStringList& args : readers) {
        const CtlResult r = Admin(args);
        EXPECT_EQ(r.exitCode, 0) << args.front().toStdString() << ": " << r.err.toStdString();
    }
    // Exit code 0 alone would not show that anything was read. The header and the SHOP row prove
    // that the record added in SetUp comes back.
    EXPECT_EQ(ParseCsv(Admin(readers[0]).out), (QList<QStringList>{{QStringLiteral("ID")}, {QStringLiteral("SHOP")}}));

    const QString refusal =
        QStringLiteral("The database ") + QDir::toNativeSeparators(File()) + QStringLiteral(" is read-only.\n");
    // init and backup stand beside the commands that add records: on a locked file they must give
    // the same refusal.
    const QStringList writers[] = {
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=MORE")},
        {QStringLiteral("init")},
        {QStringLiteral("punch"), QStringLiteral("in"), QStringLiteral("ADMIN")},
        {QStringLiteral("backup")},
    };
    for (const QStringList& args : writers) {
        const CtlResult r = Admin(args);
        EXPECT_EQ(r.exitCode, 1) << args.front().toStdString();
        EXPECT_EQ(r.err, refusal) << args.front().toStdString();
    }
}

// clock-everyone-out without --yes reads its answer from standard input.
TEST(CtlConventions, QuestionsAreAnsweredOnStandardInputAndNoAtItsEnd) {
    CtlRunner ctl;
    ctl.Init();
    const QStringList data = {QStringLiteral("--data"), ctl.DataFolder()};
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"),
                                           QStringLiteral("Active=Yes")})
                  .exitCode,
              0);
    ASSERT_EQ(ctl.Admin(data + QStringList{QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"),
                                           QStringLiteral("boClkInNotes=No"), QStringLiteral("boClkoutNotes=No"),
                                           QStringLiteral("boAskLunch=No"), QStringLiteral("ShowTimeDlg=No")})
                  .exitCode,
              0);
    struct Case {
        QByteArray input;
        bool clockedOut;
    };
    // Empty input stands for an end of input before any answer and counts as No. "maybe" is
    // followed by the end of input and so ends as No too, while "later" followed by "yes" clocks
    // everyone out, so an unclear answer leads to reading another line. "NO" and "Yes" show that
    // capitals make no difference.
    const Case cases[] = {
        {"", false},   {"n\n", false},  {"NO\n", false},        {"maybe\n", false},
        {"y\n", true}, {"Yes\n", true}, {"later\nyes\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.constData());
        // Each case needs Ann clocked in at its start, which works only if the case before it left
        // her clocked out.
        const CtlResult in =
            ctl.Run(data + QStringList{QStringLiteral("punch"), QStringLiteral("in"), QStringLiteral("ANN")});
        ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
        const CtlResult r = ctl.Admin(data + QStringList{QStringLiteral("clock-everyone-out")}, c.input);
        EXPECT_EQ(r.exitCode, c.clockedOut ? 0 : 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Are you sure you want to clock everyone out ? (y/n) ")));
        // The dump begins with a header row, so 1 row means nobody is clocked in and 2 rows mean
        // Ann still is.
        const int rows = static_cast<int>(
            ParseCsv(ctl.Admin(data + QStringList{QStringLiteral("dump"), QStringLiteral("In")}).out).size());
        EXPECT_EQ(rows, c.clockedOut ? 1 : 2);
        // After a No, Ann is still clocked in and the next punch in would find her there. Clocking
        // out with --yes resets the state and also shows that this option needs no input.
        if (!c.clockedOut) {
            ASSERT_EQ(
                ctl.Admin(data + QStringList{QStringLiteral("clock-everyone-out"), QStringLiteral("--yes")}).exitCode,
                0);
        }
    }
}

}  // namespace
}  // namespace horvik::test
