/*
 * Checks how ChangeMerge carries changed records from one database into another, with two or three
 * test sites standing in for exchange partners. A test puts records with chosen update times into
 * the sites, merges one table at a time, then compares the returned counts and the stored records.
 * Whether a record is taken over hangs on its update time, so the times passed to Put and Employee
 * decide the outcome. The order of merges matters too: the log is merged ahead of the tables its
 * deletions touch, and a second merge in the other direction sees what the first one left behind.
 */
#include "core/LogCodes.h"
#include "core/Version.h"
#include "interchange/ChangeMerge.h"
#include "store/schema/AdminTables.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include "ExchangeSites.h"

namespace horvik::test {
namespace {

// Times lie in December 2026, so a test names only day and time: At(16, 0) is the midnight that
// begins December 16.
DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// Location 1 (A, the other side) and location 2 (B, this workstation's database).
class ChangeMergeTest : public ::testing::Test {
protected:
    // destinationLocal has to agree with the tables given: true when the destination is one of B's
    // tables, false when it is one of A's, because MergeSides below names B as the local side. It
    // also decides which end the status line calls local.
    MergeCounts Merge(Tdb& source, Tdb& destination, bool destinationLocal,
                      const std::optional<UpdRange>& range = std::nullopt) {
        // A new ChangeMerge for each call means nothing is carried from one merge to the next
        // except what the databases hold. Its status lines pile up in the fixture, so a test that
        // counts them has to clear them first.
        ChangeMerge merge(MergeSides{b.Db(), 2, &a.Db(), 1}, [this](const QString& line) { lines << line; });
        // Both guards live until the function returns and so cover the whole merge, on the
        // source's database as well as the destination's.
        ChangeLogOff offA(a.Db());
        ChangeLogOff offB(b.Db());
        return merge.Merge(SourceOf(source, range), destination, destinationLocal);
    }
    // Taking the accessor as a member pointer makes sure that source and destination are the same
    // table on both sites.
    MergeCounts MergeIntoB(Tdb& (DataModule::*table)(), const std::optional<UpdRange>& range = std::nullopt) {
        return Merge((a.Data().*table)(), (b.Data().*table)(), true, range);
    }
    static void ExpectCounts(const MergeCounts& c, std::int64_t added, std::int64_t updated, std::int64_t deleted) {
        EXPECT_EQ(c.added, added);
        EXPECT_EQ(c.updated, updated);
        EXPECT_EQ(c.deleted, deleted);
    }

    // Stays above the sites, which are given the clock while they are constructed; members are
    // initialised in the order they are declared.
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20)));
    ExchangeSite a{1, clock};
    ExchangeSite b{2, clock};
    QStringList lines;
};

TEST(ChangeMergeOrder, LogFirstThenEmployeesThenTheRestAsListedWithoutTablesThatDoNotTravel) {
    // Names match whatever their case and come out in one spelling: "PER" becomes "Per". Log moves
    // from eighth place to first and Per to second, while Times, Loc and Dept keep their order.
    // Est, Reso, ws and the unknown name drop out.
    EXPECT_EQ(MergeOrder({"times", "ID", "Est", "Reso", "PER", "ws", "Loc", "Log", "Nonsense", "Dept"}),
              (QStringList{"Log", "Per", "Times", "Loc", "Dept"}));
}

TEST(ChangeMergeRange, EndsBeforeTheDayAfterTheLastDay) {
    // The range is half open: December 1 to 15 becomes from 00:00 on the 1st up to, but not
    // including, 00:00 on the 16th. The whole last day is covered without naming its last moment.
    const UpdRange r = UpdRange::Days(QDate(2026, 12, 1), QDate(2026, 12, 15));
    EXPECT_EQ(r.from, At(1, 0));
    EXPECT_EQ(r.before, At(16, 0));
}

// A record offered against the destination's copy: whether it is taken over by UpdDate, and what is
// counted (employees only while Active).
struct TakeOverCase {
    const char* name;
    bool onDestination;
    int sourceMinutes;  // the source's UpdDate, minutes after the destination's
    bool active;
    // The name B must hold after the merge, which tells whose copy survived: "Source" if A's was
    // taken over, "Destination" if B's own stayed.
    const char* expectedName;
    std::int64_t added;
    std::int64_t updated;
};

TEST_F(ChangeMergeTest, TakesOverNewRecordsAndStrictlyLaterChangesOnly) {
    const TakeOverCase cases[] = {
        {"new", false, 0, true, "Source", 1, 0},
        {"new inactive is stored uncounted", false, 0, false, "Source", 0, 0},
        {"later wins", true, 1, true, "Source", 0, 1},
        {"equal changes nothing", true, 0, true, "Destination", 0, 0},
        {"earlier changes nothing", true, -1, true, "Destination", 0, 0},
    };
    int n = 0;
    for (const TakeOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // The cases share one pair of databases, so they use separate IDs, E1 to E5, to keep out
        // of each other's way.
        const QString id = QStringLiteral("E%1").arg(++n);
        const DateTime base = At(10, 9);
        // With the base at 09:00, "later wins" gives A's copy 09:01 and "earlier changes nothing"
        // gives it 08:59.
        Record source = a.Employee(id, QStringLiteral("Source"), base.AddSeconds(60.0 * c.sourceMinutes), c.active);
        if (c.onDestination) {
            // Copied from A's record so that both sides hold the same Link; the merge then sees
            // two versions of one employee and not two employees.
            Record copy = source;
            copy.Set(Per::Name, QStringLiteral("Destination"));
            b.Put(b.Data().Per(), copy, base);
        }
        const MergeCounts counts = MergeIntoB(&DataModule::Per);
        // Everything A held before is equal on B by now, so only this case's record counts.
        ExpectCounts(counts, c.added, c.updated, 0);
        // Looked up by Link because an ID may be changed on arrival, while the Link stays the
        // same.
        const std::optional<Record> stored = b.Find(b.Data().Per(), source.Get(Per::Link));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Text(Per::Name), QString::fromLatin1(c.expectedName));
        EXPECT_EQ(stored->Text(Per::ID), id);
        const bool counted = c.added + c.updated > 0;
        // The line naming the two sides is always expected; the counts line follows only when
        // something was counted. The inactive newcomer is stored and still gives just one line.
        EXPECT_EQ(lines.size(), counted ? 2 : 1) << lines.join(QLatin1Char('|')).toStdString();
        // One side is made a std::string so that the text is compared; two const char pointers
        // would compare addresses.
        if (c.expectedName == std::string("Source")) {
            // The origin's audit fields come along untouched.
            EXPECT_EQ(stored->Date(Per::UpdDate), source.Date(Per::UpdDate));
            EXPECT_EQ(stored->Text(Per::UpdWS), source.Text(Per::UpdWS));
        }
    }
}

TEST_F(ChangeMergeTest, StatusLinesNameBothSidesAndTheCounts) {
    a.Employee(QStringLiteral("E1"), QStringLiteral("Ann"), At(10, 9));
    Merge(a.Data().Per(), b.Data().Per(), true);
    // Nothing is counted for Dept, so its line stands without a counts line after it.
    Merge(b.Data().Dept(), a.Data().Dept(), false);
    const QString v = VersionText();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Per v") + v + QStringLiteral(" (remote) -> Per v") + v +
                                      QStringLiteral(" (local)"),
                                  QStringLiteral("  1 new, 0 updated, 0 deleted"),
                                  QStringLiteral("Dept v") + v + QStringLiteral(" (local) -> Dept v") + v +
                                      QStringLiteral(" (remote)")}));
}

// Ann is later on B (10:00 against 09:00) and Bob is later on A (11:00 against 10:00). Merging
// into B therefore updates only Bob, and merging back into A updates only Ann.
TEST_F(ChangeMergeTest, ChangesOnBothSidesKeepTheLaterOnBoth) {
    Record ann = a.Employee(QStringLiteral("ANN"), QStringLiteral("Ann on A"), At(10, 9));
    Record bob = a.Employee(QStringLiteral("BOB"), QStringLiteral("Bob on A"), At(10, 11));
    Record annOnB = ann;
    annOnB.Set(Per::Name, QStringLiteral("Ann on B"));
    b.Put(b.Data().Per(), annOnB, At(10, 10));
    Record bobOnB = bob;
    bobOnB.Set(Per::Name, QStringLiteral("Bob on B"));
    b.Put(b.Data().Per(), bobOnB, At(10, 10));

    ExpectCounts(Merge(a.Data().Per(), b.Data().Per(), true), 0, 1, 0);
    ExpectCounts(Merge(b.Data().Per(), a.Data().Per(), false), 0, 1, 0);
    for (ExchangeSite* site : {&a, &b}) {
        EXPECT_EQ(site->Find(site->Data().Per(), ann.Get(Per::Link))->Text(Per::Name), QStringLiteral("Ann on B"));
        EXPECT_EQ(site->Find(site->Data().Per(), bob.Get(Per::Link))->Text(Per::Name), QStringLiteral("Bob on A"));
    }
    // Once equal, neither way changes anything.
    ExpectCounts(Merge(a.Data().Per(), b.Data().Per(), true), 0, 0, 0);
    ExpectCounts(Merge(b.Data().Per(), a.Data().Per(), false), 0, 0, 0);
}

TEST_F(ChangeMergeTest, RangeOffersOnlyRecordsUpdatedOnItsDays) {
    // Half a second after 23:59:59 on the last day: a range that ended at 23:59:59 would lose this
    // record. The other two lie just outside, one minute before the first day and exactly at the
    // midnight after the last.
    const QString inside = a.Employee(QStringLiteral("IN"), QStringLiteral("Last moment"), At(15, 23, 59).AddSeconds(59.5))
                               .Text(Per::Link);
    const QString before = a.Employee(QStringLiteral("OLD"), QStringLiteral("Before"), At(9, 23, 59)).Text(Per::Link);
    const QString after = a.Employee(QStringLiteral("NEW"), QStringLiteral("After"), At(16, 0)).Text(Per::Link);
    ExpectCounts(MergeIntoB(&DataModule::Per, UpdRange::Days(QDate(2026, 12, 10), QDate(2026, 12, 15))), 1, 0, 0);
    EXPECT_TRUE(b.Find(b.Data().Per(), inside));
    EXPECT_FALSE(b.Find(b.Data().Per(), before));
    EXPECT_FALSE(b.Find(b.Data().Per(), after));
}

// An arriving employee whose ID a different local employee holds gets the first free number after it,
// cut to the field's width.
TEST_F(ChangeMergeTest, ClashingIdsArriveNumbered) {
    struct Case {
        const char* local;
        const char* arriving;
        const char* stored;
    };
    // As long as the ID field is wide, so a number can only be added by giving up the last
    // character: 30 W's become 29 and a "1".
    const QString wide(30, QLatin1Char('W'));
    b.Employee(QStringLiteral("JSMITH"), QStringLiteral("Local John"), At(1, 9));
    b.Employee(wide, QStringLiteral("Local wide"), At(1, 9));
    ExchangeSite c{3, clock};
    const Record first = a.Employee(QStringLiteral("JSMITH"), QStringLiteral("John of A"), At(2, 9));
    const Record second = c.Employee(QStringLiteral("JSMITH"), QStringLiteral("John of C"), At(2, 9));
    const Record third = a.Employee(wide, QStringLiteral("Wide of A"), At(2, 9));
    // B takes records from two different sites here, so no second side is named and the fixture's
    // Merge, which is tied to A, is not used.
    ChangeMerge merge(MergeSides{b.Db(), 2, nullptr, 0}, [](const QString&) {});
    ChangeLogOff off(b.Db());
    ExpectCounts(merge.Merge(SourceOf(a.Data().Per(), std::nullopt), b.Data().Per(), true), 2, 0, 0);
    ExpectCounts(merge.Merge(SourceOf(c.Data().Per(), std::nullopt), b.Data().Per(), true), 1, 0, 0);
    EXPECT_EQ(b.Find(b.Data().Per(), first.Get(Per::Link))->Text(Per::ID), QStringLiteral("JSMITH1"));
    // JSMITH is held by the local employee and JSMITH1 by the arrival from A, which leaves 2 as
    // the first free number.
    EXPECT_EQ(b.Find(b.Data().Per(), second.Get(Per::Link))->Text(Per::ID), QStringLiteral("JSMITH2"));
    EXPECT_EQ(b.Find(b.Data().Per(), third.Get(Per::Link))->Text(Per::ID), QString(29, QLatin1Char('W')) + "1");
    // The same employee coming back keeps the ID it was given.
    ExpectCounts(merge.Merge(SourceOf(a.Data().Per(), std::nullopt), b.Data().Per(), true), 0, 0, 0);
    // A still offers this employee as JSMITH, but its change is not later than B's copy, so the
    // record is left alone and not numbered again.
    EXPECT_EQ(b.Find(b.Data().Per(), first.Get(Per::Link))->Text(Per::ID), QStringLiteral("JSMITH1"));
}

TEST_F(ChangeMergeTest, LocationRecordsAreCurrentOnlyInTheirOwnDatabase) {
    ExpectCounts(MergeIntoB(&DataModule::Loc), 1, 0, 0);
    // B now holds both locations and offers both, yet only location 2 is new to A.
    ExpectCounts(Merge(b.Data().Loc(), a.Data().Loc(), false), 1, 0, 0);
    for (ExchangeSite* site : {&a, &b}) {
        const int own = site == &a ? 1 : 2;
        for (const int id : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("location %1 in %2").arg(id).arg(own).toStdString());
            const std::optional<Record> loc = site->Find(site->Data().Loc(), id);
            ASSERT_TRUE(loc);
            // Current marks the database's own location, so a location arriving from elsewhere
            // must lose the mark, or a database would have two.
            EXPECT_EQ(loc->Bool(Loc::Current), id == own);
        }
    }
}

// Deletions logged on one side are carried out on both while the log is merged, so a deleted record
// cannot come back with the tables merged after it.
TEST_F(ChangeMergeTest, LoggedDeletionsTravelAndAreNotUndone) {
    Record ann = a.Employee(QStringLiteral("ANN"), QStringLiteral("Ann"), At(1, 9));
    b.Put(b.Data().Per(), ann, At(1, 9));
    Record time = a.Data().Times().NewImage();
    time.Set(Times::Emp, ann.Text(Per::Link));
    time.Set(Times::InDate, At(2, 8));
    time.Set(Times::OutDate, At(2, 16));
    // Put's result is kept because B needs the record as stored, with the same Link, for the
    // deletion to find it there.
    time = a.Put(a.Data().Times(), time, At(2, 16));
    b.Put(b.Data().Times(), time, At(2, 16));
    // DeleteLogged works on the table's current record, so this has to come first. It also writes
    // the log entry that the merge below carries to B.
    a.Data().Times().SetCurrent(time);
    a.Data().Times().DeleteLogged();

    // One log entry is new on B, and carrying it out deletes B's copy of the time record: 1 added,
    // 1 deleted.
    ExpectCounts(MergeIntoB(&DataModule::Log), 1, 0, 1);
    // B's copy would otherwise travel back to A with the time records.
    ExpectCounts(Merge(b.Data().Times(), a.Data().Times(), false), 0, 0, 0);
    EXPECT_FALSE(a.Find(a.Data().Times(), time.Get(Times::Link)));
    EXPECT_FALSE(b.Find(b.Data().Times(), time.Get(Times::Link)));
    EXPECT_TRUE(b.Find(b.Data().Per(), ann.Get(Per::Link)));
}

TEST_F(ChangeMergeTest, DeletionsSpareOwnLocationAndTablesThatDoNotTravel) {
    // A's log asks to delete B's own location, location 1 (A's own) and an estimate.
    Record est = b.Data().Est().NewImage();
    est.Set(Est::Hours, 4.0);
    est = b.Put(b.Data().Est(), est, At(1, 9));
    // Brings location 1 to B first; otherwise B would have nothing for the second log entry to
    // delete.
    ExpectCounts(MergeIntoB(&DataModule::Loc), 1, 0, 0);
    // Writes a deletion entry straight into A's log without deleting anything there. The key is
    // the record's Link as text, or for a location its ID.
    const auto logDeletion = [&](const QString& table, const QString& key) {
        Record entry = a.Data().Log().NewImage();
        entry.Set(LogTable::Code, static_cast<int>(LogCode::DeleteRecord));
        entry.Set(LogTable::FileID, table);
        entry.Set(LogTable::Key, key);
        a.Put(a.Data().Log(), entry, At(3, 9));
    };
    logDeletion(QStringLiteral("LOC"), QStringLiteral("2"));
    logDeletion(QStringLiteral("LOC"), QStringLiteral("1"));
    logDeletion(QStringLiteral("EST"), est.Text(Est::Link));
    logDeletion(QStringLiteral("PER"), QStringLiteral("not a link"));

    // Four entries arrive but only one deletion is carried out, that of location 1 on B. A key
    // that cannot be read as a link deletes nothing and does not stop the merge.
    ExpectCounts(MergeIntoB(&DataModule::Log), 4, 0, 1);
    EXPECT_TRUE(b.Find(b.Data().Loc(), 2));
    EXPECT_FALSE(b.Find(b.Data().Loc(), 1));
    // The same entry is spared on A, where location 1 is the database's own.
    EXPECT_TRUE(a.Find(a.Data().Loc(), 1));
    EXPECT_TRUE(b.Find(b.Data().Est(), est.Get(Est::Link)));
}

}  // namespace
}  // namespace horvik::test
