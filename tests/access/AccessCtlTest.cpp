#include "core/Csv.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// horvikctl as its own process on a private database, settings store and base folder.
class AccessCtlTest : public ::testing::Test {
protected:
    CtlRun Ctl(QStringList args, const QString& password = QString(), const QByteArray& input = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HORVIK_HOME"), m_home.File(QStringLiteral("home")));
        env.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("TESTWS"));
        if (password.isNull()) {
            env.remove(QStringLiteral("HORVIK_PASSWORD"));
        } else {
            env.insert(QStringLiteral("HORVIK_PASSWORD"), password);
        }
        args.prepend(m_home.File(QStringLiteral("db")));
        args.prepend(QStringLiteral("--data"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HORVIK_CTL_PATH), args);
        p.waitForStarted();
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120'000);
        CtlRun r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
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
    const Case cases[] = {
        {"a wrong password", "ADMIN", QStringLiteral("nope"), "Invalid password"},
        {"no password", "ADMIN", QString(), "Please enter your password."},
        {"an unknown employee", "NOBODY", QStringLiteral("x"), "No employee has the ID \"NOBODY\"."},
    };
    for (const Case& c : cases) {
        const CtlRun r =
            Ctl({QStringLiteral("--user"), QString::fromLatin1(c.id), QStringLiteral("rights")}, c.password);
        EXPECT_EQ(r.exitCode, 1) << c.label;
        EXPECT_TRUE(r.out.isEmpty()) << c.label;
        EXPECT_TRUE(Lines(r.err).contains(QString::fromLatin1(c.message))) << c.label << ": " << r.err.toStdString();
    }
}

TEST_F(AccessCtlTest, AWrongPasswordIsInTheLogWithoutWhatWasTyped) {
    EXPECT_EQ(
        Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")}, QStringLiteral("Guess1"))
            .exitCode,
        1);
    EXPECT_EQ(
        Ctl({QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("rights")}, QStringLiteral("admin"))
            .exitCode,
        0);
    const CtlRun log = Ctl({QStringLiteral("log")});
    ASSERT_EQ(log.exitCode, 0) << log.err.toStdString();
    EXPECT_EQ(log.out.count(QStringLiteral("Invalid password for ADMIN - Administrator (Log In)")), 1)
        << log.out.toStdString();
    EXPECT_FALSE(log.out.contains(QStringLiteral("Guess1"), Qt::CaseInsensitive));
}

TEST_F(AccessCtlTest, TheLastAdministratorCannotBeDeletedOrDemoted) {
    const QString admin = QStringLiteral("admin");
    const QStringList asAdmin = {QStringLiteral("--user"), QStringLiteral("ADMIN")};
    const CtlRun dump = Ctl({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                             QStringLiteral("Link"), QStringLiteral("--where"), QStringLiteral("ID=ADMIN")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QString link = Lines(dump.out).value(1).trimmed();
    ASSERT_FALSE(link.isEmpty());
    const QStringList refused[] = {
        {QStringLiteral("set"), QStringLiteral("Per"), link, QStringLiteral("Active=No")},
        {QStringLiteral("delete"), QStringLiteral("Per"), link},
    };
    for (const QStringList& args : refused) {
        const CtlRun r = Ctl(asAdmin + args, admin);
        EXPECT_EQ(r.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("The last administrator cannot be removed."))) << r.err.toStdString();
    }
    // Still there and active: the next start makes no new administrator with the initial password.
    CtlRun after =
        Ctl({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("ID,Active")});
    EXPECT_EQ(Lines(after.out.remove(QLatin1Char('\r'))),
              (QStringList{QStringLiteral("ID,Active"), QStringLiteral("ADMIN,Yes")}));
}

TEST_F(AccessCtlTest, RightsAreThoseOfTheUserOrOfNobody) {
    const CtlRun nobody = Ctl({QStringLiteral("rights")});
    ASSERT_EQ(nobody.exitCode, 0) << nobody.err.toStdString();
    const QStringList loggedOut = Lines(nobody.out);
    EXPECT_TRUE(loggedOut.contains(QStringLiteral("CMCLOCKIN")));
    EXPECT_FALSE(loggedOut.contains(QStringLiteral("FVPer")));
    EXPECT_FALSE(loggedOut.contains(QStringLiteral("SHOWOWNTIMES")));

    // The administrator made at the first start has the initial password, in any case, and is told so.
    const CtlRun admin =
        Ctl({QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("rights")}, QStringLiteral("admin"));
    ASSERT_EQ(admin.exitCode, 0) << admin.err.toStdString();
    EXPECT_TRUE(admin.err.contains(QStringLiteral("Warning: You should change the administrator password.")));
    const QStringList rights = Lines(admin.out);
    EXPECT_EQ(rights.front(), QStringLiteral("FVPer"));
    EXPECT_TRUE(rights.contains(QStringLiteral("USERREPORT50")));
    EXPECT_FALSE(rights.contains(QStringLiteral("DISABLETASKBAR")));
    EXPECT_EQ(Lines(Ctl({QStringLiteral("rights"), QStringLiteral("ADMIN")}).out), rights);

    const CtlRun unknown = Ctl({QStringLiteral("rights"), QStringLiteral("NOBODY")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(Lines(unknown.err).back(), QStringLiteral("No employee has the ID \"NOBODY\"."));
}

TEST_F(AccessCtlTest, PasswdSetsTheNewPasswordWhenBothEntriesAgree) {
    const CtlRun mismatch = Ctl({QStringLiteral("passwd"), QStringLiteral("ADMIN")}, QString(), "Blue42\nblue42\n");
    EXPECT_EQ(mismatch.exitCode, 1);
    EXPECT_TRUE(Lines(mismatch.err).contains(QStringLiteral("New passwords do not match")));

    const CtlRun changed = Ctl({QStringLiteral("passwd"), QStringLiteral("ADMIN")}, QString(), "Blue42\nBlue42\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(changed.out, QStringLiteral("changed\n"));

    const QStringList asAdmin = {QStringLiteral("--user"), QStringLiteral("ADMIN"), QStringLiteral("add"),
                                 QStringLiteral("Dept"), QStringLiteral("ID=SHOP")};
    EXPECT_EQ(Ctl(asAdmin, QStringLiteral("ADMIN")).exitCode, 1);
    const CtlRun added = Ctl(asAdmin, QStringLiteral("BLUE42"));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_FALSE(added.err.contains(QStringLiteral("Warning")));

    // The write is stamped with the user, and nothing in the log or the table shows the password.
    const CtlRun admin = Ctl(
        {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"), QStringLiteral("Link,Password")});
    const QList<QStringList> per = ParseCsv(admin.out);
    ASSERT_EQ(per.size(), 2);
    EXPECT_TRUE(per[1][1].startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(per[1][1].contains(QStringLiteral("Blue42"), Qt::CaseInsensitive));
    const QList<QStringList> dept = ParseCsv(
        Ctl({QStringLiteral("dump"), QStringLiteral("Dept"), QStringLiteral("--fields"), QStringLiteral("Add User")})
            .out);
    ASSERT_EQ(dept.size(), 2);
    EXPECT_EQ(dept[1][0], per[1][0]);
    const CtlRun log = Ctl({QStringLiteral("log")});
    EXPECT_FALSE(log.out.contains(QStringLiteral("Blue42"), Qt::CaseInsensitive));
    EXPECT_FALSE(log.out.contains(QStringLiteral("argon2")));
    EXPECT_TRUE(log.out.contains(QStringLiteral("Password\r\n********\r\n********\r\n")));
}

}  // namespace
}  // namespace horvik::test
