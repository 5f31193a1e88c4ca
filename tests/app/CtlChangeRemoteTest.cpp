/*
 * Updates a local data folder and a PostgreSQL database from each other in one run of
 * update-remote and then checks how the command refuses or fails. The server side is set up as
 * location 2 and the folder as location 1, both with the same commands and only a different prefix
 * of arguments. Then the folder learns how to reach location 2, and only after that can the update
 * run. The failures come last because the final one overwrites the server name in the folder.
 */
#include "app/CtlRunner.h"
#include "support/EngineChoice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace horvik::test {
namespace {

// A data folder of location 1 and a server database of location 2, each with an employee of its own;
// location 1 knows location 2 by its server name. Both administrators were made at location 0 with
// the same link, so the later of the two wins on both sides.
TEST(CtlChangeRemote, UpdateBringsTheFolderAndTheServerToTheSameEmployees) {
    // Without a usable PostgreSQL server the test is skipped with the reason, so a machine without
    // one does not report a failure.
    if (auto skip = TestStore::SkipReason(EngineKind::Postgres)) GTEST_SKIP() << *skip;
    // The store provides the database of location 2 and has to stay alive until the last command
    // has run.
    TestStore store(EngineKind::Postgres);
    const PgSettings& pg = store.Settings();
    const QString server = store.ServerName();
    const QString user = store.ServerParameter("user", QStringLiteral("postgres"));

    CtlRunner ctl;
    ctl.UsePlainRegion();
    const QString settings = ctl.Home().File(QStringLiteral("settings"));
    QDir().mkpath(settings);
    // The database name reaches the tool through this settings file, as --server is given only the
    // server. The file must be written and closed before the first command runs.
    QFile ini(QDir(settings).filePath(QStringLiteral("user.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nServerDatabase=" + pg.database.toUtf8() + "\n");
    ini.close();
    // PGUSER is the variable from which the PostgreSQL client library takes the user name when a
    // connection names none.
    ctl.SetVariable(QStringLiteral("PGUSER"), user);
    const QStringList atServer{QStringLiteral("--server"), server};
    const QStringList atFolder{QStringLiteral("--data"), ctl.Home().File(QStringLiteral("loc1"))};
    // Reports a failed command with its arguments but goes on, and returns the result so that the
    // caller can look at the output.
    const auto ok = [&ctl](const QStringList& args) {
        const CtlResult r = ctl.Admin(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        return r;
    };
    // Each pair holds the arguments that choose a database and the number of the location it
    // becomes, so both sides get exactly the same steps.
    for (const auto& [at, location] : {std::pair{atServer, 2}, std::pair{atFolder, 1}}) {
        ASSERT_EQ(ctl.Run(at + QStringList{QStringLiteral("init")}).exitCode, 0);
        ok(at + QStringList{QStringLiteral("add"), QStringLiteral("Loc"), QStringLiteral("ID=%1").arg(location),
                            QStringLiteral("Current=Yes")});
        ok(at + QStringList{QStringLiteral("delete"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("--yes")});
        ok(at + QStringList{QStringLiteral("--now"), QStringLiteral("2026-12-10 09:00:00"), QStringLiteral("add"),
                            QStringLiteral("Per"), QStringLiteral("ID=E%1").arg(location),
                            QStringLiteral("Name=Employee of %1").arg(location), QStringLiteral("Active=Yes")});
    }
    // Only the folder gets an entry for the other side. The server has none for location 1, so the
    // update is started from the folder.
    ok(atFolder + QStringList{QStringLiteral("add"), QStringLiteral("Loc"), QStringLiteral("ID=2"),
                              QStringLiteral("ServerName=") + server, QStringLiteral("ServerAlias=") + pg.database,
                              QStringLiteral("ServerLoginID=") + user});
    // The update below names no --location. With location 2 as the master it goes to that server,
    // as its first line of output confirms.
    ok(atFolder + QStringList{QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("1"),
                              QStringLiteral("MasterLocation=2"), QStringLiteral("--yes")});

    // The range includes 10 December 2026, the change date of both employees. The list is kept
    // because the last step runs the same command again.
    const QStringList update = atFolder + QStringList{QStringLiteral("--now"), QStringLiteral("2026-12-16 12:00:00"),
                                                      QStringLiteral("update-remote"), QStringLiteral("--from"),
                                                      QStringLiteral("2026-12-01"), QStringLiteral("--to"),
                                                      QStringLiteral("2030-12-31"), QStringLiteral("--sync-time"),
                                                      QStringLiteral("no")};
    const CtlResult updated = ok(update);
    // The line starts with the simulated time in the long form: 2026-12-16 12:00:00 is printed as
    // 16 Dec 2026 12:00:00.
    EXPECT_TRUE(updated.out.startsWith(QStringLiteral("16 Dec 2026 12:00:00  Updating data from server: ") + server))
        << updated.out.toStdString();
    EXPECT_TRUE(updated.out.trimmed().endsWith(QStringLiteral("  Update session finished.")));
    const QStringList employees{QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                                QStringLiteral("Link,ID,Name,UpdDate,UpdLoc")};
    const QString here = ok(atFolder + employees).out;
    // One run carries changes both ways: E2 came to the folder and E1 went to the server, without
    // a second command on the other side.
    EXPECT_EQ(here, ok(atServer + employees).out);
    EXPECT_TRUE(here.contains(QStringLiteral(",E1,Employee of 1,2026-12-10 09:00:00,1")));
    EXPECT_TRUE(here.contains(QStringLiteral(",E2,Employee of 2,2026-12-10 09:00:00,2")));

    struct Refusal {
        const char* name;
        QStringList args;
        const char* err;
    };
    // The first two are valid commands that find no server to connect to and fail with 1. The last
    // is a wrong option value and gives 2.
    const Refusal refusals[] = {
        {"own location has no server", {QStringLiteral("--location"), QStringLiteral("1")},
         "Unable to connect to server: "},
        {"no such location", {QStringLiteral("--location"), QStringLiteral("9")}, "Unable to connect to server: "},
        {"bad option", {QStringLiteral("--sync-time"), QStringLiteral("maybe")}, "--sync-time takes yes or no"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const CtlResult result = ctl.Admin(atFolder + QStringList{QStringLiteral("update-remote")} + r.args);
        EXPECT_EQ(result.exitCode, r.args.contains(QStringLiteral("maybe")) ? 2 : 1);
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(r.err))) << result.err.toStdString();
    }
    // Port 1 of the local machine normally has no listener, so the connection fails without any
    // outside network.
    ok(atFolder + QStringList{QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("2"),
                              QStringLiteral("ServerName=Nobody@127.0.0.1:1"), QStringLiteral("--yes")});
    const CtlResult unreachable = ctl.Admin(update);
    EXPECT_EQ(unreachable.exitCode, 1);
    // A failed connection shows up in two places: the session report on standard output ends as
    // cancelled, and the reason goes to standard error.
    EXPECT_TRUE(unreachable.out.trimmed().endsWith(QStringLiteral("  Update cancelled"))) << unreachable.out.toStdString();
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("Unable to connect to server: Nobody@127.0.0.1:1")));
}

}  // namespace
}  // namespace horvik::test
