#include "core/Clock.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "support/EngineChoice.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QCoreApplication>

namespace horvik::test {
namespace {

// A server of the test's own, so that restarting it disturbs no other test.
class PrivateCluster {
public:
    PrivateCluster() {
        m_port = static_cast<quint16>(56000 + QCoreApplication::applicationPid() % 1000);
        // Short and open to the postgres user: the socket path has a length limit.
        m_dir = QDir::cleanPath(QStringLiteral("/tmp/hvrc%1").arg(m_port));
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup);
    }
    ~PrivateCluster() {
        Run({QStringLiteral("stop"), m_dir});
        QDir(m_dir).removeRecursively();
    }
    // The first start looks for a free port; a restart takes the same one again.
    bool Start() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (Run({QStringLiteral("start"), m_dir, QString::number(m_port)})) return true;
            if (m_started) return false;
            Run({QStringLiteral("stop"), m_dir});
            QDir(m_dir).removeRecursively();
            QDir().mkpath(m_dir);
            ++m_port;
        }
        return false;
    }
    bool Stop() { return Run({QStringLiteral("stop"), m_dir}); }

    [[nodiscard]] PgSettings Settings() const {
        PgSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.user = QStringLiteral("postgres");
        s.database = QStringLiteral("horvik");
        return s;
    }

private:
    bool Run(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(HORVIK_SOURCE_DIR "/scripts/pg-cluster.sh")} + args);
        p.closeWriteChannel();
        const bool ok = p.waitForFinished(120'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok && args.front() == QStringLiteral("start")) m_started = true;
        return ok;
    }

    quint16 m_port = 0;
    QString m_dir;
    bool m_started = false;
};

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
    db.connectionLost = [&reconnects] { ++reconnects; };

    Record before = notes.NewImage();
    before.Set(1, QStringLiteral("before the restart"));
    notes.InsertImage(before);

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
    EXPECT_NE(all[0].Text(0), all[1].Text(0));

    // A read outside a transaction reconnects by itself too.
    ASSERT_TRUE(cluster.Stop());
    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(notes.Select(Query()).size(), 2u);
    EXPECT_EQ(reconnects, 2);
}

}  // namespace
}  // namespace horvik::test
