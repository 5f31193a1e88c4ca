/*
 * Runs several punching processes against one shared store, then reconciles what they printed with
 * what the tables hold. SetUp fills the store through this process's own connection, and the test
 * hands the new employees' links to the peers as arguments. The tables are read only after the
 * last peer has finished, so the totals are compared with a settled state.
 */
#include "core/Clock.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <map>
#include <memory>

#include "support/EngineChoice.h"
#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

// Six workstations, each a process of its own with its own connection, punch the same two employees
// in and out as fast as they can. Whatever the interleaving: an employee never has two clocked-in rows,
// every punch a workstation saw stored is in the data once, and no clock-out left its time record
// without deleting the row (or the other way round).
class PunchPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestStore(kBuiltEngine, m_store);
        // A skip or fatal failure inside a called function leaves only that function, so SetUp has
        // to stop by itself before it uses the store.
        if (m_store == nullptr) return;
        m_db = std::make_unique<Database>(m_store->Open(), m_clock, nullptr);
        m_db->Context().workstation = QStringLiteral("SETUP");
        m_data = std::make_unique<DataModule>(*m_db);
        m_data->OpenAll();
        CurrentLocation location(*m_db, LocationFolders{});
        location.Choose();
        // The settings must be in the stored record: each peer is a separate process and chooses
        // its location from the database.
        m_data->Loc().LocateForEdit(Value(0));
        Record loc = *m_data->Loc().Current();
        for (int field : {Loc::BoClkInNotes, Loc::BoClkoutNotes, Loc::BoAskLunch, Loc::ShowTimeDlg})
            loc.Set(field, false);
        (void)m_data->Loc().UpdateImage(loc);
        for (const char* id : {"E0", "E1"}) {
            Record e = m_data->Per().NewImage();
            e.Set(Per::ID, QString::fromLatin1(id));
            e.Set(Per::Name, QString::fromLatin1(id));
            e.Set(Per::Active, true);
            e.Set(Per::Sec, QStringLiteral("0000000000FF"));
            m_data->Per().InsertImage(e);
            m_employees << e.Text(Per::Link);
        }
        schema::RebuildIdCounters(*m_db, false);
    }

    // The peer takes its arguments by position, the links last because it treats whatever remains
    // as employees.
    QStringList PeerArguments(int rounds, int seed) const {
        QStringList args;
        if (m_store->Kind() == EngineKind::Sqlite) {
            args << QStringLiteral("sqlite") << m_db->Db().Location();
        } else {
            args << QStringLiteral("postgres") << m_store->Settings().baseParameters << m_store->Settings().database;
        }
        return args << QString::number(rounds) << QString::number(seed) << m_employees;
    }

    std::unique_ptr<TestStore> m_store;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(7, 0)));
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_data;
    QStringList m_employees;
};

TEST_F(PunchPeersTest, ConcurrentWorkstationsNeverLoseOrDoubleAPunch) {
    constexpr int kPeers = 6;
    constexpr int kRounds = 60;
    std::vector<std::unique_ptr<QProcess>> peers;
    // The seed shifts the employee a peer starts with: in round 0, seeds 0, 2 and 4 take the first
    // link, seeds 1, 3 and 5 the second.
    for (int seed = 0; seed < kPeers; ++seed) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(HORVIK_PUNCH_PEER), PeerArguments(kRounds, seed));
        peers.push_back(std::move(p));
    }
    std::map<QString, int> ins;
    std::map<QString, int> outs;
    int refusals = 0;
    for (auto& p : peers) {
        // The limit is five minutes for each wait, not for the whole run.
        ASSERT_TRUE(p->waitForFinished(300'000));
        EXPECT_EQ(p->exitCode(), 0);
        for (const QString& line :
             QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            // Checked before the word count, since an error's text may hold any number of words.
            if (parts.front() == QStringLiteral("error")) {
                ADD_FAILURE() << line.toStdString();
                continue;
            }
            ASSERT_EQ(parts.size(), 3) << line.toStdString();
            if (parts[2] == QStringLiteral("stored")) {
                (parts[0] == QStringLiteral("in") ? ins : outs)[parts[1]] += 1;
            } else {
                // Counts cancelled punches too, so that every punch line lands in one of the
                // totals.
                ++refusals;
            }
        }
    }
    int stored = 0;
    for (const QString& employee : m_employees) {
        SCOPED_TRACE(employee.toStdString());
        const std::size_t rows = m_data->In().Select(Query().Equals(In::Emp, employee)).size();
        const std::vector<Record> times = m_data->Times().Select(Query().Equals(Times::Emp, employee));
        EXPECT_LE(rows, 1u);
        EXPECT_EQ(static_cast<std::size_t>(outs[employee]), times.size());
        // A clock-in is either closed into a time record or still open: 31 ins and 30 outs need 30
        // records and one row.
        EXPECT_EQ(static_cast<std::size_t>(ins[employee]), times.size() + rows);
        // Peer clocks are not in step: a peer in round 10 (08:10) can meet a row written in
        // another's round 40 (08:40).
        for (const Record& t : times) EXPECT_LE(t.Date(Times::InDate), t.Date(Times::OutDate));
        stored += ins[employee] + outs[employee];
    }
    EXPECT_EQ(stored + refusals, kPeers * kRounds);
    // With every punch refused, the checks above would still hold at zero, so more than 60 of the
    // 360 must be stored.
    EXPECT_GT(stored, kRounds);
}

}  // namespace
}  // namespace horvik::test
