/*
 * Checks that an open Database carries on after its Postgres server is stopped and started beneath
 * it. A private cluster is restarted twice, once before an insert and once before a plain read.
 * The connectionLost hook counts how often the loss was noticed, and the rows read back show that
 * nothing written earlier went missing.
 */
#include "core/Clock.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "support/EngineChoice.h"
#include "support/PrivateCluster.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QCoreApplication>

namespace horvik::test {
namespace {

TEST(PgReconnect, ASessionSurvivesAServerRestartAndLosesNothing) {
    if (auto skip = TestStore::SkipReason(EngineKind::Postgres)) GTEST_SKIP() << *skip;
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Start());

    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    Database db(PgEngine::Open(cluster.Settings()), clock, nullptr);
    db.SetUseServerTime(false);
    db.Context().location = 1;
    db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("Log"), schema::DefineLog));
    Tdb& notes = db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("Notes"), [](TableDef& def) {
        def.DefineLinkKey();
        def.DefineText(QStringLiteral("Text"), 40);
    }));
    db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("ID"), [&db](TableDef& def) { schema::DefineId(db, def); }));
    for (const auto& t : db.Tables()) t->OpenChecked();
    int reconnects = 0;
    // The counter runs through the whole test and is not reset, so it should read 1 after the
    // first restart and 2 after the second.
    db.connectionLost = [&reconnects] { ++reconnects; };

    Record before = notes.NewImage();
    before.Set(1, QStringLiteral("before the restart"));
    notes.InsertImage(before);

    // The Database is not told of the restart. It can find its connection dead when it next uses
    // it, which is the insert below.
    ASSERT_TRUE(cluster.Stop());
    ASSERT_TRUE(cluster.Start());

    Record after = notes.NewImage();
    after.Set(1, QStringLiteral("after the restart"));
    ASSERT_NO_THROW(notes.InsertImage(after));
    EXPECT_EQ(reconnects, 1);
    std::vector<Record> all = notes.Select(Query().OrderBy(0));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Text(1), QStringLiteral("before the restart"));
    EXPECT_EQ(all[1].Text(1), QStringLiteral("after the restart"));
    // Field 0 is the link key, so the key handed out after the restart must not repeat the earlier
    // one.
    EXPECT_NE(all[0].Text(0), all[1].Text(0));

    // A read outside a transaction reconnects by itself too.
    ASSERT_TRUE(cluster.Stop());
    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(notes.Select(Query()).size(), 2u);
    EXPECT_EQ(reconnects, 2);
}

}  // namespace
}  // namespace horvik::test
