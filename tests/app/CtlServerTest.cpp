/*
 * Takes a Postgres test database through init, add, dump and check with horvikctl, then tries a
 * server name without an address. The connection is put together from three places: the database
 * name in a user.ini, the user in PGUSER, and host and port in the --server argument. All of them
 * have to be in place before init, the first command that connects.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"
#include "support/EngineChoice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace horvik::test {
namespace {

TEST(CtlServer, EveryCommandWorksOnADatabaseServer) {
    if (auto skip = TestStore::SkipReason(EngineKind::Postgres)) GTEST_SKIP() << *skip;
    TestStore store(EngineKind::Postgres);
    const PgSettings& pg = store.Settings();

    CtlRunner ctl;
    const QString settings = ctl.Home().File(QStringLiteral("settings"));
    QDir().mkpath(settings);
    QFile user(QDir(settings).filePath(QStringLiteral("user.ini")));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("[General]\nServerDatabase=" + pg.database.toUtf8() + "\n");
    user.close();
    ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), settings);
    // The server's address as its libpq parameters name it.
    auto parameter = [&pg](const char* key, const QString& fallback) {
        // Takes the text between "key=" and the next blank: with "host=localhost port=5433",
        // "host" gives "localhost" and "port" gives "5433". A key that is not there gives the
        // fallback.
        const QString k = QString::fromLatin1(key) + QLatin1Char('=');
        const qsizetype at = pg.baseParameters.indexOf(k);
        return at < 0 ? fallback : pg.baseParameters.mid(at + k.size()).section(QLatin1Char(' '), 0, 0);
    };
    const QString server = QStringLiteral("Test@") + parameter("host", QStringLiteral("127.0.0.1")) +
                           QLatin1Char(':') + parameter("port", QStringLiteral("5432"));
    ctl.SetVariable(QStringLiteral("PGUSER"), parameter("user", QStringLiteral("postgres")));
    // The server's name in the list form is cut before its host name in brackets.
    const QStringList at{QStringLiteral("--server"), server + QStringLiteral(" [dbhost]")};

    CtlResult init = ctl.Run(at + QStringList{QStringLiteral("init")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.startsWith(QStringLiteral("Log\nPer\n")));
    CtlResult added =
        ctl.Admin(at + QStringList{QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=SHOP")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    QList<QStringList> rows =
        ParseCsv(ctl.Admin(at + QStringList{QStringLiteral("dump"), QStringLiteral("Dept"), QStringLiteral("--fields"),
                                           QStringLiteral("Link,ID")})
                     .out);
    // One header row and the new record. The add printed that record's link, which the dump has to
    // show again.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], (QStringList{added.out.trimmed(), QStringLiteral("SHOP")}));
    // On a sound database check prints nothing at all to standard output.
    EXPECT_TRUE(ctl.Run(at + QStringList{QStringLiteral("check")}).out.isEmpty());

    CtlResult refused = ctl.Run({QStringLiteral("--server"), QStringLiteral("Test@"), QStringLiteral("init")});
    EXPECT_EQ(refused.exitCode, 1);
    // Only the last line counts, as other messages may come before it.
    EXPECT_EQ(refused.err.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("Server address required"));
}

}  // namespace
}  // namespace horvik::test
