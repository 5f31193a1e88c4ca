/*
 * Checks how a workstation's in-memory table copies keep up with writes made elsewhere on the same
 * database file. Workstation A watches through CopyEvents, while workstation B, or a separate peer
 * program, writes on its own connection. A test usually writes, moves the shared fixed clock on,
 * lets A reload or refresh, and then compares the copies with the notifications counted. The clock
 * has to move between these steps, because a refresh works with the records' time stamps and the
 * moment of the last refresh. ReloadCaches gives the starting state, and the refreshes after it
 * are expected to be incremental unless the location record forces a full reload.
 */
#include "store/Caches.h"
#include "store/CachesWorkstation.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <map>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// The gap put between a write and the next reload or refresh, so that no two of these moments
// share a stamp.
constexpr std::int64_t kMinuteMs = 60'000;

// Counts the notifications of every copy by copy name.
struct CopyEvents {
    // Keyed by the copy's own name, such as "PerMem", not by the table name "Per". A copy without
    // notifications has no entry, so the number of entries tells how many different copies were
    // touched.
    std::map<QString, int> changed;
    std::map<QString, int> deleted;
    std::map<QString, int> reloaded;
    int listLoads = 0;
    int claims = 0;
    CopySubscription subscription;

    // The callbacks capture this, so the object must stay where it is for as long as the caches
    // can call them. The two plain callbacks are assigned, not added, so a second follower of the
    // same caches would take them over.
    void Follow(Caches& caches) {
        subscription = CopySubscription(
            caches.Hooks(), {[this](MemTable& copy, const QString&, const Value&) { ++changed[copy.Name()]; },
                             [this](MemTable& copy, const Value&) { ++deleted[copy.Name()]; },
                             [this](MemTable& copy) { ++reloaded[copy.Name()]; }});
        caches.clockedInListLoaded = [this] { ++listLoads; };
        caches.claimAutoWorkstation = [this] { ++claims; };
    }
    // Clears the counts but keeps the subscription, so a test can call it just before a refresh
    // and count that refresh alone.
    void Reset() {
        changed.clear();
        deleted.clear();
        reloaded.clear();
        listLoads = 0;
        claims = 0;
    }
};

// Workstation A watches; workstation B writes on its own connection to the same file.
class CachesFixture : public ::testing::Test {
protected:
    // Both workstations share one folder and one clock, so a single clock step moves both. The
    // events are connected after both are open, which keeps the start-up out of the counts.
    void SetUp() override {
        m_a = std::make_unique<CachesWorkstation>(m_dir.Path(), m_clock, QStringLiteral("WS-A"));
        m_b = std::make_unique<CachesWorkstation>(m_dir.Path(), m_clock, QStringLiteral("WS-B"));
        m_events.Follow(*m_a->caches);
    }

    // Returns the image after the insert, because the tests need its Link to look the employee up
    // in PerMem.
    Record AddEmployee(CachesWorkstation& ws, const QString& id, const QString& name) {
        Record r = ws.data->Per().NewImage();
        r.Set(Per::ID, Value(id));
        r.Set(Per::Name, Value(name));
        ws.data->Per().InsertImage(r);
        return r;
    }

    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. On a miss the
    // failure is recorded and the caller goes on with the record as it then stands.
    Record Find(Tdb& table, int field, const Value& value) {
        Record r;
        EXPECT_TRUE(table.FindImage(field, value, r)) << value.ToString().toStdString();
        return r;
    }

    // Moves the wall clock and the monotonic count on together by one minute.
    void Step() { m_clock.AdvanceMs(kMinuteMs); }

    // Every copy's records, to show that nothing moved.
    std::map<QString, std::vector<Record>> Snapshot() {
        // The rows are kept in the order of the copy, so comparing two snapshots also catches a
        // changed order. InMem is included, which means that its reload must bring back equal
        // rows.
        std::map<QString, std::vector<Record>> all;
        for (const char* name : {"Per", "Dept", "Acct", "In", "SP", "Loc", "Est", "Reso"}) {
            MemTable* copy = m_a->caches->FindMemTable(QString::fromLatin1(name));
            std::vector<Record>& rows = all[copy->Name()];
            for (int i = 0; i < copy->RecordCount(); ++i) rows.push_back(copy->At(i));
        }
        return all;
    }

    // The folder and the clock are declared first and so destroyed last, after the workstations
    // that use them. The events go first of all, while the caches they follow still exist.
    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    std::unique_ptr<CachesWorkstation> m_a;
    std::unique_ptr<CachesWorkstation> m_b;
    CopyEvents m_events;
};

using CachesRefresh = CachesFixture;

// Table names are matched without regard to case: "dept" and "ACCT" find their copies as "Per"
// does. A table that keeps no copy gives a null pointer, not an error.
TEST_F(CachesRefresh, CopiesAreFoundByTableNameAndKeptByTheirTables) {
    Caches& caches = *m_a->caches;
    struct Case {
        const char* table;
        const char* copy;  // nullptr: none
    };
    const Case cases[] = {{"Per", "PerMem"}, {"dept", "DeptMem"}, {"ACCT", "AcctMem"}, {"In", "InMem"},
                          {"Sp", "SPMem"},   {"LOC", "LocMem"},   {"Est", "EstMem"},   {"reso", "ResoMem"},
                          {"User", nullptr}, {"Times", nullptr},  {"Log", nullptr}};
    for (const Case& c : cases) {
        MemTable* copy = caches.FindMemTable(QString::fromLatin1(c.table));
        if (c.copy == nullptr) {
            EXPECT_EQ(copy, nullptr) << c.table;
            continue;
        }
        ASSERT_NE(copy, nullptr) << c.table;
        EXPECT_EQ(copy->Name(), QString::fromLatin1(c.copy));
        EXPECT_TRUE(copy->IsOpen());
        ASSERT_NE(copy->Source(), nullptr);
        // ResoMem has the structure of User but is not its copy.
        EXPECT_EQ(copy->Source()->ownCopy == copy, copy != &caches.ResoMem()) << c.table;
    }
    // User itself finds no copy by name in the cases above, although it is the table that ResoMem
    // reads from.
    EXPECT_EQ(caches.ResoMem().Source(), &m_a->data->User());
    // The key field differs by table, which is why the tests look up locations by number and
    // employees by Link.
    EXPECT_EQ(caches.LocMem().KeyField(), QStringLiteral("ID"));
    EXPECT_EQ(caches.PerMem().KeyField(), QStringLiteral("Link"));
}

// There are eight copies and a full reload fills seven of them, leaving ResoMem out. The second
// half shows that rows written by A itself appear in its copies without a refresh.
TEST_F(CachesRefresh, ReloadLoadsEveryCopyButResoMemAndTheOwnWritesFollow) {
    Record ada = AddEmployee(*m_b, QStringLiteral("ADA"), QStringLiteral("Ada"));
    // Gives User a row, so that ResoMem staying empty is not simply due to an empty source.
    Record report = m_b->data->User().NewImage();
    report.Set(User::ID, Value(QStringLiteral("R1")));
    m_b->data->User().InsertImage(report);
    Step();

    m_a->caches->ReloadCaches();
    EXPECT_NE(m_a->caches->PerMem().FindByKey(ada.Get(Per::Link)), nullptr);
    EXPECT_EQ(m_a->caches->LocMem().RecordCount(), 1);
    EXPECT_EQ(m_a->caches->ResoMem().RecordCount(), 0);
    // Counts the different copies reloaded, not the calls: eight copies less ResoMem.
    EXPECT_EQ(m_events.reloaded.size(), 7u);
    EXPECT_EQ(m_events.reloaded.count(QStringLiteral("ResoMem")), 0u);
    EXPECT_EQ(m_events.listLoads, 1);
    EXPECT_EQ(m_events.claims, 1);
    EXPECT_EQ(m_a->caches->State().lastFullReloadMs, m_clock.MonotonicMs());
    EXPECT_EQ(m_a->caches->State().lastRefresh, m_clock.NowLocal());

    // This workstation's own writes need no refresh.
    Record row = m_a->data->In().NewImage();
    row.Set(In::Emp, ada.Get(Per::Link));
    m_a->data->In().InsertImage(row);
    Record bob = AddEmployee(*m_a, QStringLiteral("BOB"), QStringLiteral("Bob"));
    EXPECT_NE(m_a->caches->InMem().FindByKey(row.Get(In::Link)), nullptr);
    EXPECT_NE(m_a->caches->PerMem().FindByKey(bob.Get(Per::Link)), nullptr);
}

// Takes each table through an insert and then an update, both made on B, with one refresh of A
// after each. In is not among the cases because its copy is reloaded whole, as the test without
// changes shows.
TEST_F(CachesRefresh, RecordsAddedAndChangedElsewhereReachEveryRefreshedCopy) {
    struct Case {
        const char* table;
        const char* field;  // changed after the insert
        Value value;
    };
    const Case cases[] = {{"Per", "Name", QStringLiteral("Renamed")},
                          {"Dept", "ID", QStringLiteral("SHIPPING")},
                          {"Acct", "Description", QStringLiteral("Roof")},
                          {"SP", "Description", QStringLiteral("Clerks")},
                          {"Est", "Hours", 12.5},
                          {"Loc", "Name", QStringLiteral("Branch")}};
    m_a->caches->ReloadCaches();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Tdb& table = *m_b->db->FindTable(QString::fromLatin1(c.table));
        MemTable& copy = *m_a->caches->FindMemTable(QString::fromLatin1(c.table));
        // Puts the insert after the previous refresh, which for the first table is the reload and
        // for the later ones the refresh that ended the case before.
        Step();
        Record r = table.NewImage();
        table.InsertImage(r);
        const Value key = table.KeyOf(r);
        Step();
        m_events.Reset();
        m_a->caches->RefreshCaches();
        ASSERT_NE(copy.FindByKey(key), nullptr);
        // A record that is new to the copy is reported as changed, once, just as an edited one is.
        EXPECT_EQ(m_events.changed[copy.Name()], 1);

        Step();
        r.Set(QString::fromLatin1(c.field), c.value);
        ASSERT_TRUE(table.UpdateImage(r));
        Step();
        m_events.Reset();
        m_a->caches->RefreshCaches();
        EXPECT_EQ(m_events.changed[copy.Name()], 1);
        const Record* kept = copy.FindByKey(key);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->ByName(QString::fromLatin1(c.field)), r.ByName(QString::fromLatin1(c.field)));
        // Reads the row back from the database and compares all of it, so a refresh that carried
        // over only the edited field would fail.
        std::vector<Record> stored = table.Select(Query().Equals(table.KeyPosition(), key));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(*kept, stored.front());
    }
}

// A deleted row has no stamp left to be found by, so the refresh has to learn of it from the log
// that DeleteLogged writes.
TEST_F(CachesRefresh, DeletionsElsewhereLeaveTheCopiesThroughTheLog) {
    Record gone = AddEmployee(*m_b, QStringLiteral("GONE"), QStringLiteral("Gone"));
    AddEmployee(*m_b, QStringLiteral("STAY"), QStringLiteral("Stays"));
    Record branch = m_b->data->Loc().NewImage();
    branch.Set(Loc::ID, 7);
    branch.Set(Loc::Name, Value(QStringLiteral("Branch")));
    m_b->data->Loc().InsertImage(branch);
    Step();
    m_a->caches->ReloadCaches();
    ASSERT_NE(m_a->caches->LocMem().FindByKey(7), nullptr);

    Step();
    // DeleteLogged takes no record and works on the table's current one, so SetCurrent must come
    // first.
    m_b->data->Per().SetCurrent(gone);
    m_b->data->Per().DeleteLogged();
    m_b->data->Loc().SetCurrent(Find(m_b->data->Loc(), Loc::ID, 7));
    m_b->data->Loc().DeleteLogged();
    Step();
    m_events.Reset();
    m_a->caches->RefreshCaches();

    EXPECT_EQ(m_a->caches->PerMem().FindByKey(gone.Get(Per::Link)), nullptr);
    // Two employees less one leaves STAY. For locations, the workstation's own record and number 7
    // make two, and one is left.
    EXPECT_EQ(m_a->caches->PerMem().RecordCount(), 1);
    EXPECT_EQ(m_a->caches->LocMem().FindByKey(7), nullptr);
    EXPECT_EQ(m_a->caches->LocMem().RecordCount(), 1);
    EXPECT_EQ(m_events.deleted[QStringLiteral("PerMem")], 1);
    EXPECT_EQ(m_events.deleted[QStringLiteral("LocMem")], 1);
}

// InMem is the exception among the copies: it is reloaded at a refresh even when nothing has
// changed, and the list and claim callbacks run once with it. The second round shows that a quiet
// refresh leaves nothing behind that would make the next one do more.
TEST_F(CachesRefresh, RefreshWithoutChangesTouchesNoCopyAndReloadsOnlyTheClockedInList) {
    Record ada = AddEmployee(*m_b, QStringLiteral("ADA"), QStringLiteral("Ada"));
    Record row = m_b->data->In().NewImage();
    row.Set(In::Emp, ada.Get(Per::Link));
    m_b->data->In().InsertImage(row);
    Step();
    m_a->caches->ReloadCaches();
    const auto before = Snapshot();
    for (int i = 0; i < 2; ++i) {
        Step();
        m_events.Reset();
        m_a->caches->RefreshCaches();
        EXPECT_TRUE(m_events.changed.empty());
        EXPECT_TRUE(m_events.deleted.empty());
        // Compares the whole map, so a reload of another copy or a second reload of InMem fails
        // here.
        EXPECT_EQ(m_events.reloaded, (std::map<QString, int>{{QStringLiteral("InMem"), 1}}));
        EXPECT_EQ(m_events.listLoads, 1);
        EXPECT_EQ(m_events.claims, 1);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Traced through: the reload happens at 9:01, the clock goes back to 8:01, the change is made at
// 8:02 and the refresh runs at 8:03. Looking only for stamps later than 9:01 would miss the
// change.
TEST_F(CachesRefresh, ClockSetBackStillFindsTheChangesStampedSinceTheLastRefresh) {
    Record ada = AddEmployee(*m_b, QStringLiteral("ADA"), QStringLiteral("Ada"));
    Step();
    m_a->caches->ReloadCaches();
    const DateTime lastRefresh = m_a->caches->State().lastRefresh;

    // The wall clock goes back an hour; the monotonic count runs on.
    m_clock.Set(m_clock.NowUtc().addSecs(-3600));
    Step();
    ada.Set(Per::Name, Value(QStringLiteral("Ada Lovelace")));
    m_b->data->Per().SetCurrent(ada);
    ASSERT_TRUE(m_b->data->Per().UpdateImage(ada));
    // Makes sure that the case is the intended one, with the changed record stamped before the
    // last refresh.
    ASSERT_LT(ada.Date(Per::UpdDate), lastRefresh);
    Step();
    m_a->caches->RefreshCaches();

    EXPECT_EQ(m_a->caches->PerMem().FindByKey(ada.Get(Per::Link))->Text(Per::Name), QStringLiteral("Ada Lovelace"));
    // The remembered moment follows the wall clock backwards, here from 9:01 to 8:03, instead of
    // keeping the later time.
    EXPECT_EQ(m_a->caches->State().lastRefresh, m_clock.NowLocal());
}

// Imported rows can carry stamps far older than the last refresh, so an incremental refresh cannot
// find them. The moved LastSync in the location record is what tells A to load everything again.
TEST_F(CachesRefresh, LastSyncMovedOnGivesAFullReloadThatFindsImportsWithOldStamps) {
    Step();
    m_a->caches->ReloadCaches();
    const std::int64_t firstReload = m_a->caches->State().lastFullReloadMs;
    Step();

    // An import keeps the records' own stamps and moves LastSync on.
    m_b->db->auditStamping = false;
    Record imported = m_b->data->Per().NewImage();
    imported.Set(Per::ID, Value(QStringLiteral("IMP")));
    // The stamp of 2020 survives only because audit stamping is off on B during the insert. It is
    // switched on again before the location is updated.
    imported.Set(Per::UpdDate, Value(DateTime::FromParts(2020, 1, 1)));
    m_b->data->Per().InsertImage(imported);
    m_b->db->auditStamping = true;
    Record loc = Find(m_b->data->Loc(), Loc::ID, m_b->location->Number());
    loc.Set(Loc::LastSync, Value(m_clock.NowLocal()));
    ASSERT_TRUE(m_b->data->Loc().UpdateImage(loc));
    Step();

    m_events.Reset();
    m_a->caches->RefreshCaches();
    EXPECT_NE(m_a->caches->PerMem().FindByKey(imported.Get(Per::Link)), nullptr);
    // The monotonic moment moves only with a full reload, so a greater value proves that one took
    // place; here it lies two minutes after the first.
    EXPECT_GT(m_a->caches->State().lastFullReloadMs, firstReload);
    EXPECT_EQ(m_a->caches->State().lastSync, loc.Date(Loc::LastSync));
    EXPECT_EQ(m_events.reloaded.size(), 7u);

    // The next refresh is incremental again.
    Step();
    m_events.Reset();
    m_a->caches->RefreshCaches();
    // One entry is the reload of the clocked-in list, the mark of an incremental refresh. LastSync
    // is remembered, so the same value does not force a second full reload.
    EXPECT_EQ(m_events.reloaded.size(), 1u);
}

// B deletes the location record that A runs on. A must go on with a usable configuration under the
// same number, and must reload the copies in full.
TEST_F(CachesRefresh, LocationRecordGoneFallsBackToTheDefaultsAndReloads) {
    Step();
    m_a->caches->ReloadCaches();
    Step();
    Tdb& loc = m_b->data->Loc();
    loc.SetCurrent(Find(loc, Loc::ID, m_b->location->Number()));
    loc.DeleteLogged();
    Step();

    m_events.Reset();
    m_a->caches->RefreshCaches();
    const Record& config = m_a->location->Configuration();
    EXPECT_EQ(config.Text(Loc::Name), QStringLiteral("New Location"));
    EXPECT_EQ(config.Int(Loc::ID), m_a->location->Number());
    EXPECT_EQ(m_a->caches->State().lastFullReloadMs, m_clock.MonotonicMs());
    // The defaults live in the Current location alone, and LocMem shows the empty table as it is.
    EXPECT_EQ(m_a->caches->LocMem().RecordCount(), 0);
    EXPECT_EQ(m_events.reloaded.size(), 7u);
    // The claim callback runs twice on this path, against once in a plain reload or refresh.
    EXPECT_EQ(m_events.claims, 2);
}

// ---- two programs on one database file ----

class CachesAcrossProcesses : public ::testing::Test {
protected:
    // Runs the peer program on the database at the clock's present moment.
    void RunPeer(const QStringList& command) {
        // The peer has a clock of its own, fixed at the moment passed here in UTC with
        // milliseconds, so its stamps fall on the test's time line. A failed ASSERT ends only this
        // helper, not the test that called it.
        QProcess peer;
        peer.setProgram(QStringLiteral(HORVIK_CACHES_PEER));
        peer.setArguments(QStringList{m_dir.Path(), m_clock.NowUtc().toString(Qt::ISODateWithMs)} + command);
        peer.start();
        // Also false when the program could not be started, not only when it ran longer than a
        // minute.
        ASSERT_TRUE(peer.waitForFinished(60000)) << command.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(peer.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
};

// Repeats the update, delete and no-change cases with the writer in a separate process, so nothing
// can reach the copies except through the database file.
TEST_F(CachesAcrossProcesses, ChangesOfTheOtherProgramReachTheCopiesAtTheNextRefresh) {
    CachesWorkstation ws(m_dir.Path(), m_clock, QStringLiteral("WS-A"));
    CopyEvents events;
    events.Follow(*ws.caches);
    // Keeps both images, because their Link values are the keys for the lookups in PerMem.
    Record ids[2];
    int n = 0;
    for (const char* id : {"ADA", "BOB"}) {
        Record& r = ids[n++];
        r = ws.data->Per().NewImage();
        r.Set(Per::ID, Value(QString::fromLatin1(id)));
        r.Set(Per::Name, Value(QString::fromLatin1(id).toLower()));
        ws.data->Per().InsertImage(r);
    }
    m_clock.AdvanceMs(kMinuteMs);
    ws.caches->ReloadCaches();
    MemTable& per = ws.caches->PerMem();

    m_clock.AdvanceMs(kMinuteMs);
    RunPeer({QStringLiteral("rename"), QStringLiteral("ADA"), QStringLiteral("Ada Lovelace")});
    m_clock.AdvanceMs(kMinuteMs);
    // The old name is still there after the peer has finished, which proves that the refresh below
    // brings the change and not something earlier.
    ASSERT_EQ(per.FindByKey(ids[0].Get(Per::Link))->Text(Per::Name), QStringLiteral("ada"));
    events.Reset();
    ws.caches->RefreshCaches();
    EXPECT_EQ(per.FindByKey(ids[0].Get(Per::Link))->Text(Per::Name), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(events.changed[QStringLiteral("PerMem")], 1);

    m_clock.AdvanceMs(kMinuteMs);
    RunPeer({QStringLiteral("delete"), QStringLiteral("BOB")});
    m_clock.AdvanceMs(kMinuteMs);
    // BOB is still in the copy although the row is gone from the file, so the copy may be behind
    // until the next refresh.
    ASSERT_NE(per.FindByKey(ids[1].Get(Per::Link)), nullptr);
    events.Reset();
    ws.caches->RefreshCaches();
    EXPECT_EQ(per.FindByKey(ids[1].Get(Per::Link)), nullptr);
    EXPECT_EQ(per.RecordCount(), 1);
    EXPECT_EQ(events.deleted[QStringLiteral("PerMem")], 1);

    m_clock.AdvanceMs(kMinuteMs);
    // A last refresh with no writes before it must leave the employee rows equal and in the same
    // order, and reload only InMem.
    std::vector<Record> before;
    for (int i = 0; i < per.RecordCount(); ++i) before.push_back(per.At(i));
    events.Reset();
    ws.caches->RefreshCaches();
    EXPECT_TRUE(events.changed.empty());
    EXPECT_TRUE(events.deleted.empty());
    EXPECT_EQ(events.reloaded, (std::map<QString, int>{{QStringLiteral("InMem"), 1}}));
    ASSERT_EQ(per.RecordCount(), static_cast<int>(before.size()));
    for (int i = 0; i < per.RecordCount(); ++i) EXPECT_EQ(per.At(i), before[static_cast<std::size_t>(i)]);
}

}  // namespace
}  // namespace horvik::test
