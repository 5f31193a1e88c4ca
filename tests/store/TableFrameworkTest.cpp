/*
 * Checks the rules that the table layer keeps on each engine: how links and IDs are given out,
 * what the change log and audit stamps record, what a failed write leaves behind, and how queries,
 * definitions and local time behave. Most tests insert through one fixture connection, then look
 * at the stored rows, the Log table and the counter kept in the ID table. A second connection from
 * OpenDatabase(1) plays another workstation of the same location, which shows whether remembered
 * state gives way to outside commits. The few tests that need no database are plain TESTs,
 * compiled for one of the executables.
 */
#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/ChangeText.h"
#include "store/FrameworkFixture.h"

#include <QFile>

namespace horvik::test {
namespace {

using Framework = FrameworkFixture;

// Log texts put a caption or a value on each line, and these line ends are part of the stored
// data, so the expected strings have to spell them out exactly.
const QString kCrLf = QStringLiteral("\r\n");

// ---- links ----

TEST_P(Framework, FirstLinkOfANewLocationIsItsPrefixAndOne) {
    // The fixture's own database is closed before it is opened again as location 3. The location
    // makes up the first four digits of a link and the counter the last eight, so the first insert
    // gives 0003 followed by 00000001.
    m_db.reset();
    Open(3);
    Record r = NewSample(QStringLiteral("A"));
    m_sample->InsertImage(r);
    EXPECT_EQ(r.Text(Sample::Link), QStringLiteral("000300000001"));
    // The ID table holds the next number to give out, not the last one used: after link 1 it reads
    // 2.
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 2);
}

TEST_P(Framework, EmptyOrTakenLinksGetTheNextCounter) {
    Record a = NewSample(QStringLiteral("A"));
    m_sample->InsertImage(a);
    Record b = NewSample(QStringLiteral("B"));
    b.Set(Sample::Link, Value(QStringLiteral("000000000000")));
    m_sample->InsertImage(b);
    Record c = NewSample(QStringLiteral("C"));
    // This record asks for the link that the first one already owns. The insert replaces it with
    // the next counter value, 3, instead of failing, and writes the new link back into the
    // caller's record.
    c.Set(Sample::Link, a.Get(Sample::Link));
    m_sample->InsertImage(c);
    EXPECT_EQ(a.Text(Sample::Link), QStringLiteral("000100000001"));
    EXPECT_EQ(b.Text(Sample::Link), QStringLiteral("000100000002"));
    EXPECT_EQ(c.Text(Sample::Link), QStringLiteral("000100000003"));
}

TEST_P(Framework, FreeLinkFromAnotherLocationIsKeptAndRaisesTheCounter) {
    Record foreign = NewSample(QStringLiteral("F"));
    // Counter digits are hexadecimal. A link brought in from location 5 is free and therefore
    // kept, yet its counter part A0 still moves the shared counter to A1, so the next link made
    // here is 0001 followed by 000000A1.
    foreign.Set(Sample::Link, Value(QStringLiteral("0005000000A0")));
    m_sample->InsertImage(foreign);
    EXPECT_EQ(foreign.Text(Sample::Link), QStringLiteral("0005000000A0"));
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 0xA1);

    Record own = NewSample(QStringLiteral("G"));
    m_sample->InsertImage(own);
    EXPECT_EQ(own.Text(Sample::Link), QStringLiteral("0001000000A1"));
}

TEST_P(Framework, StaleCounterIsRaisedPastTheLastLinkOfThisLocation) {
    Record a = NewSample(QStringLiteral("A"));
    a.Set(Sample::Link, Value(QStringLiteral("000100000040")));
    m_sample->InsertImage(a);
    // Another program version, or a restore, left the counter behind the table.
    schema::RebuildIdCounters(*m_db, true);
    // Makes sure the stored counter really is back at zero while the table still holds link 40.
    // The insert below must then look at the table and continue at 41 (hexadecimal); trusting the
    // counter would start again at numbers long passed.
    ASSERT_EQ(NextId(QStringLiteral("Sample")), 0);
    Record b = NewSample(QStringLiteral("B"));
    m_sample->InsertImage(b);
    EXPECT_EQ(b.Text(Sample::Link), QStringLiteral("000100000041"));
}

TEST_P(Framework, RebuildTakesTheLastLinkWithinThisLocationOnly) {
    // The second link has the higher counter part, 100, but belongs to location 2. A rebuild looks
    // at the current location's prefix alone, finds 7 as the last link and stores 8. This differs
    // from an insert, where a foreign link does raise the counter.
    for (const char* link : {"000100000007", "000200000100"}) {
        Record r = NewSample(QString::fromLatin1(link));
        r.Set(Sample::Link, Value(QString::fromLatin1(link)));
        m_sample->InsertImage(r);
    }
    schema::RebuildIdCounters(*m_db, false);
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 8);
    // A table without rows gets 0 from the rebuild, not 1; the first insert still starts at 1.
    EXPECT_EQ(NextId(QStringLiteral("In")), 0);
    std::optional<Record> row = m_ids->First(Query());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Int(IdTable::ID), 1);
}

TEST_P(Framework, LinksOfBatchedInsertsAreUniqueAndTheCounterIsWrittenAtCommit) {
    {
        // All five inserts draw on the counter inside one transaction, so each must see the
        // numbers given before it. After the commit the stored value has to be 6, because the
        // second connection below knows nothing of this one's memory and must continue from what
        // is stored.
        Transaction tx(*m_db);
        for (int i = 0; i < 5; ++i) {
            Record r = NewSample(QString::number(i));
            m_sample->InsertImage(r);
        }
        tx.Commit();
    }
    EXPECT_EQ(m_sample->RecordCount(), 5);
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 6);
    auto other = OpenDatabase(1);
    Record r = other->FindTable(QStringLiteral("Sample"))->NewImage();
    other->FindTable(QStringLiteral("Sample"))->InsertImage(r);
    EXPECT_EQ(r.Text(Sample::Link), QStringLiteral("000100000006"));
}

// One transaction's counters serve the next only while nobody else wrote in between: another
// workstation's commit, a direct post or a hand-made write of this one.
TEST_P(Framework, RememberedCountersGiveWayToEveryOtherWrite) {
    // Opened for the same location, so both connections draw their links from one sequence, and a
    // stale counter on either side would hand out a number twice or go back to one already passed.
    auto other = OpenDatabase(1);
    Tdb& otherSample = *other->FindTable(QStringLiteral("Sample"));
    // Posts a row with a link chosen by the caller, to put a number into the table that is ahead
    // of the counter.
    auto posted = [](Tdb& table, const char* id, const char* link) {
        Record r = table.NewImage();
        r.Set(Sample::ID, Value(QString::fromLatin1(id)));
        r.Set(Sample::Link, Value(QString::fromLatin1(link)));
        table.PostDirect(r, std::nullopt);
    };
    struct Case {
        const char* name;
        std::function<void()> between;
        const char* expected;
    };
    // The cases form one running sequence and can't be reordered. In the first, B0 takes 1, the
    // other workstation takes 2 and A0 gets 3. B1 then takes 4, link 50 is posted and A1 gets 51.
    // The hand-set 256 is 100 in hexadecimal, which goes to A3; with nobody writing in between, B4
    // takes 101 and A4 gets 102.
    const std::vector<Case> cases = {
        {"another workstation inserts",
         [&] {
             Record r = otherSample.NewImage();
             r.Set(Sample::ID, Value(QStringLiteral("O1")));
             otherSample.InsertImage(r);
         },
         "000100000003"},
        {"another workstation posts past the counter", [&] { posted(otherSample, "O2", "000100000050"); },
         "000100000051"},
        {"this workstation posts past the counter", [&] { posted(*m_sample, "O3", "000100000060"); }, "000100000061"},
        {"this workstation sets the counter by hand",
         [&] { m_db->Db().Execute(QStringLiteral("UPDATE \"ID\" SET \"NextIDSample\" = 256")); }, "000100000100"},
        {"nobody writes", [] {}, "000100000102"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record before = NewSample(QStringLiteral("B%1").arg(n));
        // This insert leaves the connection with a counter to remember. Without it the outside
        // write would have nothing stale to expose, and the case would pass for the wrong reason.
        m_sample->InsertImage(before);
        c.between();
        Record after = NewSample(QStringLiteral("A%1").arg(n++));
        m_sample->InsertImage(after);
        EXPECT_EQ(after.Text(Sample::Link), QString::fromLatin1(c.expected));
    }
}

// ---- unique IDs ----

TEST_P(Framework, TakenIdsGetANumberAndTheBaseShrinksToFit) {
    struct Case {
        QString id;
        QString expected;
    };
    // Thirty characters fill the ID completely, so a number can't simply be appended. The base
    // loses its last character to make room: 29 X's and then "1".
    const QString thirty(30, QLatin1Char('X'));
    Record first = NewSample(QStringLiteral("SMITH"));
    m_sample->InsertImage(first);
    Record full = NewSample(thirty);
    m_sample->InsertImage(full);
    const Case cases[] = {
        {QStringLiteral("SMITH"), QStringLiteral("SMITH1")},
        {QStringLiteral("SMITH"), QStringLiteral("SMITH2")},
        {thirty, QString(29, QLatin1Char('X')) + QStringLiteral("1")},
        {QStringLiteral("JONES"), QStringLiteral("JONES")},
    };
    // Each result is stored before the next case runs. That is why the same request for SMITH
    // first gives SMITH1 and then SMITH2, while JONES is free and stays as it is.
    for (const Case& c : cases) {
        Record r = NewSample(c.id);
        m_sample->InsertImage(r);
        EXPECT_EQ(r.Text(Sample::ID), c.expected) << c.id.toStdString();
    }
}

TEST_P(Framework, AnUpdateKeepsItsOwnId) {
    Record r = NewSample(QStringLiteral("SMITH"), QStringLiteral("John"));
    m_sample->InsertImage(r);
    // The table already holds SMITH, in this very row. The search for a taken ID has to leave out
    // the record being updated, or each edit would turn SMITH into SMITH1.
    r.Set(Sample::Name, Value(QStringLiteral("Johnny")));
    ASSERT_TRUE(m_sample->UpdateImage(r));
    EXPECT_EQ(r.Text(Sample::ID), QStringLiteral("SMITH"));
}

// ---- the change log ----

TEST_P(Framework, InsertWritesAnAddRecordEntryWithTheAddedFields) {
    Record r = NewSample(QStringLiteral("E1"), QStringLiteral("Ann"));
    r.Set(Sample::Active, Value(true));
    r.Set(Sample::Hours, Value(7.5));
    r.Set(Sample::Rate, Value(Money::FromDouble(12.5)));
    r.Set(Sample::Emp, Value(QStringLiteral("000100000009")));
    // Memo text travels beside the record in its own list. It is stored with the row, as the last
    // check shows, but the add entry below has no lines for it.
    m_sample->InsertImage(r, {{QStringLiteral("Notes"), QStringLiteral("hello")}});

    std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Int(LogTable::Code), 4);
    EXPECT_EQ(log[0].Text(LogTable::FileID), QStringLiteral("SAMPLE"));
    EXPECT_EQ(log[0].Text(LogTable::Key), r.Text(Sample::Link));
    // The text opens with the info line, then gives a caption and a value for each listed field,
    // every line ended by a line break. The order is not that of the Set calls: Emp was set last
    // but precedes Active. Numbers show two decimals, so 7.5 reads 7.50. Kind was not set in this
    // test and still appears by its item name, while the audit stamps are left out.
    const QString expected = QStringLiteral("E1 - Ann") + kCrLf + QStringLiteral("Link") + kCrLf +
                             r.Text(Sample::Link) + kCrLf + QStringLiteral("ID") + kCrLf + QStringLiteral("E1") +
                             kCrLf + QStringLiteral("Name") + kCrLf + QStringLiteral("Ann") + kCrLf +
                             QStringLiteral("Emp") + kCrLf + QStringLiteral("000100000009") + kCrLf +
                             QStringLiteral("Active") + kCrLf + QStringLiteral("Yes") + kCrLf +
                             QStringLiteral("Hours") + kCrLf + QStringLiteral("7.50") + kCrLf +
                             QStringLiteral("Pay Rate") + kCrLf + QStringLiteral("12.50") + kCrLf +
                             QStringLiteral("Kind") + kCrLf + QStringLiteral("Low") + kCrLf;
    EXPECT_EQ(log[0].Text(LogTable::Data), expected);
    EXPECT_EQ(m_sample->First(Query().Equals(Sample::Link, r.Get(Sample::Link)))->Text(Sample::Notes),
              QStringLiteral("hello"));
}

TEST_P(Framework, ClockedInRowsAndLogEntriesWriteNoAddEntry) {
    // Neither this insert nor the writing of the log entry itself may add an entry of code 4. The
    // single entry left is the one written by hand, and the row has still received its link.
    Record row = m_in->NewImage();
    m_in->InsertImage(row);
    m_db->WriteLogEntry(29, QString(), QString(), QStringLiteral("event"));
    std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Int(LogTable::Code), 29);
    EXPECT_FALSE(Link::IsEmpty(row.Text(Row::Link)));
}

// Keeping a table in key order must not loosen the key: it stays unique without regard to case, is
// found the same way, and a delete takes the row out of every index.
TEST_P(Framework, KeyOrderedTableKeepsItsKeyRules) {
    // Inserted as C, A, B, so that reading the rows back in key order can't succeed merely because
    // they were added that way.
    const QStringList links = {QStringLiteral("00010000000C"), QStringLiteral("00010000000A"),
                               QStringLiteral("00010000000B")};
    for (const QString& link : links) {
        Record row = m_in->NewImage();
        row.Set(Row::Link, link);
        row.Set(Row::Emp, QStringLiteral("E") + link.right(1));
        m_in->InsertImage(row);
        EXPECT_EQ(row.Text(Row::Link), link);
    }
    // Raw SQL goes round InsertImage, which would quietly swap a taken link for a new one. This
    // way the engine itself must refuse the lower-case b as a duplicate of the stored B.
    EXPECT_THROW(m_db->Db().Execute(QStringLiteral("INSERT INTO \"In\" (\"Link\") VALUES ('00010000000b')")),
                 HorvikError);
    std::optional<Record> found = m_in->First(Query().Equals(Row::Link, QStringLiteral("00010000000b")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Text(Row::Emp), QStringLiteral("EB"));

    // DeleteLogged acts on the table's current record, so the found row has to be made current
    // first. The false argument leaves out the log entry.
    m_in->SetCurrent(*found);
    m_in->DeleteLogged(nullptr, false);
    // One lookup goes by Emp and the next walks the Link index. A row removed from one and left in
    // the other would show up in either check.
    EXPECT_FALSE(m_in->First(Query().Equals(Row::Emp, QStringLiteral("EB"))).has_value());
    QStringList left;
    for (const Record& r : m_in->Select(Query().ByIndex(QStringLiteral("Link")))) left << r.Text(Row::Link);
    EXPECT_EQ(left, QStringList({links[1], links[0]}));
    // An empty key is a key like any other: taken once.
    EXPECT_NO_THROW(m_db->Db().Execute(QStringLiteral("INSERT INTO \"In\" (\"Link\") VALUES ('')")));
    EXPECT_THROW(m_db->Db().Execute(QStringLiteral("INSERT INTO \"In\" (\"Link\") VALUES ('')")), HorvikError);
}

// An index left to sorting is walked as its tree would be: by its fields, equal entries in key order,
// either way round and within a range. The embedded engine keeps no tree for it. (The fixture asks the
// same for the unique Link index, which the key-ordered test above shows still refusing duplicates.)
TEST_P(Framework, AnUnbuiltIndexIsWalkedInItsOrder) {
    // Two rows share E2 and arrive with the higher link first. If equal entries came back in order
    // of insertion, the walk would give 3 before 1.
    const std::vector<std::pair<QString, QString>> rows = {{QStringLiteral("000100000003"), QStringLiteral("E2")},
                                                           {QStringLiteral("000100000001"), QStringLiteral("E2")},
                                                           {QStringLiteral("000100000004"), QStringLiteral("E3")},
                                                           {QStringLiteral("000100000002"), QStringLiteral("E1")}};
    for (const auto& [link, emp] : rows) {
        Record row = m_in->NewImage();
        row.Set(Row::Link, link);
        row.Set(Row::Emp, emp);
        m_in->InsertImage(row);
    }
    // Shortens a result to the last digit of each link, so a whole walk can be compared as one
    // string. By Emp this gives 2 for E1, then 1 and 3 for E2, then 4 for E3. Backwards, the tie
    // between 1 and 3 turns round as well, so the string is an exact mirror: 4312.
    const auto lastDigits = [this](const Query& query) {
        QString out;
        for (const Record& r : m_in->Select(query)) out += r.Text(Row::Link).right(1);
        return out;
    };
    const Value e2(QStringLiteral("E2"));
    const struct {
        const char* walk;
        Query query;
        const char* expected;
    } cases[] = {
        {"by Emp", Query().ByIndex(QStringLiteral("Emp")), "2134"},
        {"by Emp backwards", Query().ByIndex(QStringLiteral("Emp"), true), "4312"},
        {"from E2 on", Query().Where(Row::Emp, CompareOp::GreaterOrEqual, e2).ByIndex(QStringLiteral("Emp")), "134"},
        {"E2 alone, first", Query().Equals(Row::Emp, e2).ByIndex(QStringLiteral("Emp")).Limit(1), "1"},
        // One clock: every stamp is equal, so the key decides.
        {"by Updated", Query().ByIndex(QStringLiteral("Updated")), "1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(lastDigits(c.query), QString::fromLatin1(c.expected)) << c.walk;

    if (Kind() == EngineKind::Sqlite) {
        QStringList trees;
        // SQLite keeps no SQL text for the indexes it creates by itself for key and unique
        // constraints. Filtering on sql therefore leaves those made by CREATE INDEX, and the table
        // must have none.
        const auto s = m_db->Db().Prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'In' AND sql IS NOT NULL"));
        while (s->Step()) trees << s->Text(0);
        EXPECT_EQ(trees, QStringList());
    }
}

// A mark stands while nobody commits: not another connection, not this one.
TEST_P(Framework, AReadMarkStandsUntilSomethingIsCommitted) {
    // Takes a mark around one small read. What the read returns is of no interest here, just
    // whether a mark came back and how long it holds.
    const auto mark = [this] {
        return m_db->MarkedRead([this] { (void)m_sample->First(Query()); });
    };
    // Asks from inside a transaction, as a writer would before relying on something read earlier.
    // The transaction is never committed, so it rolls back at the end of the scope and asking
    // changes nothing that would spoil a later mark.
    const auto standsAtNextWrite = [this](const std::optional<Database::ChangeMark>& m) {
        Transaction tx(*m_db);
        return m_db->UnchangedSince(m);
    };
    const std::optional<Database::ChangeMark> first = mark();
    if (Kind() == EngineKind::Postgres) {
        // The server gives no data version: every mark is missing and never stands.
        EXPECT_FALSE(first.has_value());
        EXPECT_FALSE(standsAtNextWrite(first));
        return;
    }
    ASSERT_TRUE(first.has_value());
    // A second read with no commit in between must give an equal mark; reading alone doesn't count
    // as a change.
    EXPECT_EQ(mark(), first);
    EXPECT_TRUE(standsAtNextWrite(first));

    auto other = OpenDatabase(1);
    Record elsewhere = NewSample(QStringLiteral("ELSEWHERE"));
    other->FindTable(QStringLiteral("Sample"))->InsertImage(elsewhere);
    EXPECT_FALSE(standsAtNextWrite(first));
    const std::optional<Database::ChangeMark> second = mark();
    EXPECT_NE(second, first);

    // A commit by this same connection must end the mark just as a foreign one does. A mark taken
    // afterwards stands again.
    Record here = NewSample(QStringLiteral("HERE"));
    m_sample->InsertImage(here);
    EXPECT_FALSE(standsAtNextWrite(second));
    EXPECT_TRUE(standsAtNextWrite(mark()));

    // Inside a write transaction there is nothing to mark: its own writes are not yet anybody's.
    Transaction tx(*m_db);
    EXPECT_FALSE(mark().has_value());
}

TEST_P(Framework, UnchangedUpdateReturnsFalseWithoutLogOrStamp) {
    Record r = NewSample(QStringLiteral("E1"), QStringLiteral("Ann"));
    m_sample->InsertImage(r);
    const DateTime stamped = r.Date(Sample::UpdDate);
    // The clock stands still by itself, so without this minute a wrongly renewed stamp would equal
    // the old one and the last check could not notice it.
    m_clock.AdvanceMs(60'000);
    Record same = r;
    EXPECT_FALSE(m_sample->UpdateImage(same));
    EXPECT_EQ(LogEntries().size(), 1u);
    EXPECT_EQ(m_sample->First(Query().Equals(Sample::Link, r.Get(Sample::Link)))->Date(Sample::UpdDate), stamped);
}

TEST_P(Framework, ChangeTextListsFieldOldAndNew) {
    Record r = NewSample(QStringLiteral("E1"), QStringLiteral("Ann"));
    r.Set(Sample::Kind, Value(1));
    m_sample->InsertImage(r);
    // A change of case alone counts as a change, although IDs and links are compared without
    // regard to case elsewhere.
    r.Set(Sample::Name, Value(QStringLiteral("ann")));
    r.Set(Sample::Kind, Value(2));
    r.Set(Sample::Active, Value(true));
    ASSERT_TRUE(m_sample->UpdateImage(r));
    std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].Int(LogTable::Code), 2);
    // An edit entry has code 2 and lists three lines for each changed field: caption, old value,
    // new value. The heading is built from the new record, hence "E1 - ann". Kind went from 1 to
    // 2, shown as Medium and High. ID is unchanged and so not listed.
    EXPECT_EQ(log[1].Text(LogTable::Data),
              QStringLiteral("E1 - ann") + kCrLf + QStringLiteral("Name") + kCrLf + QStringLiteral("Ann") + kCrLf +
                  QStringLiteral("ann") + kCrLf + QStringLiteral("Active") + kCrLf + QStringLiteral("No") + kCrLf +
                  QStringLiteral("Yes") + kCrLf + QStringLiteral("Kind") + kCrLf + QStringLiteral("Medium") + kCrLf +
                  QStringLiteral("High") + kCrLf);
}

TEST_P(Framework, NotesOnlyChangeIsLoggedAsMemo) {
    Record r = NewSample(QStringLiteral("E1"));
    m_sample->InsertImage(r, {{QStringLiteral("Notes"), QStringLiteral("first")}});
    // The record itself is unchanged; the new memo text alone must make the update count as one.
    // The log says "Memo" for both old and new value in place of the texts.
    ASSERT_TRUE(m_sample->UpdateImage(r, {{QStringLiteral("Notes"), QStringLiteral("second")}}));
    std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), 2u);
    // The info text is "ID - name" even while the name is empty.
    EXPECT_EQ(log[1].Text(LogTable::Data),
              QStringLiteral("E1 - ") + kCrLf + QStringLiteral("Notes") + kCrLf + QStringLiteral("Memo") + kCrLf +
                  QStringLiteral("Memo") + kCrLf);
    EXPECT_EQ(m_sample->First(Query())->Text(Sample::Notes), QStringLiteral("second"));
}

TEST_P(Framework, DateAndTimeFieldsCompareByWhatTheyShow) {
    Record r = NewSample(QStringLiteral("E1"));
    r.Set(Sample::Day, Value(DateTime::FromParts(2026, 12, 19)));
    r.Set(Sample::At, Value(DateTime::FromParts(1899, 12, 30, 8, 0, 0)));
    m_sample->InsertImage(r);
    Record same = r;
    // A date field keeps whole days; a time below a second does not show.
    same.Set(Sample::Day, Value(DateTime(r.Date(Sample::Day).Days() + 0.25)));
    same.Set(Sample::At, Value(DateTime(r.Date(Sample::At).Days() + 0.2 / 86400.0)));
    EXPECT_FALSE(m_sample->UpdateImage(same));
}

TEST_P(Framework, DeleteIsLoggedWithTheInfoTextTakenBefore) {
    Record r = NewSample(QStringLiteral("E1"), QStringLiteral("Ann"));
    m_sample->InsertImage(r);
    // Makes the row current for the delete. The info text has to be taken before the row is gone;
    // the entry, code 1, holds that text alone, with no field list and no closing line break.
    m_sample->LocateForEdit(r.Get(Sample::Link));
    m_sample->DeleteLogged();
    std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].Int(LogTable::Code), 1);
    EXPECT_EQ(log[1].Text(LogTable::Key), r.Text(Sample::Link));
    EXPECT_EQ(log[1].Text(LogTable::Data), QStringLiteral("E1 - Ann"));
    EXPECT_EQ(m_sample->RecordCount(), 0);
}

TEST_P(Framework, SwitchesTurnOffStampsAndLog) {
    struct Case {
        const char* name;
        bool audit;
        bool changeLog;
        bool stamped;
        bool logged;
    };
    // The two switches are not independent. With stamping off nothing is logged, even though the
    // change log is switched on, as the last case shows.
    const Case cases[] = {
        {"all on", true, true, true, true},
        {"change log off", true, false, true, false},
        {"stamping off", false, true, false, false},
    };
    for (const Case& c : cases) {
        m_db->auditStamping = c.audit;
        m_db->changeLog = c.changeLog;
        // Entries of earlier cases stay in the table, so each case is judged by how far the count
        // grows, not by the count itself.
        const std::size_t before = LogEntries().size();
        Record r = NewSample(QString::fromLatin1(c.name));
        m_sample->InsertImage(r);
        // The fixture works as location 1, so a value of 1 here is the sign that the insert was
        // stamped.
        EXPECT_EQ(r.Int(Sample::AddLoc) == 1, c.stamped) << c.name;
        EXPECT_EQ(LogEntries().size() - before, c.logged ? 1u : 0u) << c.name;
    }
}

TEST_P(Framework, AuditStampsBothHalvesOnInsertAndOnlyTheUpdateHalfLater) {
    m_db->Context().userLink = QStringLiteral("000100000005");
    Record r = NewSample(QStringLiteral("E1"));
    // A value that already stands in the add half survives the insert, so an imported record keeps
    // its origin. The update half is stamped regardless and gets WS1.
    r.Set(Sample::AddWS, Value(QStringLiteral("IMPORTED")));
    m_sample->InsertImage(r);
    const DateTime added = DateTime::FromParts(2026, 12, 19, 13, 30, 5);
    EXPECT_EQ(r.Date(Sample::AddDate), added);
    EXPECT_EQ(r.Date(Sample::UpdDate), added);
    EXPECT_EQ(r.Text(Sample::AddUser), QStringLiteral("000100000005"));
    EXPECT_EQ(r.Text(Sample::UpdWS), QStringLiteral("WS1"));
    EXPECT_EQ(r.Text(Sample::AddWS), QStringLiteral("IMPORTED"));

    // One hour, a new location and a new user: each stamp of the update half now has a value that
    // can be told from the one written at insert.
    m_clock.AdvanceMs(3'600'000);
    m_db->Context().location = 2;
    m_db->Context().userLink = QStringLiteral("000100000006");
    r.Set(Sample::Name, Value(QStringLiteral("x")));
    // Tries to overwrite the add date by hand. The update must keep the stored value, which is why
    // the checks below read the row from the table again and not from r.
    r.Set(Sample::AddDate, Value(DateTime(1.0)));
    ASSERT_TRUE(m_sample->UpdateImage(r));
    Record stored = *m_sample->First(Query());
    EXPECT_EQ(stored.Date(Sample::AddDate), added);
    EXPECT_EQ(stored.Int(Sample::AddLoc), 1);
    EXPECT_EQ(stored.Int(Sample::UpdLoc), 2);
    EXPECT_EQ(stored.Text(Sample::UpdUser), QStringLiteral("000100000006"));
    EXPECT_EQ(stored.Date(Sample::UpdDate), DateTime::FromParts(2026, 12, 19, 14, 30, 5));
}

// ---- failures ----

TEST_P(Framework, UpdateOfARecordDeletedElsewhereFailsAndWritesNothing) {
    Record r = NewSample(QStringLiteral("E1"));
    m_sample->InsertImage(r);
    {
        // The other connection lives in its own block, so it has deleted the row and closed before
        // this one tries the update with its outdated copy.
        auto other = OpenDatabase(1);
        Tdb* sample = other->FindTable(QStringLiteral("Sample"));
        sample->LocateForEdit(r.Get(Sample::Link));
        sample->DeleteLogged();
    }
    // Counted after the other workstation's delete has been logged; otherwise that entry would be
    // mistaken for one written by the failing update.
    const std::size_t before = LogEntries().size();
    r.Set(Sample::Name, Value(QStringLiteral("changed")));
    try {
        (void)m_sample->UpdateImage(r);
        FAIL() << "update of a deleted record succeeded";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Edit record with key \"") + r.Text(Sample::Link) +
                                QStringLiteral("\" not found.  It may have been deleted by another user on your network."));
    }
    EXPECT_EQ(LogEntries().size(), before);
    EXPECT_EQ(m_sample->RecordCount(), 0);
}

TEST_P(Framework, FailingInsertLeavesTheDatabaseAsItWas) {
    Record a = NewSample(QStringLiteral("A"));
    m_sample->InsertImage(a);
    const std::int64_t counter = NextId(QStringLiteral("Sample"));
    const std::size_t logged = LogEntries().size();
    // A second record under the same key breaks the unique Link index after its log entry was prepared.
    Record dup = NewSample(QStringLiteral("B"));
    dup.Set(Sample::Link, a.Get(Sample::Link));
    EXPECT_NO_THROW(m_sample->InsertImage(dup));  // a taken link is replaced, not an error
    EXPECT_NE(dup.Text(Sample::Link), a.Text(Sample::Link));

    // Makes the engine itself refuse a row named "bad", so the insert fails at the point where the
    // row is written and any work done before it must be undone. PostgreSQL needs a separate
    // trigger function for this; SQLite takes the body within the trigger.
    if (Kind() == EngineKind::Sqlite) {
        m_db->Db().Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Sample\" WHEN NEW.\"Name\" = 'bad' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        m_db->Db().Execute(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        m_db->Db().Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Sample\" FOR EACH ROW "
                                          "WHEN (NEW.\"Name\" = 'bad') EXECUTE FUNCTION refuse()"));
    }
    // The baseline is taken after the successful second insert, so the comparison covers the
    // failing one alone.
    const std::int64_t counterBefore = NextId(QStringLiteral("Sample"));
    const std::size_t loggedBefore = LogEntries().size();
    Record bad = NewSample(QStringLiteral("C"), QStringLiteral("bad"));
    EXPECT_THROW(m_sample->InsertImage(bad), HorvikError);
    EXPECT_EQ(NextId(QStringLiteral("Sample")), counterBefore);
    EXPECT_EQ(LogEntries().size(), loggedBefore);
    EXPECT_EQ(m_sample->RecordCount(), 2);
    // The failed insert must also have ended the transaction it started. One left open would
    // swallow the next write without ever committing it.
    EXPECT_FALSE(m_db->InTransaction());
    // Across the whole test just the second record used up a link and wrote an entry: the counter
    // went from 2 to 3 and the log from 1 to 2.
    EXPECT_EQ(counter + 1, counterBefore);
    EXPECT_EQ(logged + 1, loggedBefore);
}

TEST_P(Framework, AnOuterTransactionRollsBackEveryWriteInIt) {
    {
        // Leaving the block without Commit rolls back. The inserts must therefore join this
        // transaction instead of committing on their own, and rows, log entries and counter all
        // return to the empty state.
        Transaction tx(*m_db);
        Record a = NewSample(QStringLiteral("A"));
        m_sample->InsertImage(a);
        Record b = NewSample(QStringLiteral("B"));
        m_sample->InsertImage(b);
    }
    EXPECT_EQ(m_sample->RecordCount(), 0);
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 0);
}

// Tests without a database run once, in the SQLite executable.
#ifndef HORVIK_TEST_POSTGRES
TEST(FrameworkDefinition, DefinitionErrorsFailLoudly) {
    // Each case defines a table T of its own, and the message must name the culprit. Name and NAME
    // clash because field names ignore case. Both errors are marked fatal, since they lie in the
    // definition and not in the data.
    struct Case {
        const char* name;
        std::function<void(TableDef&)> define;
        QString message;
    };
    const Case cases[] = {
        {"index on a missing field",
         [](TableDef& d) {
             d.DefineText(QStringLiteral("Name"), 10);
             d.DefineIndex(QStringLiteral("X"), QStringLiteral("Name,Missing"));
         },
         QStringLiteral("No IX field for Missing")},
        {"field declared twice",
         [](TableDef& d) {
             d.DefineText(QStringLiteral("Name"), 10);
             d.DefineWord(QStringLiteral("NAME"));
         },
         QStringLiteral("Duplicate field name NAME in T")},
    };
    for (const Case& c : cases) {
        TableDef def(QStringLiteral("T"));
        try {
            c.define(def);
            // Records the failure and goes on with the next case; FAIL would leave the whole test
            // at once.
            ADD_FAILURE() << c.name;
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Text(), c.message) << c.name;
            EXPECT_TRUE(e.IsFatal()) << c.name;
        }
    }
    try {
        (void)FieldKindFromName(QStringLiteral("Currency"));
        ADD_FAILURE() << "unknown kind accepted";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Unknown type"));
    }
}

#endif

TEST_P(Framework, TableWithoutDefinitionCannotOpen) {
    // The missing definition is noticed when the table is opened, not when the object is built, so
    // the constructor stays outside the try block.
    Tdb orphan(*m_db, QStringLiteral("Orphan"), nullptr);
    try {
        orphan.OpenChecked();
        FAIL();
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("No file definition for Orphan"));
    }
}

TEST_P(Framework, ReopeningFindsTheStoredDefinitionWithItsVersionStamp) {
    // The definition kept in the database is found without regard to case and must match the
    // structure built in code, since that comparison decides whether a table can be opened as it
    // stands. The row inserted below then has to survive closing and opening again.
    std::optional<TableDef> stored = m_db->StoredDefinition(QStringLiteral("sample"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->VersionStamp(), QStringLiteral("2023.10290"));
    EXPECT_TRUE(stored->SameStructure(m_sample->Def()));
    Record r = NewSample(QStringLiteral("kept"));
    m_sample->InsertImage(r);
    m_db.reset();
    Open();
    EXPECT_EQ(m_sample->RecordCount(), 1);
}

TEST_P(Framework, ChangedDefinitionIsNotOpenedSilently) {
    // Closes the fixture's connection, which leaves a stored Sample table with the old fields. The
    // new Database below declares a different set under the same name.
    m_db.reset();
    auto db = std::make_unique<Database>(OpenEngine(), m_clock, nullptr);
    Tdb& t = db->AddTable(std::make_unique<Tdb>(*db, QStringLiteral("Sample"), [](TableDef& def) {
        def.DefineLinkKey();
        def.DefineText(QStringLiteral("Other"), 5);
    }));
    bool asked = false;
    // Has to be set before OpenChecked, which calls it when the stored and the declared structure
    // differ. It receives the table with its new definition and the old one separately, so Notes
    // can still be found in the latter. The flag is needed because expectations inside a hook that
    // is not called would pass unseen.
    db->restructure = [&](Tdb& table, const TableDef& old) {
        asked = true;
        EXPECT_EQ(table.TableName(), QStringLiteral("Sample"));
        EXPECT_TRUE(old.HasField(QStringLiteral("Notes")));
    };
    t.OpenChecked();
    EXPECT_TRUE(asked);
}

// ---- program log before the Log table ----

TEST_P(Framework, EntriesBeforeTheLogIsOpenGoToTheProgramLog) {
    // With the Log table closed the entry has nowhere to go in the database, so it is written to a
    // text file. The month and year in the file name and the time in the line come from the
    // fixture's clock.
    m_log->Close();
    m_db->WriteLogEntry(27, QStringLiteral("TIMES"), QStringLiteral("000100000001"), QStringLiteral("disk full"));
    QFile file(m_dir.File(QStringLiteral("hvLog Dec.2026.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(),
              QStringLiteral("2026.12.19 13.30.05 : Error.  File: TIMES Key: 000100000001disk full"));
}

// ---- reading, descriptions, identifiers ----

TEST_P(Framework, FindImagePositionsOrClears) {
    Record r = NewSample(QStringLiteral("E1"), QStringLiteral("Ann"));
    m_sample->InsertImage(r);
    Record found = m_sample->NewImage();
    // The field name may differ in case, but the value in Name may not: "ann" finds nothing. A
    // miss also empties the record passed in, so a caller can't go on working with the previous
    // hit.
    EXPECT_TRUE(m_sample->FindImage(QStringLiteral("name"), Value(QStringLiteral("Ann")), found));
    EXPECT_EQ(found.Text(Sample::ID), QStringLiteral("E1"));
    // Called without a record, InfoText describes the row that the successful find has just made
    // current.
    EXPECT_EQ(m_sample->InfoText(), QStringLiteral("E1 - Ann"));
    EXPECT_FALSE(m_sample->FindImage(Sample::Name, Value(QStringLiteral("ann")), found));
    EXPECT_TRUE(found.Text(Sample::ID).isEmpty());
    // Links are found without regard to case, as their index says.
    EXPECT_TRUE(m_sample->FindImage(Sample::Link, Value(r.Text(Sample::Link).toLower()), found));
}

TEST_P(Framework, InfoTextFallsBackToTheExpressionOrItsAbsence) {
    Record row = m_in->NewImage();
    EXPECT_EQ(m_in->InfoText(row), QStringLiteral("No Infostr set"));

    // Returns the expression together with a field of the record, so the expected text proves that
    // both reached the evaluator.
    struct Evaluator final : InfoExpressionEvaluator {
        QString Evaluate(const Tdb&, const Record& record, const QString& expression) override {
            return expression + QLatin1Char(':') + record.Text(Row::Emp);
        }
    } evaluator;
    m_db->SetInfoEvaluator(&evaluator);
    m_in->infoExpression = QStringLiteral("[emp]");
    row.Set(Row::Emp, Value(QStringLiteral("000100000002")));
    EXPECT_EQ(m_in->InfoText(row), QStringLiteral("[emp]:000100000002"));
}

#ifndef HORVIK_TEST_POSTGRES
TEST(FieldIdentifierTest, NamesBecomeIdentifiers) {
    // Spaces and punctuation drop out, and a part in brackets is cut off whole. A leading digit
    // gets an underscore in front; Type, To and Text get one behind. Total shows that such a name
    // must match completely, not just at its start.
    const std::pair<const char*, const char*> cases[] = {
        {"In Date", "InDate"},     {"Add Loc", "AddLoc"},  {"Pay Rate (USD)", "PayRate"},
        {"2nd Shift", "_2ndShift"}, {"Type", "Type_"},     {"To", "To_"},
        {"Text", "Text_"},          {"Job-Phase", "JobPhase"}, {"A&B'C*D+E,F.G/H:I^J~K", "ABCDEFGHIJK"},
        {"Total", "Total"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(FieldIdentifier(QString::fromLatin1(name)), QString::fromLatin1(id)) << name;
}

#endif

TEST_P(Framework, FieldsAreFoundByIdentifierAndEnumsShowTheirItems) {
    // Identifiers are looked up without regard to case, and -1 means there is no such field. The
    // enum items count from 0, so 2 is High and 3 is already past the end, which shows as an empty
    // text; a text that matches no item gives -1.
    EXPECT_EQ(m_sample->FieldByIdentifier(QStringLiteral("PayRate")), static_cast<int>(Sample::Rate));
    EXPECT_EQ(m_sample->FieldByIdentifier(QStringLiteral("addloc")), static_cast<int>(Sample::AddLoc));
    EXPECT_EQ(m_sample->FieldByIdentifier(QStringLiteral("Nothing")), -1);
    EXPECT_EQ(m_db->Enums().Display(QStringLiteral("kind"), 2), QStringLiteral("High"));
    EXPECT_EQ(m_db->Enums().Display(QStringLiteral("kind"), 3), QString());
    EXPECT_EQ(m_db->Enums().Match(QStringLiteral("KIND"), QStringLiteral("medium")), 1);
    EXPECT_EQ(m_db->Enums().Match(QStringLiteral("KIND"), QStringLiteral("huge")), -1);
    // The first registration of a field name wins for the whole program.
    m_db->Enums().Register(QStringLiteral("Kind"), {QStringLiteral("Other")});
    EXPECT_EQ(m_db->Enums().Display(QStringLiteral("Kind"), 0), QStringLiteral("Low"));
}

TEST_P(Framework, KeyFieldIsLinkOrTheNamedKeyIndexOrId) {
    EXPECT_EQ(m_sample->KeyField(), QStringLiteral("Link"));
    EXPECT_EQ(m_ids->KeyField(), QStringLiteral("ID"));
    // This table has no Link but does have an ID field. The index flagged as key must win over it,
    // so the answer is Number.
    Tdb loc(*m_db, QStringLiteral("Keyed"), [](TableDef& def) {
        def.DefineWord(QStringLiteral("Number"));
        def.DefineText(QStringLiteral("ID"), 5);
        def.DefineIndex(QStringLiteral("Number"), QStringLiteral("Number"), kIndexKey | kIndexUnique);
    });
    loc.OpenChecked();
    EXPECT_EQ(loc.KeyField(), QStringLiteral("Number"));
}

TEST_P(Framework, CurrentTimeIsLocalUnlessUniversalIsAsked) {
    // The fixture's clock stands at 13:30:05 in Berlin, an hour ahead of universal time in December.
    EXPECT_EQ(m_db->CurrentTime(), DateTime::FromParts(2026, 12, 19, 13, 30, 5));
    EXPECT_EQ(m_db->CurrentTime(true), DateTime::FromParts(2026, 12, 19, 12, 30, 5));
}

// Local time keeps the offset of the hour it is in, whichever hour was asked before (Berlin changes at
// 01:00 universal time).
TEST_P(Framework, LocalTimeFollowsTheOffsetAcrossDaylightSavingChanges) {
    struct Case {
        QDateTime utc;
        DateTime local;
    };
    const auto utc = [](int month, int day, int hour, int minute, int second = 0, int ms = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms), Qt::UTC);
    };
    // The order matters, as neighbouring cases jump back and forth over a change. In March
    // 00:59:59.999 universal time is 01:59:59.999 local and one millisecond later it is 03:00. In
    // October both 00:30 and 01:30 give 02:30 local. The last case lies in the old year by
    // universal time and in the new one by local time.
    const std::vector<Case> cases = {
        {utc(3, 29, 0, 59, 59, 999), DateTime::FromParts(2026, 3, 29, 1, 59, 59, 999)},
        {utc(3, 29, 1, 0), DateTime::FromParts(2026, 3, 29, 3, 0)},
        {utc(3, 29, 0, 30), DateTime::FromParts(2026, 3, 29, 1, 30)},
        {utc(10, 25, 0, 30), DateTime::FromParts(2026, 10, 25, 2, 30)},
        {utc(10, 25, 1, 30), DateTime::FromParts(2026, 10, 25, 2, 30)},
        {utc(10, 25, 1, 59, 59), DateTime::FromParts(2026, 10, 25, 2, 59, 59)},
        {utc(10, 25, 0, 59, 59), DateTime::FromParts(2026, 10, 25, 2, 59, 59)},
        {utc(1, 1, 0, 0).addMSecs(-1), DateTime::FromParts(2026, 1, 1, 0, 59, 59, 999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc.toString(Qt::ISODateWithMs).toStdString());
        m_clock.Set(c.utc);
        EXPECT_EQ(m_db->CurrentTime(), c.local);
        // Asked again for the same moment, to catch an answer that depends on what the first call
        // left behind.
        EXPECT_EQ(m_db->CurrentTime(), c.local);
    }
}

// ---- prepared selects ----

TEST_P(Framework, EachQueryShapeGivesItsOwnRowsWhenItsStatementIsReused) {
    for (int i = 1; i <= 5; ++i) {
        Record r = NewSample(QStringLiteral("S%1").arg(i));
        r.Set(Sample::Count, Value(std::int64_t{i}));
        m_sample->InsertImage(r);
    }
    struct Case {
        const char* label;
        Query query;
        QStringList ids;
    };
    const Value three(std::int64_t{3});
    // Neighbouring cases differ in one thing: the operator, the compared value, the direction or
    // the limit. A statement reused for the wrong shape, or with the previous value still bound,
    // would return another case's rows.
    const Case cases[] = {
        {"below", Query().Where(Sample::Count, CompareOp::Less, three).OrderBy(Sample::Count), {"S1", "S2"}},
        {"above", Query().Where(Sample::Count, CompareOp::Greater, three).OrderBy(Sample::Count), {"S4", "S5"}},
        {"above another value",
         Query().Where(Sample::Count, CompareOp::Greater, Value(std::int64_t{1})).OrderBy(Sample::Count),
         {"S2", "S3", "S4", "S5"}},
        {"descending", Query().OrderBy(Sample::Count, true), {"S5", "S4", "S3", "S2", "S1"}},
        {"by index", Query().ByIndex(QStringLiteral("ID")), {"S1", "S2", "S3", "S4", "S5"}},
        {"by index descending", Query().ByIndex(QStringLiteral("ID"), true), {"S5", "S4", "S3", "S2", "S1"}},
        {"limited", Query().OrderBy(Sample::Count).Limit(2), {"S1", "S2"}},
        {"limited further", Query().OrderBy(Sample::Count).Limit(3), {"S1", "S2", "S3"}},
    };
    auto ids = [](const std::vector<Record>& records) {
        QStringList out;
        for (const Record& r : records) out << r.Text(Sample::ID);
        return out;
    };
    // Twice over: the second round meets statements the first one left behind.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // The same query goes through Select, First and Scan, and all three must agree. In a
            // scan the callback returns true to go on and false to stop.
            EXPECT_EQ(ids(m_sample->Select(c.query)), c.ids);
            std::optional<Record> first = m_sample->First(c.query);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->Text(Sample::ID), c.ids.front());
            std::vector<Record> scanned;
            m_sample->Scan(c.query, [&](const Record& r) {
                scanned.push_back(r);
                return true;
            });
            EXPECT_EQ(ids(scanned), c.ids);
        }
    }
}

// A query that names its fields fills those and leaves the others empty; the same query without them
// (a statement of its own) still reads whole records.
TEST_P(Framework, AQueryThatNamesFieldsReadsOnlyThose) {
    Record r = NewSample(QStringLiteral("PART"), QStringLiteral("Ann"));
    r.Set(Sample::Hours, 7.5);
    r.Set(Sample::Notes, QStringLiteral("kept"));
    m_sample->InsertImage(r);
    const Query whole = Query().Equals(Sample::ID, QStringLiteral("PART"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The copy of the query asks for two fields. Even Link, the key, stays empty in the
        // result, so such a record is not fit for an update. Alternating with the full query shows
        // that the two don't share a statement.
        const std::vector<Record> part = m_sample->Select(Query(whole).Fields({Sample::Notes, Sample::Hours}));
        ASSERT_EQ(part.size(), 1u);
        EXPECT_EQ(part[0].Text(Sample::Notes), QStringLiteral("kept"));
        EXPECT_DOUBLE_EQ(part[0].Float(Sample::Hours), 7.5);
        EXPECT_TRUE(part[0].Text(Sample::Name).isEmpty());
        EXPECT_TRUE(part[0].Text(Sample::Link).isEmpty());
        std::optional<Record> full = m_sample->First(whole);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(full->Text(Sample::Name), QStringLiteral("Ann"));
        EXPECT_EQ(full->Text(Sample::Link), r.Text(Sample::Link));
    }
}

TEST_P(Framework, AScanMayReadItsTableAgainWithTheSameQuery) {
    for (int i = 1; i <= 4; ++i) {
        Record r = NewSample(QStringLiteral("S%1").arg(i));
        r.Set(Sample::Count, Value(std::int64_t{i}));
        m_sample->InsertImage(r);
    }
    // Each call has the same shape and differs in the bound value alone, so the inner scan would
    // naturally pick the statement that the outer one is still stepping through.
    auto atLeast = [](std::int64_t n) {
        return Query().Where(Sample::Count, CompareOp::GreaterOrEqual, Value(n)).OrderBy(Sample::Count);
    };
    QStringList visited;
    std::vector<std::size_t> inner;
    m_sample->Scan(atLeast(1), [&](const Record& r) {
        visited << r.Text(Sample::ID);
        const std::int64_t n = r.Int(Sample::Count);
        std::size_t nested = 0;
        // Must not disturb the outer scan, which would otherwise skip rows or start again. From
        // record n on there are 4 - n + 1 rows, so the counts run 4, 3, 2, 1.
        m_sample->Scan(atLeast(n), [&](const Record&) {
            ++nested;
            return true;
        });
        EXPECT_EQ(m_sample->Select(atLeast(n)).size(), nested);
        inner.push_back(nested);
        return true;
    });
    EXPECT_EQ(visited, (QStringList{"S1", "S2", "S3", "S4"}));
    EXPECT_EQ(inner, (std::vector<std::size_t>{4, 3, 2, 1}));
    // Stopped early, the scan leaves no read open behind it: the next read sees a later write from elsewhere.
    m_sample->Scan(atLeast(1), [](const Record&) { return false; });
    auto other = OpenDatabase(1);
    Record r = other->FindTable(QStringLiteral("Sample"))->NewImage();
    other->FindTable(QStringLiteral("Sample"))->InsertImage(r);
    EXPECT_EQ(m_sample->RecordCount(), 5);
}

TEST_P(Framework, DeletingARecordGoneElsewhereFailsWithOrWithoutALogEntry) {
    for (const bool log : {true, false}) {
        SCOPED_TRACE(log);
        Record r = NewSample(QStringLiteral("GONE"));
        m_sample->InsertImage(r);
        auto other = OpenDatabase(1);
        Tdb& sample = *other->FindTable(QStringLiteral("Sample"));
        sample.LocateForEdit(r.Get(Sample::Link));
        sample.DeleteLogged();
        const std::size_t entries = LogEntries().size();
        // Makes the outdated copy current without looking the row up for editing first, so the
        // missing row has to be noticed by the delete itself, also when no log entry is wanted.
        m_sample->SetCurrent(r);
        try {
            m_sample->DeleteLogged(nullptr, log);
            ADD_FAILURE() << "deleted twice";
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("Edit record with key \"") + r.Text(Sample::Link) +
                                    QStringLiteral("\" not found.  It may have been deleted by another user on your "
                                                   "network."));
        }
        EXPECT_EQ(LogEntries().size(), entries);
    }
}

// Each executable is built for one engine, so every parameterised test above runs once in it, with
// that engine in its name.
INSTANTIATE_TEST_SUITE_P(Engines, Framework, ::testing::Values(kBuiltEngine), EngineTestName);

}  // namespace
}  // namespace horvik::test
