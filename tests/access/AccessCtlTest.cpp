/*
 * Runs the horvikctl program as a child process and checks exit codes, standard output and
 * standard error, so log-in, rights and password rules are tested from the outside. Ctl() starts
 * one run with a private database and environment and collects its result; state passes from run
 * to run only through what the program stores. A second fixture adds two employees with different
 * profiles for the tests of rights. The last test drives the password prompts through a
 * pseudo-terminal instead of a pipe.
 */
#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <map>
#include <vector>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// The result of one run. An exit code of -1 means that the program did not end normally, which
// matches none of the codes the tests expect.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// horvikctl as its own process on a private database, settings store and base folder.
class AccessCtlTest : public ::testing::Test {
protected:
    // The database has to be initialised before any other command, so a failure here ends the test
    // at once.
    void SetUp() override { ASSERT_EQ(Ctl({QStringLiteral("init")}).exitCode, 0); }
    // Starts from the caller's environment and replaces what would tie the run to the machine: the
    // folders, the computer name and the password.
    QProcessEnvironment Environment(const QString& password) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HORVIK_HOME"), m_home.File(QStringLiteral("home")));
        env.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("TESTWS"));
        // Null and empty differ here. Null removes the variable, so a value inherited from the
        // caller cannot log the run in by accident; an empty string would be passed on as an empty
        // password.
        if (password.isNull()) {
            env.remove(QStringLiteral("HORVIK_PASSWORD"));
        } else {
            env.insert(QStringLiteral("HORVIK_PASSWORD"), password);
        }
        return env;
    }
    CtlRun Ctl(QStringList args, const QString& password = QString(), const QByteArray& input = {}) {
        // The two prepends run in reverse order: {"rights"} becomes "--data", the database folder,
        // "rights".
        args.prepend(m_home.File(QStringLiteral("db")));
        args.prepend(QStringLiteral("--data"));
        QProcess p;
        p.setProcessEnvironment(Environment(password));
        p.start(QStringLiteral(HORVIK_CTL_PATH), args);
        p.waitForStarted();
        if (!input.isEmpty()) p.write(input);
        // Closing the channel gives the program an end of input, so a command that reads more than
        // was given does not wait for it.
        p.closeWriteChannel();
        // The limit is two minutes, well above Qt's default of 30 seconds, for slow machines.
        p.waitForFinished(120'000);
        CtlRun r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Drops empty lines, including the one after the final newline. A carriage return stays at the
    // end of its line.
    static QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    TempDir m_home;
};

TEST_F(AccessCtlTest, UserIsRefusedWithTheIdentityDialogsMessage) {
    struct Case {
        const char* label;
        const char* id;
        QString password;  // null: HORVIK_PASSWORD unset
        const char* message;
    };
    // The null password of the second row leaves HORVIK_PASSWORD unset, which gives a different
    // message from a wrong one.
    const Case cases[] = {
        {"a wrong password", "ADMIN", QStringLiteral("nope"), "Invalid password"},
        {"no password", "ADMIN", QString(), "Please enter your password."},
        {"an unknown employee", "NOBODY", QStringLiteral("x"), "No employee has the ID \"NOBODY\"."},
    };
    for (const Case& c : cases) {
        const CtlRun r =
            Ctl({QStringLiteral("--user"), QString::fromLatin1(c.id), QStringLiteral("rights")}, c.password);
        EXPECT_EQ(r.exitCode, 1) << c.label;
        // A refused run must print nothing of the list it was asked for.
        EXPECT_TRUE(r.out.isEmpty()) << c.label;
        EXPECT_TRUE(Lines(r.err).contains(QString::fromLatin1(c.message))) << c.label << ": " << r.err.toStdString();
    }
}

TEST_F(AccessCtlTest, AWrongPasswordIsInTheLogWithoutWhatWasTyped) {
    // Makes one failed log-in with a password that is easy to search for, and below it a
    // successful one, so the log can show that only the failure is recorded.
    EXPECT_EQ(
        Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")}, QStringLiteral("Guess1"))
            .exitCode,
        1);
    EXPECT_EQ(
        Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")}, QStringLiteral("admin"))
            .exitCode,
        0);
    const CtlRun log = Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("log")}, QStringLiteral("admin"));
    ASSERT_EQ(log.exitCode, 0) << log.err.toStdString();
    // The count must be one: neither the good log-in nor the run that reads the log may add such
    // an entry.
    EXPECT_EQ(log.out.count(QStringLiteral("Invalid password for ADMIN - Administrator (Log In)")), 1)
        << log.out.toStdString();
    // Case is ignored, so a folded form of the typed password would be found as well.
    EXPECT_FALSE(log.out.contains(QStringLiteral("Guess1"), Qt::CaseInsensitive));
}

TEST_F(AccessCtlTest, TheLastAdministratorCannotBeDeletedOrDemoted) {
    const QString admin = QStringLiteral("admin");
    const QStringList asAdmin = {QStringLiteral("--user"), QStringLiteral("ADMIN")};
    const CtlRun dump = Ctl(asAdmin + QStringList{QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                                                  QStringLiteral("Link"), QStringLiteral("--where"), QStringLiteral("ID=ADMIN")},
                            admin);
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    // The first line is the header, so the link is on the second. If it is missing, value() gives
    // an empty string, which the assertion below catches.
    const QString link = Lines(dump.out).value(1).trimmed();
    ASSERT_FALSE(link.isEmpty());
    // A command that must fail with exit code 1, and the text it must print.
    struct Refusal {
        QStringList args;
        QString message;
    };
    // The employee screen keeps the administrator active; the write path itself keeps the last one.
    const Refusal refused[] = {
        {{QStringLiteral("set"), QStringLiteral("Per"), link, QStringLiteral("Active=No")},
         QStringLiteral("Field \"Active\" is read-only on this screen.")},
        {{QStringLiteral("delete"), QStringLiteral("Per"), link, QStringLiteral("--yes")},
         QStringLiteral("The last administrator cannot be removed.")},
    };
    for (const Refusal& refusal : refused) {
        const CtlRun r = Ctl(asAdmin + refusal.args, admin);
        EXPECT_EQ(r.exitCode, 1) << refusal.args.join(QLatin1Char(' ')).toStdString();
        // A part of the output is enough here, because standard error may also carry the warning
        // about the initial password.
        EXPECT_TRUE(r.err.contains(refusal.message)) << r.err.toStdString();
    }
    // Still there and active: the next start makes no new administrator with the initial password.
    CtlRun after = Ctl(
        asAdmin + QStringList{QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("ID,Active")},
        admin);
    // The lines of the dump end with a carriage return, which Lines() leaves in place. Comparing
    // the whole list also shows that no second employee has appeared.
    EXPECT_EQ(Lines(after.out.remove(QLatin1Char('\r'))),
              (QStringList{QStringLiteral("ID,Active"), QStringLiteral("ADMIN,Yes")}));
}

TEST_F(AccessCtlTest, RightsAreThoseOfTheUserOrOfNobody) {
    const CtlRun nobody = Ctl({QStringLiteral("rights")});
    ASSERT_EQ(nobody.exitCode, 0) << nobody.err.toStdString();
    const QStringList loggedOut = Lines(nobody.out);
    // Clocking in must work without a log-in, while the employee screen and a user's own times
    // need one.
    EXPECT_TRUE(loggedOut.contains(QStringLiteral("CMCLOCKIN")));
    EXPECT_FALSE(loggedOut.contains(QStringLiteral("FVPer")));
    EXPECT_FALSE(loggedOut.contains(QStringLiteral("SHOWOWNTIMES")));

    // The administrator made at the first start has the initial password, in any case, and is told so.
    const CtlRun admin =
        Ctl({QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("rights")}, QStringLiteral("admin"));
    ASSERT_EQ(admin.exitCode, 0) << admin.err.toStdString();
    EXPECT_TRUE(admin.err.contains(QStringLiteral("Warning: You should change the administrator password.")));
    const QStringList rights = Lines(admin.out);
    // Pins the start of the list as well as its content.
    EXPECT_EQ(rights.front(), QStringLiteral("FVPer"));
    EXPECT_TRUE(rights.contains(QStringLiteral("USERREPORT50")));
    // Even the administrator's list leaves this one out, so the list is not simply every name
    // there is.
    EXPECT_FALSE(rights.contains(QStringLiteral("DISABLETASKBAR")));
    const QStringList asAdmin = {QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")};
    // Naming oneself must give the same list as naming nobody.
    EXPECT_EQ(Lines(Ctl(asAdmin + QStringList{QStringLiteral("ADMIN")}, QStringLiteral("admin")).out), rights);
    // Another employee's rights are the security profiles' to show.
    const CtlRun refused = Ctl({QStringLiteral("rights"), QStringLiteral("ADMIN")});
    EXPECT_EQ(refused.exitCode, 1);
    // The whole of standard error is compared, so the refusal must be the only line.
    EXPECT_EQ(refused.err, QStringLiteral("Sorry.  You must be logged in for this option.\n"));

    const CtlRun unknown = Ctl(asAdmin + QStringList{QStringLiteral("NOBODY")}, QStringLiteral("admin"));
    EXPECT_EQ(unknown.exitCode, 1);
    // The warning about the initial password comes first on standard error, so only the last line
    // is the refusal.
    EXPECT_EQ(Lines(unknown.err).back(), QStringLiteral("No employee has the ID \"NOBODY\"."));
}

// The current password comes from HORVIK_PASSWORD and the two new entries from standard input, one
// on each line.
TEST_F(AccessCtlTest, PasswdSetsTheNewPasswordWhenBothEntriesAgree) {
    const QStringList passwd = {QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("passwd"),
                                QStringLiteral("ADMIN")};
    // The entries differ only in case, which is enough for a mismatch. The run after it still logs
    // in with the initial password, so nothing was changed.
    const CtlRun mismatch = Ctl(passwd, QStringLiteral("admin"), "Blue42\nblue42\n");
    EXPECT_EQ(mismatch.exitCode, 1);
    EXPECT_TRUE(Lines(mismatch.err).contains(QStringLiteral("New passwords do not match")));

    const CtlRun changed = Ctl(passwd, QStringLiteral("admin"), "Blue42\nBlue42\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(changed.out, QStringLiteral("changed\n"));

    const QStringList asAdmin = {QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("add"),
                                 QStringLiteral("Dept"), QStringLiteral("ID=SHOP")};
    // The old password must fail now, in any case.
    EXPECT_EQ(Ctl(asAdmin, QStringLiteral("ADMIN")).exitCode, 1);
    // The password was set as "Blue42"; "BLUE42" is accepted because a log-in ignores case.
    const CtlRun added = Ctl(asAdmin, QStringLiteral("BLUE42"));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The warning goes away once the initial password has been replaced.
    EXPECT_FALSE(added.err.contains(QStringLiteral("Warning")));

    // The write is stamped with the user, and nothing in the log or the table shows the password.
    auto asAdminNow = [this](const QStringList& args) {
        return Ctl(QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + args, QStringLiteral("Blue42"));
    };
    const CtlRun admin = asAdminNow(
        {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("Link,Password")});
    const QList<QStringList> per = ParseCsv(admin.out);
    // The header and one employee. The password column shows a fixed mask, whatever is stored.
    ASSERT_EQ(per.size(), 2);
    EXPECT_EQ(per[1][1], QStringLiteral("********"));
    const QList<QStringList> dept = ParseCsv(asAdminNow({QStringLiteral("dump"), QStringLiteral("Dept"),
                                                         QStringLiteral("--fields"), QStringLiteral("Add User")})
                                                 .out);
    ASSERT_EQ(dept.size(), 2);
    // The department's "Add User" field must hold the link of the administrator who added it.
    EXPECT_EQ(dept[1][0], per[1][0]);
    const CtlRun log = asAdminNow({QStringLiteral("log")});
    EXPECT_FALSE(log.out.contains(QStringLiteral("Blue42"), Qt::CaseInsensitive));
    // The name of the hash method would give away a stored hash in the log, so it must be absent
    // as well.
    EXPECT_FALSE(log.out.contains(QStringLiteral("argon2")));
    // The change itself is logged with a mask for the old value and one for the new.
    EXPECT_TRUE(log.out.contains(QStringLiteral("Password\r\n********\r\n********\r\n")));
}

// Dan has the DEFAULT profile and Mary the MANAGER profile; each logs in with a password of their own.
class AccessCtlRights : public AccessCtlTest {
protected:
    // The order matters: the base set-up makes the database, the profile links are read from it,
    // and Employee() needs these links to add Dan and Mary.
    void SetUp() override {
        AccessCtlTest::SetUp();
        for (const QStringList& row : ParseCsv(AsAdmin({QStringLiteral("dump"), QStringLiteral("SP"),
                                                        QStringLiteral("--fields"), QStringLiteral("ID,Link")})
                                                   .out)) {
            // Maps the ID of a profile to its link. The header row lands in the map too, as "ID"
            // to "Link", and no test looks it up.
            m_profiles[row.value(0)] = row.value(1);
        }
        m_dan = Employee(QStringLiteral("DAN"), QStringLiteral("DEFAULT"));
        m_mary = Employee(QStringLiteral("MARY"), QStringLiteral("MANAGER"));
    }

    // Logs in with the initial password, so it works only while a test leaves the administrator's
    // password alone.
    CtlRun AsAdmin(const QStringList& args, const QByteArray& input = {}) {
        return Ctl(QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + args, QStringLiteral("admin"),
                   input);
    }

    // Adds an active employee with the given profile and returns the link that the add command
    // prints. The password needs a second run, because add refuses a password field.
    QString Employee(const QString& id, const QString& profile) {
        const CtlRun added = AsAdmin({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=") + id,
                                      QStringLiteral("Active=Yes"), QStringLiteral("Sec=") + m_profiles[profile]});
        EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
        // For DAN this is "dan-pw" and a newline; it is sent twice below, as the entry and its
        // repetition.
        const QByteArray password = id.toLower().toUtf8() + "-pw\n";
        EXPECT_EQ(AsAdmin({QStringLiteral("passwd"), id}, password + password).exitCode, 0);
        return added.out.trimmed();
    }

    std::map<QString, QString> m_profiles;
    QString m_dan;
    QString m_mary;
};

TEST_F(AccessCtlRights, EachCommandRunsUnderTheRightsOfItsUser) {
    const QString mustLogIn = QStringLiteral("Sorry.  You must be logged in for this option.");
    const QString noRight = QStringLiteral("Sorry.  You don't have required security for this option.");
    // One command run as one user. Exit code 1 stands for a refused right, and 2 for a request
    // that is not accepted even from the administrator.
    struct Case {
        const char* user;  // empty: nobody
        QStringList args;
        int exitCode;
        QString refusal;  // a line of standard error; empty when allowed
    };
    // No archive is made under this name; the restore must be refused for the missing right before
    // the file matters.
    const QString archive = m_home.File(QStringLiteral("none.zip"));
    // The rows run in order on one database. Mary's allowed change of Dan's name is what the check
    // after the loop reads back, and Dan's attempt to give himself the ADMIN profile must leave no
    // trace there.
    const Case cases[] = {
        {"", {QStringLiteral("rights")}, 0, {}},
        {"", {QStringLiteral("dump"), QStringLiteral("Per")}, 1, mustLogIn},
        {"", {QStringLiteral("log")}, 1, mustLogIn},
        {"", {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X")}, 1, mustLogIn},
        {"", {QStringLiteral("passwd"), QStringLiteral("ADMIN")}, 1, mustLogIn},
        {"", {QStringLiteral("backup")}, 1, mustLogIn},
        {"", {QStringLiteral("times")}, 1, mustLogIn},
        {"", {QStringLiteral("workstation")}, 1, mustLogIn},
        {"DAN",
         {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("Password")},
         1,
         noRight},
        {"DAN",
         {QStringLiteral("set"), QStringLiteral("Per"), m_dan, QStringLiteral("Sec=") + m_profiles["ADMIN"]},
         1,
         noRight},
        {"DAN", {QStringLiteral("passwd"), QStringLiteral("ADMIN")}, 1, noRight},
        {"DAN", {QStringLiteral("dump"), QStringLiteral("Mail")}, 0, {}},
        {"DAN", {QStringLiteral("log")}, 1, noRight},
        {"DAN", {QStringLiteral("clock-everyone-out"), QStringLiteral("--yes")}, 1, noRight},
        {"DAN",
         {QStringLiteral("overtime"), QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"),
          QStringLiteral("2026-12-02")},
         1,
         noRight},
        {"MARY",
         {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("ID")},
         0,
         {}},
        {"MARY", {QStringLiteral("set"), QStringLiteral("Per"), m_dan, QStringLiteral("Name=Dan")}, 0, {}},
        {"MARY", {QStringLiteral("delete"), QStringLiteral("Per"), m_dan}, 1, noRight},
        {"MARY", {QStringLiteral("passwd"), QStringLiteral("DAN")}, 1, noRight},
        {"MARY",
         {QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boAskLunch=No")},
         1,
         noRight},
        {"MARY",
         {QStringLiteral("restore"), archive, QStringLiteral("--to"), m_home.File(QStringLiteral("r"))},
         1,
         noRight},
        {"MARY", {QStringLiteral("clock-everyone-out"), QStringLiteral("--yes")}, 0, {}},
        {"MARY", {QStringLiteral("rights"), QStringLiteral("DAN")}, 1, noRight},
        {"ADMIN", {QStringLiteral("rights"), QStringLiteral("DAN")}, 0, {}},
        // Only the system writes the log and the link counters: no profile has a right to.
        {"ADMIN", {QStringLiteral("delete"), QStringLiteral("Log"), QStringLiteral("000000000001")}, 1, noRight},
        {"ADMIN", {QStringLiteral("add"), QStringLiteral("Log"), QStringLiteral("Code=4")}, 1, noRight},
        {"ADMIN",
         {QStringLiteral("set"), QStringLiteral("ID"), QStringLiteral("0"), QStringLiteral("NextIDPer=1")},
         1,
         noRight},
        {"ADMIN",
         {QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=EVE"), QStringLiteral("Password=x")},
         2,
         QStringLiteral("a password is set with passwd")},
        {"ADMIN",
         {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--where"), QStringLiteral("Password=dan-pw")},
         2,
         QStringLiteral("a password cannot be searched for")},
    };
    for (const Case& c : cases) {
        const QString user = QString::fromLatin1(c.user);
        const QString label =
            (user.isEmpty() ? QStringLiteral("nobody") : user) + QLatin1Char(' ') + c.args.join(QLatin1Char(' '));
        // Follows the rule used by Employee(): DAN logs in with "dan-pw". For nobody the value is
        // not used.
        const QString password =
            user == QStringLiteral("ADMIN") ? QStringLiteral("admin") : user.toLower() + QStringLiteral("-pw");
        const CtlRun r =
            user.isEmpty() ? Ctl(c.args) : Ctl(QStringList{QStringLiteral("--user"), user} + c.args, password);
        EXPECT_EQ(r.exitCode, c.exitCode) << label.toStdString() << ": " << r.err.toStdString();
        // The refusal must stand on a line of its own, and nothing may reach standard output
        // before the right is checked.
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(Lines(r.err).contains(c.refusal)) << label.toStdString() << ": " << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << label.toStdString();
        }
    }
    // Nothing refused was written: Dan's profile and password are as they were.
    const QList<QStringList> dan =
        ParseCsv(AsAdmin({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--where"),
                          QStringLiteral("ID=DAN"), QStringLiteral("--fields"), QStringLiteral("Sec,Name")})
                     .out);
    ASSERT_EQ(dan.size(), 2);
    // The profile is still DEFAULT, while the name comes from Mary's allowed change.
    EXPECT_EQ(dan[1], (QStringList{m_profiles["DEFAULT"], QStringLiteral("Dan")}));
    // Mary and Dan both ran passwd without success, so Dan's first password must still log him in.
    EXPECT_EQ(Ctl({QStringLiteral("--user"), QStringLiteral("DAN"), QStringLiteral("rights")}, QStringLiteral("dan-pw"))
                  .exitCode,
              0);
}

// The new password is checked by logging in, not by the exit code of passwd alone. Dan gives his
// ID in lower case, which must still count as his own.
TEST_F(AccessCtlRights, PasswdChangesTheUsersOwnOrAnothersWithTheEmployeeScreensRights) {
    // Dan changes his own; the administrator changes Mary's.
    const CtlRun own =
        Ctl({QStringLiteral("--user"), QStringLiteral("DAN"), QStringLiteral("passwd"), QStringLiteral("dan")},
            QStringLiteral("dan-pw"), "new-dan\nnew-dan\n");
    ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
    const CtlRun other = AsAdmin({QStringLiteral("passwd"), QStringLiteral("MARY")}, "new-mary\nnew-mary\n");
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    // A log-in to try, and the exit code it must give.
    struct LogIn {
        const char* id;
        const char* password;
        int exitCode;
    };
    // For each employee the old password must fail and the new one succeed; testing only the new
    // one would miss an old password that still works.
    for (const LogIn& l : {LogIn{"DAN", "dan-pw", 1}, LogIn{"DAN", "new-dan", 0}, LogIn{"MARY", "mary-pw", 1},
                           LogIn{"MARY", "new-mary", 0}}) {
        EXPECT_EQ(Ctl({QStringLiteral("--user"), QString::fromLatin1(l.id), QStringLiteral("rights")},
                      QString::fromLatin1(l.password))
                      .exitCode,
                  l.exitCode)
            << l.id << " " << l.password;
    }
}

TEST_F(AccessCtlRights, TheAdministratorPasswordWarningIsOnlyForTheAdministrator) {
    // Once a run, however the run comes to log the user in.
    for (const QStringList& args :
         {QStringList{QStringLiteral("rights")}, QStringList{QStringLiteral("dump"), QStringLiteral("Dept")}}) {
        const CtlRun admin = AsAdmin(args);
        // Comparing the whole list checks that the warning comes once and that nothing else is
        // printed.
        EXPECT_EQ(Lines(admin.err),
                  QStringList{QStringLiteral("Warning: You should change the administrator password.")})
            << args.front().toStdString();
    }
    // Neither a run without a user nor one by Mary may show the warning, although the
    // administrator still has the initial password. In the first run the password is set but no
    // user is named.
    for (const QStringList& args :
         {QStringList{QStringLiteral("rights")},
          QStringList{QStringLiteral("--user"), QStringLiteral("MARY"), QStringLiteral("rights")}}) {
        const CtlRun r = Ctl(args, QStringLiteral("mary-pw"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

#ifdef Q_OS_UNIX
// Reads the terminal's output until the text appears; false at its end.
bool ReadUntil(int fd, QByteArray& seen, const QByteArray& wanted) {
    // A prompt may arrive split over several reads, so the whole text so far is searched. The
    // caller passes the same buffer on, and text that has already arrived is found without reading
    // again.
    while (!seen.contains(wanted)) {
        pollfd ready{fd, POLLIN, 0};
        // A bound so that a broken prompt fails the test instead of hanging it.
        if (poll(&ready, 1, 60'000) <= 0) return false;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero is the end of the output; on Linux a terminal whose other side has closed gives an
        // error instead. Both count as the end.
        if (n <= 0) return false;
        seen.append(buffer, static_cast<qsizetype>(n));
    }
    return true;
}

// Uses a real terminal, because echo can only be seen there: through a pipe nothing typed would
// come back in the output in any case.
TEST_F(AccessCtlTest, PasswdOnATerminalAsksTwiceWithoutEcho) {
    // These arrays own the bytes that argv and envp point into, so they must stay unchanged until
    // the child has started the program.
    std::vector<QByteArray> words = {QByteArray(HORVIK_CTL_PATH),
                                     "--data",
                                     m_home.File(QStringLiteral("db")).toUtf8(),
                                     "--user",
                                     "ADMIN",
                                     "passwd",
                                     "ADMIN"};
    std::vector<QByteArray> variables;
    // The current password is given here, so the program asks only for the new one.
    const QProcessEnvironment env = Environment(QStringLiteral("admin"));
    for (const QString& name : env.keys()) variables.push_back((name + QLatin1Char('=') + env.value(name)).toUtf8());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (QByteArray& w : words) argv.push_back(w.data());
    for (QByteArray& v : variables) envp.push_back(v.data());
    // execve() finds the end of both lists by a null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error; the parent reads
    // and writes the other side through this descriptor. All arguments are ready before the fork,
    // so the child has only to call execve().
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve() fails. _exit() leaves without running the exit handlers copied
        // from the test program, and 127 makes the status check below fail.
        _exit(127);
    }
    QByteArray seen;
    // Waiting for the prompt matters: text sent before the program turns echo off would be echoed
    // by the terminal. The capital E keeps this prompt apart from "Re-enter NEW password:".
    EXPECT_TRUE(ReadUntil(terminal, seen, "Enter NEW password:")) << seen.constData();
    // Seven characters and the newline make eight bytes.
    EXPECT_EQ(write(terminal, "Secret7\n", 8), 8);
    EXPECT_TRUE(ReadUntil(terminal, seen, "Re-enter NEW password:")) << seen.constData();
    EXPECT_EQ(write(terminal, "Secret7\n", 8), 8);
    (void)ReadUntil(terminal, seen, "\x04");  // everything until the program ends
    int status = 0;
    // The output has been read to its end by now; a child blocked on a full terminal buffer would
    // never finish, and this wait would hang.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen.constData();
    EXPECT_TRUE(seen.contains("changed")) << seen.constData();
    // The buffer holds everything the terminal showed, so an echo of either entry would be found
    // here.
    EXPECT_FALSE(seen.contains("Secret7")) << seen.constData();
    // Logs in with "secret7" after "Secret7" was typed, which shows that the password was stored
    // and that case is ignored here too.
    EXPECT_EQ(
        Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")}, QStringLiteral("secret7"))
            .exitCode,
        0);
}
#endif

}  // namespace
}  // namespace horvik::test
