/*
 * Checks that a writer process killed in mid-transaction leaves nothing behind. One row is
 * committed and its connection closed, then the peer program writes to the same database and
 * reports when it is deep in its transaction. After the kill a new connection must see just the
 * first row and go on with the next link. The whole test runs on the engine the build was made
 * for, or is skipped if that engine can't be used.
 */
#include "core/Clock.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "support/EngineChoice.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace horvik::test {
namespace {

// A workstation killed in the middle of a large transaction leaves the database as it was before it.
TEST(KilledWriter, LeavesTheDatabaseConsistentWithoutPartialWrites) {
    if (auto skip = TestStore::SkipReason(kBuiltEngine)) GTEST_SKIP() << *skip;
    TestStore store(kBuiltEngine);
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    // The table layout has to match the one the peer registers, since both processes open the same
    // stored tables.
    auto open = [&] {
        auto db = std::make_unique<Database>(store.Open(), clock, nullptr);
        db->SetUseServerTime(false);
        db->Context().location = 1;
        Database& d = *db;
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Log"), schema::DefineLog));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Notes"), [](TableDef& def) {
            def.DefineLinkKey();
            def.DefineText(QStringLiteral("Text"), 40);
        }));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("ID"), [&d](TableDef& def) { schema::DefineId(d, def); }));
        for (const auto& t : d.Tables()) t->OpenChecked();
        return db;
    };
    {
        // The block closes this connection before the peer starts, so the peer neither shares nor
        // waits for it.
        auto db = open();
        Tdb& notes = *db->FindTable(QStringLiteral("Notes"));
        Record r = notes.NewImage();
        r.Set(1, QStringLiteral("committed before"));
        notes.InsertImage(r);
    }

    QProcess peer;
    QStringList args;
    if (store.Kind() == EngineKind::Postgres) {
        args << QStringLiteral("postgres") << store.Settings().baseParameters << store.Settings().database;
    } else {
        args << QStringLiteral("sqlite") << store.Folder();
    }
    peer.start(QStringLiteral(HORVIK_KILL_PEER), args);
    ASSERT_TRUE(peer.waitForStarted());
    // The wait ends at the peer's "ready", which it prints only after thousands of uncommitted
    // inserts; killing it earlier might hit it before the transaction began.
    ASSERT_TRUE(peer.waitForReadyRead(120'000)) << peer.readAllStandardError().toStdString();
    ASSERT_TRUE(peer.readAllStandardOutput().startsWith("ready"));
    peer.kill();  // SIGKILL: no rollback, no clean close
    ASSERT_TRUE(peer.waitForFinished());

    auto db = open();
    Tdb& notes = *db->FindTable(QStringLiteral("Notes"));
    std::vector<Record> all = notes.Select(Query());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Text(1), QStringLiteral("committed before"));
    if (store.Kind() == EngineKind::Sqlite) {
        std::unique_ptr<Statement> check = db->Db().Prepare(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(check->Step());
        EXPECT_EQ(check->Text(0), QStringLiteral("ok"));
    }
    // The killed writer's link counters were never committed either: the next link follows the first.
    Record next = notes.NewImage();
    notes.InsertImage(next);
    // The link is location 1 as 0001 followed by the count 00000002. Had the peer's counter
    // survived, the number would be above 20000.
    EXPECT_EQ(next.Text(0), QStringLiteral("000100000002"));
}

}  // namespace
}  // namespace horvik::test
