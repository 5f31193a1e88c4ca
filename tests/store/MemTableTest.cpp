/*
 * Tests MemTable, which holds rows in memory either as a copy of a stored table or as a work table
 * of its own. The copy tests write through a Tdb on SQLite, let the write path, LoadCopy() or
 * RefreshCopy() carry the rows over, and compare the result with a fresh Select. The work table
 * tests need no database: they fill tables by different routes and require the same order from
 * each index. Hooks report changes to subscribers throughout. A copy must be attached, or a work
 * table defined, before it takes rows.
 */
#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// A table keyed by Link with a case-insensitive name index, and one keyed by a Word ID like Loc.
#define HORVIK_EMP_FIELDS(X)                  \
    X(Link, "Link", schema::LinkKey())        \
    HORVIK_AUDIT_FIELDS(X)                    \
    X(ID, "ID", schema::Text(30))             \
    X(Name, "Name", schema::Text(40))         \
    X(Active, "Active", schema::Boolean())    \
    X(Rate, "Pay Rate", schema::MoneyField()) \
    X(Hired, "Hired", schema::DateField())    \
    X(Notes, "Notes", schema::Memo())         \
    X(Print, "Print", schema::Blob())
HORVIK_DECLARE_FIELDS(Emp, HORVIK_EMP_FIELDS)

#define HORVIK_PLACE_FIELDS(X)  \
    HORVIK_AUDIT_FIELDS(X)      \
    X(ID, "ID", schema::Word()) \
    X(Name, "Name", schema::Text(40))
HORVIK_DECLARE_FIELDS(Place, HORVIK_PLACE_FIELDS)

void DefineEmp(TableDef& def) {
    DefineEmpFields(def);
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique);
    // The stored index ignores case and runs downwards. The copy drops both options, so the same
    // index gives ascending, case-sensitive order there, which several tests below depend on.
    def.DefineIndex(QStringLiteral("Name"), QStringLiteral("Name,ID"), kIndexCaseInsensitive | kIndexDescending);
}

void DefinePlace(TableDef& def) {
    DefinePlaceFields(def);
    // This table has no Link field, so the ID index is marked as the key, and a copy attached to
    // it takes ID as its key field.
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexKey | kIndexUnique);
}

// Counts the copy notifications and remembers the keys they named.
struct Notifications {
    // The hooks are declared before the subscription, so the subscription is destroyed first and
    // can still reach them when it ends.
    CopyHooks hooks;
    int changed = 0;
    int deleted = 0;
    int reloaded = 0;
    QStringList keys;
    QString keyField;
    CopySubscription subscription;

    Notifications() {
        // The three callbacks stand for a changed record, a deleted record and a reload of the
        // whole table. Only the first two name a key.
        subscription = CopySubscription(
            hooks, {[this](MemTable&, const QString& field, const Value& key) {
                        ++changed;
                        keyField = field;
                        keys << key.ToString();
                    },
                    [this](MemTable&, const Value& key) {
                        ++deleted;
                        keys << key.ToString();
                    },
                    [this](MemTable&) { ++reloaded; }});
    }
    // The callbacks hold the address of this object, so a copy would go on counting in the
    // original.
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;
    [[nodiscard]] int Total() const { return changed + deleted + reloaded; }
    // The subscription stays in force and keyField keeps its last value; only the counts and the
    // key list start again.
    void Reset() {
        changed = deleted = reloaded = 0;
        keys.clear();
    }
};

class CopyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = OpenDatabase();
        m_emp = m_db->FindTable(QStringLiteral("Emp"));
        m_place = m_db->FindTable(QStringLiteral("Place"));
        // Both copies report to the same counters, so a total covers them together. Neither is
        // attached here: each test attaches the copies it needs, some with a hook of their own.
        m_empMem.SetHooks(&m_notes.hooks);
        m_placeMem.SetHooks(&m_notes.hooks);
    }

    // A connection of its own on the same file, as another workstation has.
    std::unique_ptr<Database> OpenDatabase() {
        // Each call opens its own connection on the same folder but shares the fixture's clock, so
        // times written by two connections can be compared.
        auto db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, &m_programLog);
        db->Context().location = 1;
        db->Context().workstation = QStringLiteral("WS1");
        Database& d = *db;
        schema::DescribeLog(d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Log"), schema::DefineLog)));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Emp"), DefineEmp));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Place"), DefinePlace));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("ID"), [&d](TableDef& def) { schema::DefineId(d, def); }));
        for (const auto& t : d.Tables()) t->OpenChecked();
        // This comes after every table is open, as the counters are rebuilt for the registered
        // tables.
        schema::RebuildIdCounters(d, false);
        return db;
    }

    Record AddEmp(Tdb& table, const QString& id, const QString& name, bool active = true) {
        Record r = table.NewImage();
        r.Set(Emp::ID, Value(id));
        r.Set(Emp::Name, Value(name));
        r.Set(Emp::Active, Value(active));
        r.Set(Emp::Rate, Value(Money::FromUnits(125000)));
        r.Set(Emp::Hired, Value(DateTime::FromParts(2020, 3, 1)));
        r.Set(Emp::Print, Value(QByteArray("\x01\x02\x03", 3)));
        // The bytes are given with their length, and the memo goes to InsertImage by field name,
        // apart from the record. Blob and memo are thus part of every comparison between table and
        // copy.
        table.InsertImage(r, {{QStringLiteral("Notes"), QStringLiteral("first line\r\nsecond line")}});
        // Moving the clock after each write gives every row its own second, which RefreshCopy
        // needs to tell older changes from newer ones.
        m_clock.AdvanceMs(1000);
        return r;
    }
    Record AddEmp(const QString& id, const QString& name, bool active = true) {
        return AddEmp(*m_emp, id, name, active);
    }

    void Rename(Tdb& table, const QString& id, const QString& name) {
        Record r;
        // FindImage also loads the whole stored row into r, so the update below changes the name
        // and leaves the other fields as they were.
        ASSERT_TRUE(table.FindImage(Emp::ID, Value(id), r));
        r.Set(Emp::Name, Value(name));
        ASSERT_TRUE(table.UpdateImage(r));
        m_clock.AdvanceMs(1000);
    }

    void AddPlace(std::int64_t id, const QString& name) {
        Record r = m_place->NewImage();
        r.Set(Place::ID, Value(id));
        r.Set(Place::Name, Value(name));
        m_place->InsertImage(r);
        m_clock.AdvanceMs(1000);
    }

    // The copy's records in the order of an index, by ID.
    QStringList IdsBy(const MemTable& copy, const QString& index) {
        QStringList ids;
        copy.ForEach(index, [&](const Record& r) {
            ids << r.ByName(QStringLiteral("ID")).ToString();
            return true;
        });
        return ids;
    }

    // The table's records converted to the copy, by key.
    void ExpectSameRecords(Tdb& table, const MemTable& copy) {
        std::vector<Record> rows = table.Select(Query());
        // Equal counts, together with every table row being found by its key below, rule out extra
        // rows in the copy.
        ASSERT_EQ(copy.RecordCount(), static_cast<int>(rows.size()));
        for (const Record& row : rows) {
            const Record* kept = copy.FindByKey(row.Get(table.KeyPosition()));
            ASSERT_NE(kept, nullptr) << row.Text(table.KeyPosition()).toStdString();
            for (int i = 0; i < row.Size(); ++i) {
                // Fields are matched by name, because a copy may place them differently. Fields
                // that only the copy has are not looked at.
                EXPECT_EQ(kept->Get(copy.Def().FieldIndex(table.Def().Field(i).name)), row.Get(i))
                    << table.Def().Field(i).name.toStdString();
            }
        }
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    ProgramLog m_programLog{m_dir.Path(), m_clock};
    std::unique_ptr<Database> m_db;
    Tdb* m_emp = nullptr;
    Tdb* m_place = nullptr;
    // The copies keep a pointer to these hooks, so the notifications are declared before them and
    // destroyed after them.
    Notifications m_notes;
    MemTable m_empMem{QStringLiteral("EmpMem")};
    MemTable m_placeMem{QStringLiteral("PlaceMem")};
};

using MemTableCopy = CopyFixture;

// ---- the copy's definition ----

TEST_F(MemTableCopy, AttachTakesFieldsKeyAndIndexesWithoutTheirOptions) {
    m_empMem.AttachCopy(*m_emp);
    m_placeMem.AttachCopy(*m_place);
    EXPECT_TRUE(m_empMem.IsOpen());
    EXPECT_EQ(m_empMem.Def().Fields(), m_emp->Def().Fields());
    ASSERT_EQ(m_empMem.Def().Indexes().size(), m_emp->Def().Indexes().size());
    for (std::size_t i = 0; i < m_emp->Def().Indexes().size(); ++i) {
        EXPECT_EQ(m_empMem.Def().Indexes()[i].name, m_emp->Def().Indexes()[i].name);
        EXPECT_EQ(m_empMem.Def().Indexes()[i].fields, m_emp->Def().Indexes()[i].fields);
        // The Name index is case-insensitive and descending in the table, and the ID index is
        // unique, yet none of these options comes over to the copy.
        EXPECT_EQ(m_empMem.Def().Indexes()[i].options, kIndexNone);
    }
    EXPECT_EQ(m_empMem.KeyField(), QStringLiteral("Link"));
    EXPECT_EQ(m_placeMem.KeyField(), QStringLiteral("ID"));
    // Attaching only sets up the definition; rows arrive with a load or a later write.
    EXPECT_EQ(m_empMem.RecordCount(), 0);
}

TEST_F(MemTableCopy, FieldHookAdjustsTheCopyAndLoadsCutTexts) {
    AddEmp(QStringLiteral("A1"), QStringLiteral("Margaret Hamilton"));
    // The hook receives the copy's definition before any row is loaded. It builds a second
    // definition field by field, because the width of Name has to change, and then puts it in
    // place of the first.
    m_empMem.AttachCopy(*m_emp, [](TableDef& def) {
        TableDef narrowed(def.TableName());
        for (FieldDef f : def.Fields()) {
            if (f.name == QStringLiteral("Name")) f.size = 8;
            narrowed.AddField(f);
        }
        narrowed.DefineBoolean(QStringLiteral("Marked"));
        def = narrowed;
    });
    (void)m_empMem.LoadCopy();
    ASSERT_EQ(m_empMem.RecordCount(), 1);
    // "Margaret Hamilton" is cut to the 8 characters the narrowed field holds.
    EXPECT_EQ(m_empMem.At(0).ByName(QStringLiteral("Name")).ToString(), QStringLiteral("Margaret"));
    // Marked has no counterpart in the table, so the load leaves it at its default.
    EXPECT_EQ(m_empMem.At(0).ByName(QStringLiteral("Marked")), Value(false));
    EXPECT_EQ(m_empMem.At(0).ByName(QStringLiteral("ID")).ToString(), QStringLiteral("A1"));
}

// ---- the write path keeps the copy in step ----

TEST_F(MemTableCopy, InsertUpdateAndDeleteThroughTheTableReachTheCopy) {
    m_empMem.AttachCopy(*m_emp);
    // Setting ownCopy is what links the table's writes to the copy. No load is made in this test,
    // so each row in the copy has come through the write path.
    m_emp->ownCopy = &m_empMem;
    Record ada = AddEmp(QStringLiteral("ADA"), QStringLiteral("Ada"));
    AddEmp(QStringLiteral("BOB"), QStringLiteral("Bob"));
    ExpectSameRecords(*m_emp, m_empMem);
    EXPECT_EQ(m_notes.changed, 2);
    EXPECT_EQ(m_notes.keyField, QStringLiteral("Link"));

    Rename(*m_emp, QStringLiteral("ADA"), QStringLiteral("Ada Lovelace"));
    ExpectSameRecords(*m_emp, m_empMem);
    EXPECT_EQ(m_empMem.FindByKey(ada.Get(Emp::Link))->Text(Emp::Name), QStringLiteral("Ada Lovelace"));

    Record r;
    // The search also places the table on the row it finds, and DeleteLogged, which takes no key,
    // deletes that row.
    ASSERT_TRUE(m_emp->FindImage(Emp::ID, Value(QStringLiteral("BOB")), r));
    m_emp->DeleteLogged();
    ExpectSameRecords(*m_emp, m_empMem);
    // Two inserts and one rename make three changes; the delete is counted apart and reports the
    // key of the removed record.
    EXPECT_EQ(m_notes.changed, 3);
    EXPECT_EQ(m_notes.deleted, 1);
    EXPECT_EQ(m_notes.keys.last(), r.Text(Emp::Link));
}

TEST_F(MemTableCopy, CopyNamedByTheWriteIsKeptInsteadOfTheOwnCopy) {
    MemTable other(QStringLiteral("Other"));
    m_empMem.AttachCopy(*m_emp);
    other.AttachCopy(*m_emp);
    m_emp->ownCopy = &m_empMem;
    Record r = m_emp->NewImage();
    r.Set(Emp::ID, Value(QStringLiteral("X")));
    // The copy given as the last argument replaces ownCopy for this one write instead of being
    // served in addition to it.
    m_emp->InsertImage(r, {}, true, &other);
    EXPECT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(m_empMem.RecordCount(), 0);
}

TEST_F(MemTableCopy, OuterTransactionKeepsTheCopyUntilCommitAndRollbackLeavesItAlone) {
    m_empMem.AttachCopy(*m_emp);
    m_emp->ownCopy = &m_empMem;
    AddEmp(QStringLiteral("KEEP"), QStringLiteral("Kept"));
    const int before = m_notes.Total();
    {
        // Leaving the block without Commit() rolls back. Until then the insert, the rename and the
        // delete all reach the database, but the copy still shows the one row it had.
        Transaction tx(*m_db);
        AddEmp(QStringLiteral("NEW"), QStringLiteral("Never"));
        Rename(*m_emp, QStringLiteral("KEEP"), QStringLiteral("Changed"));
        Record r;
        ASSERT_TRUE(m_emp->FindImage(Emp::ID, Value(QStringLiteral("KEEP")), r));
        m_emp->DeleteLogged();
        EXPECT_EQ(m_empMem.RecordCount(), 1);
    }
    // The held-back changes are dropped with the rollback, so no subscriber hears of rows that
    // never came to exist.
    EXPECT_EQ(m_notes.Total(), before);
    ExpectSameRecords(*m_emp, m_empMem);
    EXPECT_EQ(m_empMem.At(0).Text(Emp::Name), QStringLiteral("Kept"));

    {
        Transaction tx(*m_db);
        AddEmp(QStringLiteral("NEW"), QStringLiteral("Committed"));
        // The new row is already written, but the copy gets it only at Commit().
        EXPECT_EQ(m_empMem.RecordCount(), 1);
        tx.Commit();
    }
    ExpectSameRecords(*m_emp, m_empMem);
}

TEST_F(MemTableCopy, WritesWithCopySynchronisationOffDoNotReachTheCopy) {
    m_empMem.AttachCopy(*m_emp);
    m_emp->ownCopy = &m_empMem;
    // The switch belongs to the database and not to one table. The row is still stored, so the
    // copy now lags behind the table until it is loaded or refreshed.
    m_db->copySync = false;
    AddEmp(QStringLiteral("BULK"), QStringLiteral("Bulk"));
    EXPECT_EQ(m_empMem.RecordCount(), 0);
    EXPECT_EQ(m_notes.Total(), 0);
}

// ---- loading ----

struct BatchCase {
    const char* name;
    int records;
    double boundInRecords;  // the byte bound as a multiple of one record's size
    int batches;
};

class MemTableLoad : public CopyFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(MemTableLoad, ReadsInBatchesBoundedByBytes) {
    const BatchCase& c = GetParam();
    // The number is padded to three digits and the name is the same throughout, so all records
    // take the same number of bytes and the first one can stand for the rest.
    for (int i = 0; i < c.records; ++i)
        AddEmp(QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Same size"));
    std::vector<Record> rows = m_emp->Select(Query());
    // An empty table offers no record to measure, so any positive size will do for the bound.
    const std::int64_t size = rows.empty() ? 100 : MemTable::RecordBytes(rows.front());
    m_empMem.AttachCopy(*m_emp);
    m_empMem.SetLoadBatchBytes(static_cast<std::int64_t>(c.boundInRecords * static_cast<double>(size)));

    CopyLoadResult result = m_empMem.LoadCopy();
    EXPECT_EQ(result.records, c.records);
    EXPECT_EQ(result.batches, c.batches);
    // A batch may pass the bound only when a single record is larger than it, hence the larger of
    // the two sizes.
    EXPECT_LE(result.largestBatchBytes,
              std::max<std::int64_t>(size, static_cast<std::int64_t>(c.boundInRecords * static_cast<double>(size))));
    ExpectSameRecords(*m_emp, m_empMem);
    // A load tells subscribers once that everything was replaced, however many batches it took,
    // and does not report single records.
    EXPECT_EQ(m_notes.reloaded, 1);
    EXPECT_EQ(m_notes.changed, 0);
}

// Ten records at 3.5 per batch split into 3, 3, 3 and 1. Nine at exactly 3.0 give three full
// batches, so a batch may reach the bound and no empty one is counted after the last. At 0.5 no
// record fits, yet each is read alone, giving four batches. An empty table takes none.
INSTANTIATE_TEST_SUITE_P(Bounds, MemTableLoad,
                         ::testing::Values(BatchCase{"ThreeAndAHalfPerBatch", 10, 3.5, 4},
                                           BatchCase{"ExactlyThreePerBatch", 9, 3.0, 3},
                                           BatchCase{"RecordLargerThanTheBound", 4, 0.5, 4},
                                           BatchCase{"AllInOne", 25, 100.0, 1}, BatchCase{"EmptyTable", 0, 3.0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MemTableCopy, LoadResumesAfterNumericKeysAndReplacesTheRecords) {
    // The IDs change their number of digits: as text, "10" and "100" sort before "9". A load that
    // resumed by text order would skip or repeat rows.
    for (std::int64_t id : {1, 2, 3, 9, 10, 11, 20, 100}) AddPlace(id, QStringLiteral("Place %1").arg(id));
    m_placeMem.AttachCopy(*m_place);
    m_placeMem.Post(m_place->NewImage());  // a stale record the load must drop
    // One byte is less than any record, so each batch holds one record and the load has to resume
    // after every key: eight IDs, eight batches.
    m_placeMem.SetLoadBatchBytes(1);
    CopyLoadResult result = m_placeMem.LoadCopy();
    EXPECT_EQ(result.batches, 8);
    ExpectSameRecords(*m_place, m_placeMem);
    // The lookup converts the value to the kind of the key field, so the text "10" and the number
    // 10 find the same record.
    ASSERT_NE(m_placeMem.FindByKey(Value(QStringLiteral("10"))), nullptr);
    EXPECT_EQ(m_placeMem.FindByKey(Value(10))->Text(Place::Name), QStringLiteral("Place 10"));
}

// ---- refreshing from the table ----

TEST_F(MemTableCopy, RefreshBringsRecordsChangedByAnotherConnectionSinceTheGivenTime) {
    AddEmp(QStringLiteral("OLD"), QStringLiteral("Unchanged"));
    AddEmp(QStringLiteral("CHG"), QStringLiteral("Before"));
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    // The two rows were written at 8:00:00 and 8:00:01, so this is 8:00:02. The clock then moves
    // on once more, which puts the other connection's writes at 8:00:03 and 8:00:04, clearly after
    // it.
    const DateTime since = m_db->CurrentTime();
    m_clock.AdvanceMs(1000);

    std::unique_ptr<Database> other = OpenDatabase();
    Tdb& otherEmp = *other->FindTable(QStringLiteral("Emp"));
    Rename(otherEmp, QStringLiteral("CHG"), QStringLiteral("After"));
    Record added = AddEmp(otherEmp, QStringLiteral("NEW"), QStringLiteral("Added elsewhere"));

    m_notes.Reset();
    EXPECT_TRUE(m_empMem.RefreshCopy(*m_emp, since));
    ExpectSameRecords(*m_emp, m_empMem);
    // The renamed and the added record are reported, the untouched one is not. The added one comes
    // last, as it was written later.
    EXPECT_EQ(m_notes.changed, 2);
    EXPECT_EQ(m_notes.keys.last(), added.Text(Emp::Link));

    // Nothing was written since this moment, so the refresh returns false and stays silent.
    EXPECT_FALSE(m_empMem.RefreshCopy(*m_emp, m_db->CurrentTime()));
    EXPECT_EQ(m_notes.changed, 2);
}

TEST_F(MemTableCopy, RemovingAMissingKeyNotifiesNothing) {
    Record kept = AddEmp(QStringLiteral("K"), QStringLiteral("Kept"));
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    // The key looks like a link but belongs to no record. Subscribers hear of a removal only when
    // a record really left the copy.
    m_empMem.RemoveCopyRecord(Value(QStringLiteral("000100000099")));
    EXPECT_EQ(m_notes.deleted, 0);
    // This takes the record out of the copy alone; the stored table keeps it.
    m_empMem.RemoveCopyRecord(kept.Get(Emp::Link));
    EXPECT_EQ(m_notes.deleted, 1);
    EXPECT_EQ(m_empMem.RecordCount(), 0);
}

// ---- navigation ----

TEST_F(MemTableCopy, IndexOrderIsAscendingAndCaseSensitiveAndFollowsChanges) {
    for (const char* name : {"bert", "Carl", "anna", "Bob", "carl"}) {
        // "Carl" and "carl" both ask for the ID CARL1. The ID index is unique, and the second
        // record is expected to be stored as CARL11.
        AddEmp(QString::fromLatin1(name).toUpper() + QStringLiteral("1"), QString::fromLatin1(name));
    }
    m_empMem.AttachCopy(*m_emp);
    m_emp->ownCopy = &m_empMem;
    (void)m_empMem.LoadCopy();
    // Capitals sort before small letters, so the names run Bob, Carl, anna, bert, carl. An order
    // that ignored case would start with anna.
    EXPECT_EQ(IdsBy(m_empMem, QStringLiteral("Name")),
              QStringList({QStringLiteral("BOB1"), QStringLiteral("CARL1"), QStringLiteral("ANNA1"),
                           QStringLiteral("BERT1"), QStringLiteral("CARL11")}));

    // The first record's place is filled by the last one; edits move records within the order.
    Record r;
    ASSERT_TRUE(m_emp->FindImage(Emp::ID, Value(QStringLiteral("BERT1")), r));
    m_emp->DeleteLogged();
    Rename(*m_emp, QStringLiteral("ANNA1"), QStringLiteral("zoe"));
    // With bert gone and anna renamed to zoe, the names run Bob, Carl, carl, zoe, so ANNA1 moves
    // from the middle to the end.
    EXPECT_EQ(IdsBy(m_empMem, QStringLiteral("Name")),
              QStringList({QStringLiteral("BOB1"), QStringLiteral("CARL1"), QStringLiteral("CARL11"),
                           QStringLiteral("ANNA1")}));
    // The rename leaves the ID index as it was: ANNA1 is still first there.
    EXPECT_EQ(IdsBy(m_empMem, QStringLiteral("ID")), QStringList({QStringLiteral("ANNA1"), QStringLiteral("BOB1"),
                                                                  QStringLiteral("CARL1"), QStringLiteral("CARL11")}));
    ExpectSameRecords(*m_emp, m_empMem);
}

TEST_F(MemTableCopy, RangesCoverTheLeadingFieldsBothEndsIncluded) {
    for (const char* name : {"Adams", "Baker", "Brown", "Clark", "Brown"}) {
        // The number added to each ID is the row count before the insert, giving Adams0, Baker1,
        // Brown2, Clark3 and Brown4. It keeps the two Browns apart and shows their order.
        AddEmp(QString::fromLatin1(name) + QString::number(m_emp->RecordCount()), QString::fromLatin1(name));
    }
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    auto names = [](const std::vector<const Record*>& rows) {
        QStringList out;
        for (const Record* r : rows) out << r->Text(Emp::ID);
        return out;
    };
    struct Case {
        std::vector<Value> low;
        std::vector<Value> high;
        QStringList ids;
    };
    // The Name index orders by Name, then ID. From ("Brown", "Brown3") to ("Clark"), Brown2 lies
    // below the low end and is left out, Brown4 lies above it, and Clark3 counts because a bound
    // on Name alone takes in every ID under that name. An empty bound leaves its end open.
    const Case cases[] = {
        {{QStringLiteral("B")},
         {QStringLiteral("Bz")},
         {QStringLiteral("Baker1"), QStringLiteral("Brown2"), QStringLiteral("Brown4")}},
        {{QStringLiteral("Brown")}, {QStringLiteral("Brown")}, {QStringLiteral("Brown2"), QStringLiteral("Brown4")}},
        {{QStringLiteral("Brown"), QStringLiteral("Brown3")},
         {QStringLiteral("Clark")},
         {QStringLiteral("Brown4"), QStringLiteral("Clark3")}},
        {{}, {QStringLiteral("Baker")}, {QStringLiteral("Adams0"), QStringLiteral("Baker1")}},
        {{QStringLiteral("Clark")}, {}, {QStringLiteral("Clark3")}},
        {{QStringLiteral("D")}, {QStringLiteral("Z")}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(m_empMem.Range(QStringLiteral("Name"), c.low, c.high)), c.ids);
}

TEST_F(MemTableCopy, FilterHidesRecordsFromNavigationButNotFromKeyLookups) {
    Record off = AddEmp(QStringLiteral("OFF"), QStringLiteral("Same"), false);
    AddEmp(QStringLiteral("ON"), QStringLiteral("Same"), true);
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    // The filter is applied when the copy is read; the hidden record stays stored and comes back
    // once the filter is cleared.
    m_empMem.SetFilter([](const Record& r) { return r.Bool(Emp::Active); });

    // An empty index name walks the records in storage order, and the filter holds there too.
    EXPECT_EQ(IdsBy(m_empMem, QString()), QStringList({QStringLiteral("ON")}));
    EXPECT_EQ(IdsBy(m_empMem, QStringLiteral("Name")), QStringList({QStringLiteral("ON")}));
    Record image = m_empMem.NewImage();
    // Both records are named "Same" and the hidden one was added first, so the search has to step
    // over it to reach ON.
    ASSERT_TRUE(m_empMem.FindImage(QStringLiteral("Name"), Value(QStringLiteral("Same")), image));
    EXPECT_EQ(image.Text(Emp::ID), QStringLiteral("ON"));
    // FindImage obeys the filter even for the key field, whereas FindByKey below looks past it.
    EXPECT_FALSE(m_empMem.FindImage(QStringLiteral("Link"), off.Get(Emp::Link), image));
    EXPECT_NE(m_empMem.FindByKey(off.Get(Emp::Link)), nullptr);

    m_empMem.ClearFilter();
    EXPECT_EQ(IdsBy(m_empMem, QString()).size(), 2);
}

TEST_F(MemTableCopy, FindImageByKeyIndexedAndPlainFieldsLoadsImagesOfEitherDefinition) {
    Record ann = AddEmp(QStringLiteral("ANN"), QStringLiteral("Ann"));
    AddEmp(QStringLiteral("BEA"), QStringLiteral("Bea"));
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    struct Case {
        QString field;
        Value value;
        QString id;  // empty: not found
    };
    // Field names match in any case, so "id" finds ID, but values don't: "ann" misses "Ann". Pay
    // Rate has no index and both rows hold the same amount, so the first stored one, ANN, is
    // found. An unknown field counts as not found rather than as an error.
    const Case cases[] = {
        {QStringLiteral("Link"), ann.Get(Emp::Link), QStringLiteral("ANN")},
        {QStringLiteral("id"), QStringLiteral("BEA"), QStringLiteral("BEA")},
        {QStringLiteral("Name"), QStringLiteral("Ann"), QStringLiteral("ANN")},
        {QStringLiteral("Name"), QStringLiteral("ann"), QString()},
        {QStringLiteral("Pay Rate"), Money::FromUnits(125000), QStringLiteral("ANN")},
        {QStringLiteral("No such field"), QStringLiteral("x"), QString()},
    };
    for (const Case& c : cases) {
        Record image = m_emp->NewImage();  // an image of the table, filled by field name
        // The old name shows whether the image is really overwritten: a hit fills it from the
        // record found, and a miss empties it.
        image.Set(Emp::Name, Value(QStringLiteral("stale")));
        const bool found = m_empMem.FindImage(c.field, c.value, image);
        EXPECT_EQ(found, !c.id.isEmpty()) << c.field.toStdString();
        EXPECT_EQ(image.Text(Emp::ID), c.id) << c.field.toStdString();
        if (found) {
            // The values are carried over by field name, so the image keeps the table's definition
            // and doesn't switch to the copy's.
            EXPECT_EQ(&image.Def(), &m_emp->Def());
            EXPECT_EQ(image.Text(Emp::Notes), QStringLiteral("first line\r\nsecond line"));
        } else {
            EXPECT_EQ(image.Text(Emp::Name), QString());
        }
    }
    // This record has no definition yet; the search supplies one along with the values.
    Record again;
    ASSERT_TRUE(m_empMem.FindImage(QStringLiteral("ID"), Value(QStringLiteral("BEA")), again));
    Record loaded;
    // The search before left the copy on BEA, and LoadImage reads that current record without
    // being given a key.
    ASSERT_TRUE(m_empMem.LoadImage(loaded));
    EXPECT_EQ(loaded.Text(Emp::Name), QStringLiteral("Bea"));
}

TEST_F(MemTableCopy, CalculatedFieldsComeFromTheTableUnlessTheCopyHasItsOwn) {
    m_emp->AddCalcField(QStringLiteral("Shout"), FieldKind::Text,
                        [](const Record& r) { return Value(r.Text(Emp::Name).toUpper()); });
    AddEmp(QStringLiteral("Q"), QStringLiteral("quiet"));
    m_empMem.AttachCopy(*m_emp);
    (void)m_empMem.LoadCopy();
    // The copy has no calculated field of its own, so it asks its table. The name is matched in
    // any case.
    EXPECT_EQ(m_empMem.DerivedValue(QStringLiteral("shout"), m_empMem.At(0)), Value(QStringLiteral("QUIET")));
    EXPECT_FALSE(m_empMem.DerivedValue(QStringLiteral("Whisper"), m_empMem.At(0)).has_value());

    MemTable own(QStringLiteral("Own"));
    // The callback must be set before AttachCopy, which is when the copy's own calculated fields
    // are created.
    own.onCreateFields = [](MemTable& copy) {
        copy.AddCalcField(QStringLiteral("Whisper"), FieldKind::Text,
                          [](const Record& r) { return Value(r.Text(Emp::Name).toLower()); });
    };
    own.AttachCopy(*m_emp);
    (void)own.LoadCopy();
    EXPECT_EQ(own.DerivedValue(QStringLiteral("Whisper"), own.At(0)), Value(QStringLiteral("quiet")));
    // Own calculated fields replace the table's instead of adding to them, so Shout can no longer
    // be reached through this copy.
    EXPECT_FALSE(own.DerivedValue(QStringLiteral("Shout"), own.At(0)).has_value());
}

TEST(MemTableWork, WorkTableWithoutKeyAppendsAndWalksItsIndex) {
    TableDef def(QStringLiteral("Work"));
    def.DefineText(QStringLiteral("Group"), 10);
    def.DefineFloat(QStringLiteral("Hours"), 8, 2);
    def.DefineIndex(QStringLiteral("Group"), QStringLiteral("Group,Hours"), kIndexDescending);
    MemTable work(QStringLiteral("Work"));
    // An empty key name defines a table without a key, so rows are only added and never matched
    // with one another.
    work.Define(def, QString());
    // The row A with 5.0 comes twice and both are kept. The index was declared descending, yet the
    // walk gives A5, A5, B1, B2, as options are ignored here too.
    const std::pair<const char*, double> rows[] = {{"B", 2.0}, {"A", 5.0}, {"B", 1.0}, {"A", 5.0}};
    for (const auto& [group, hours] : rows) {
        Record r = work.NewImage();
        r.Set(0, Value(QString::fromLatin1(group)));
        r.Set(1, Value(hours));
        work.Post(r);
    }
    QStringList order;
    work.ForEach(QStringLiteral("Group"), [&](const Record& r) {
        order << r.Text(0) + QString::number(r.Float(1));
        return true;
    });
    EXPECT_EQ(order,
              QStringList({QStringLiteral("A5"), QStringLiteral("A5"), QStringLiteral("B1"), QStringLiteral("B2")}));
    // Without a key there is nothing to look up or to edit by, so the lookup returns null and the
    // edit returns false.
    EXPECT_EQ(work.FindByKey(Value(QStringLiteral("A"))), nullptr);
    EXPECT_FALSE(work.Edit(work.At(0)));
}

// ---- bulk appends ----

// A work table keyed by a number, with an index on each kind of field an index orders and one on two
// fields, so that every way of sorting a batch has to agree with the indexes' own order.
TableDef BulkDef() {
    TableDef def(QStringLiteral("Bulk"));
    def.DefineInteger(QStringLiteral("N"));
    def.DefineText(QStringLiteral("Name"), 10);
    def.DefineFloat(QStringLiteral("Hours"), 8, 2);
    def.DefineDateTime(QStringLiteral("At"));
    def.DefineMoney(QStringLiteral("Rate"));
    def.DefineBoolean(QStringLiteral("Paid"));
    def.DefineBlob(QStringLiteral("Print"));
    def.DefineWord(QStringLiteral("Code"));
    for (const char* fields :
         {"N", "Name", "Hours", "At", "Rate", "Paid", "Print", "Code", "Name,At", "Paid,Hours,N"}) {
        // Each index is named after its field list, so a test can ask for "Name,At" directly.
        def.DefineIndex(QString::fromLatin1(fields), QString::fromLatin1(fields));
    }
    return def;
}

// Record n, with values that repeat (ties), differ in case only, or are empty and negative.
Record BulkRecord(const TableDef& def, int n) {
    // The values follow from n alone, so two tables given the same n get equal records. Since 101
    // is prime, h differs for every n from 0 to 100. For n = 3, 23757 modulo 101 gives h = 22,
    // hence the name "ab", -2.0 hours, a rate of 0, not paid, the blob "c" and code 2.
    const int h = (n * 7919) % 101;
    Record r(&def);
    const char* names[] = {"b", "B", "a", "", "ab", "Ab"};
    r.Set(0, Value(n));
    r.Set(1, Value(QString::fromLatin1(names[h % 6])));
    r.Set(2, Value((h % 7) - 3 + 0.5 * (h % 2)));
    r.Set(3, Value(DateTime(45000.0 + (h % 11) * 0.25)));
    r.Set(4, Value(Money::FromUnits((h % 5) * 10000 - 20000)));
    r.Set(5, Value(h % 3 == 0));
    r.Set(6, Value(QByteArray(h % 3, static_cast<char>('a' + h % 4))));
    r.Set(7, Value(h % 4));
    return r;
}

// The record numbers in the order of each index and in storage order.
std::vector<QList<std::int64_t>> Orders(const MemTable& table) {
    std::vector<QList<std::int64_t>> orders;
    // Walking an index also gets it built and kept up to date from then on, so calling this
    // function changes what later appends and edits have to maintain.
    for (const IndexDef& ix : table.Def().Indexes()) {
        QList<std::int64_t> order;
        table.ForEach(ix.name, [&](const Record& r) {
            order << r.Int(0);
            return true;
        });
        orders.push_back(order);
    }
    QList<std::int64_t> stored;
    // The storage order goes in as the last list, so tables that agree in every index but hold
    // their rows in different places still count as different.
    for (int i = 0; i < table.RecordCount(); ++i) stored << table.At(i).Int(0);
    orders.push_back(stored);
    return orders;
}

TEST(MemTableWork, AppendManyKeepsTheOrderOfAppendsOneByOne) {
    // Batches in order (one run), backwards, in two interleaved runs and scattered; the first batch
    // goes into an empty table, the second into a filled one. The batches are of the table's own
    // definition (taken over as they are), the single records of another one (converted).
    struct Case {
        const char* name;
        int (*number)(int i);
    };
    // The two runs start 0, 50, 1, 51. In the scattered case 37 shares no factor with 100, so
    // every number from 0 to 99 comes exactly once.
    const Case cases[] = {
        {"in order", [](int i) { return i; }},
        {"backwards", [](int i) { return 99 - i; }},
        {"two runs", [](int i) { return i % 2 == 0 ? i / 2 : 50 + i / 2; }},
        {"scattered", [](int i) { return (i * 37) % 100; }},
    };
    const TableDef def = BulkDef();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemTable single(QStringLiteral("Single"));
        MemTable bulk(QStringLiteral("Bulk"));
        single.Define(def, QStringLiteral("N"));
        bulk.Define(def, QStringLiteral("N"));
        // Twice: emptying the table keeps its indexes ready for the next fill.
        for (int fill = 0; fill < 2; ++fill) {
            single.EmptyTable();
            bulk.EmptyTable();
            for (const auto& [from, to] : {std::pair{0, 60}, std::pair{60, 100}}) {
                std::vector<Record> batch;
                for (int i = from; i < to; ++i) {
                    single.Append(BulkRecord(def, c.number(i)));
                    batch.push_back(BulkRecord(bulk.Def(), c.number(i)));
                }
                bulk.AppendMany(std::move(batch));
                // This check after the first batch also builds every index, so the second batch
                // has to be merged into existing orders and not just sorted.
                ASSERT_EQ(Orders(bulk), Orders(single));
            }
        }
        // The indexes still find their rows: edits and deletes move and remove them alike.
        for (MemTable* t : {&single, &bulk}) {
            Record moved = BulkRecord(def, 42);
            moved.Set(1, Value(QStringLiteral("zz")));
            // Key 42 is already there, so Post replaces that row; with the name "zz" it moves to
            // the end of the Name index.
            t->Post(moved);
            ASSERT_TRUE(t->Delete(Value(7)));
            // This is the row added last: 99 in order, 0 backwards, 99 in two runs and 63
            // scattered. It never meets the 7 deleted above or the 42 looked up below.
            ASSERT_TRUE(t->Delete(Value(c.number(99))));
        }
        EXPECT_EQ(Orders(bulk), Orders(single));
        const std::vector<Value> low{QStringLiteral("B")};
        // By capitals first, the range covers all rows named "B" and those named "a" with a time
        // up to 45001.0; "Ab" lies below it, and "ab" and "b" above.
        const std::vector<Value> high{QStringLiteral("a"), DateTime(45001.0)};
        EXPECT_EQ(bulk.Range(QStringLiteral("Name,At"), low, high).size(),
                  single.Range(QStringLiteral("Name,At"), low, high).size());
        ASSERT_NE(bulk.FindByKey(Value(42)), nullptr);
        EXPECT_EQ(bulk.FindByKey(Value(42))->Text(1), QStringLiteral("zz"));
    }
}

// An index first walked after the table has been filled, edited and thinned orders its rows as one walked
// (and so kept up to date) from the start, equal rows in the order they were added although deleting
// moved the last rows into the gaps; and again after the table is emptied and filled once more.
TEST(MemTableWork, AnIndexFirstWalkedLateOrdersAsOneKeptFromTheStart) {
    const TableDef def = BulkDef();
    MemTable early(QStringLiteral("Early"));
    MemTable late(QStringLiteral("Late"));
    early.Define(def, QStringLiteral("N"));
    late.Define(def, QStringLiteral("N"));
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        for (MemTable* t : {&early, &late}) {
            t->EmptyTable();
            // Walking the empty table gets early's indexes going before any row arrives. The other
            // table is first walked at the end of the first fill, after all its changes.
            if (t == &early) (void)Orders(early);
            std::vector<Record> batch;
            // These are 60 different keys in mixed order, starting 0, 37, 74, 11, 48.
            for (int i = 0; i < 60; ++i) batch.push_back(BulkRecord(t->Def(), (i * 37) % 100));
            t->AppendMany(std::move(batch));
            for (int n = 100; n < 110; ++n) t->Append(BulkRecord(def, n));
            for (const int n : {3, 40, 74, 105}) {
                // The row keeps key n but takes the other values of record n + 1, so one edit can
                // move it in many indexes at once.
                Record changed = BulkRecord(def, n + 1);
                changed.Set(0, Value(n));
                ASSERT_TRUE(t->Edit(changed));
            }
            // Apart from 109, these are among the first rows added, so rows from the end move into
            // gaps at the front. The storage order then no longer tells which of two equal rows
            // came first.
            for (const int n : {0, 37, 109, 11, 48}) ASSERT_TRUE(t->Delete(Value(n)));
            Record posted = BulkRecord(def, 200);
            t->Post(posted);
        }
        EXPECT_EQ(Orders(late), Orders(early));
    }
}

// A table filled at once and then walked by every index (each built from the filled rows alone) finds,
// ranges and follows changes like one whose indexes were kept up to date while it was filled; filled
// in order or not, and changed first by an append, an edit or a delete.
TEST(MemTableWork, SearchesAndChangesRightAfterTheFirstWalkAgreeWithAnIndexKeptFromTheStart) {
    const TableDef def = BulkDef();
    struct Change {
        const char* name;
        void (*apply)(MemTable& t, const TableDef& d);
    };
    const Change changes[] = {
        {"append", [](MemTable& t, const TableDef& d) { t.Append(BulkRecord(d, 500)); }},
        {"edit",
         [](MemTable& t, const TableDef& d) {
             Record r = BulkRecord(d, 3);
             r.Set(1, Value(QStringLiteral("zz")));
             ASSERT_TRUE(t.Edit(r));
         }},
        {"delete", [](MemTable& t, const TableDef&) { ASSERT_TRUE(t.Delete(Value(5))); }},
    };
    for (const bool inOrder : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(inOrder ? "in order, " : "scattered, ") + change.name);
            MemTable kept(QStringLiteral("Kept"));
            MemTable filled(QStringLiteral("Filled"));
            kept.Define(def, QStringLiteral("N"));
            filled.Define(def, QStringLiteral("N"));
            (void)Orders(kept);
            std::vector<Record> batch;
            for (int i = 0; i < 40; ++i) {
                // 17 and 40 share no factor, so the scattered fill also brings each number from 0
                // to 39 once, as the unique append below requires.
                const int n = inOrder ? i : (i * 17) % 40;
                kept.Append(BulkRecord(def, n));
                batch.push_back(BulkRecord(filled.Def(), n));
            }
            filled.AppendUnique(std::move(batch));
            ASSERT_EQ(Orders(filled), Orders(kept));
            Record found = filled.NewImage();
            Record expected = kept.NewImage();
            // Several rows are named "a". The search must not only succeed in both tables but also
            // settle on the same one of them, which the next check compares by number.
            ASSERT_EQ(filled.FindImage(QStringLiteral("Name"), Value(QStringLiteral("a")), found),
                      kept.FindImage(QStringLiteral("Name"), Value(QStringLiteral("a")), expected));
            EXPECT_EQ(found.Int(0), expected.Int(0));
            const std::vector<Value> low{QStringLiteral("B")};
            const std::vector<Value> high{QStringLiteral("a"), DateTime(45001.0)};
            auto numbers = [&](const MemTable& t) {
                QList<std::int64_t> out;
                for (const Record* r : t.Range(QStringLiteral("Name,At"), low, high)) out << r->Int(0);
                return out;
            };
            // Two empty ranges would agree too, so the range must hold at least one row for the
            // comparison to mean anything.
            ASSERT_FALSE(numbers(kept).isEmpty());
            EXPECT_EQ(numbers(filled), numbers(kept));
            // The change comes straight after the first walk, search and range, so it meets
            // indexes in filled that were built in one go and have not been altered since.
            change.apply(kept, def);
            change.apply(filled, def);
            EXPECT_EQ(Orders(filled), Orders(kept));
        }
    }
}

// Keys that are links as stored and keys that only look like them (other case, other length, other
// letters, empty) are told apart, found, moved and removed alike.
TEST(MemTableWork, KeysOfEveryFormAreFoundAndRemoved) {
    TableDef def(QStringLiteral("Keys"));
    def.DefineLinkKey();
    def.DefineText(QStringLiteral("Name"), 10);
    MemTable table(QStringLiteral("Keys"));
    table.Define(def, QStringLiteral("Link"));
    // The first two differ only in the case of the last letter, the fourth has a G where a hex
    // digit would be, and the fifth is one character short. Each must stay a key of its own.
    const QStringList keys = {QStringLiteral("00010000000A"), QStringLiteral("00010000000a"),
                              QStringLiteral("FFFF00000001"), QStringLiteral("0001000000G1"),
                              QStringLiteral("00010000000"),  QStringLiteral("1-10"),
                              QString(),                      QStringLiteral("000000000000")};
    auto names = [&] {
        QStringList found;
        for (const QString& k : keys) {
            const Record* r = table.FindByKey(Value(k));
            found << (r == nullptr ? QStringLiteral("-") : r->Text(1));
        }
        return found;
    };
    // One by one, in a batch and in a batch of new keys placed only when asked: each way places them.
    std::vector<Record> batch;
    std::vector<Record> unique;
    for (int i = 0; i < keys.size(); ++i) {
        Record r = table.NewImage();
        r.Set(0, Value(keys[i]));
        r.Set(1, Value(QStringLiteral("n%1").arg(i)));
        // Rows 0, 3 and 6 are appended singly, then 1, 4 and 7 go in as a batch and 2 and 5 as a
        // unique batch. The storage order is therefore 0, 3, 6, 1, 4, 7, 2, 5 and not that of the
        // key list.
        if (i % 3 == 0) table.Append(r);
        if (i % 3 == 1) batch.push_back(r);
        if (i % 3 == 2) unique.push_back(r);
    }
    table.AppendMany(std::move(batch));
    table.AppendUnique(std::move(unique));
    EXPECT_EQ(names(), QStringList({"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"}));
    // A key cut to the field's width finds the record of the cut key.
    ASSERT_NE(table.FindByKey(Value(QStringLiteral("00010000000AXY"))), nullptr);
    // The 14 characters are cut to the 12 of the link field, which leaves 00010000000A, the key of
    // n0 and not of n1.
    EXPECT_EQ(table.FindByKey(Value(QStringLiteral("00010000000AXY")))->Text(1), QStringLiteral("n0"));
    EXPECT_EQ(table.FindByKey(Value(QStringLiteral("00010000000B"))), nullptr);

    // Keys first placed by a delete, which moves the last row into the gap, are all found after it.
    MemTable fresh(QStringLiteral("Fresh"));
    fresh.Define(def, QStringLiteral("Link"));
    std::vector<Record> all;
    for (int i = 0; i < table.RecordCount(); ++i) all.push_back(table.At(i));
    fresh.AppendUnique(std::move(all));
    // No lookup has been made in this table yet, so the delete itself has to place the keys. It
    // removes the third stored row, n6, and n5, stored last, moves into its place.
    ASSERT_TRUE(fresh.Delete(Value(table.At(2).Get(0))));
    EXPECT_EQ(fresh.FindByKey(Value(table.At(2).Get(0))), nullptr);
    // Position 2 is left out because its row was deleted. The positions refer to the first table,
    // which still has all eight rows.
    for (int i : {0, 1, 3, 4, 5, 6, 7}) {
        const Record* r = fresh.FindByKey(table.At(i).Get(0));
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->Text(1), table.At(i).Text(1));
    }
    EXPECT_EQ(fresh.RecordCount(), 7);

    ASSERT_TRUE(table.Delete(Value(keys[0])));
    ASSERT_TRUE(table.Delete(Value(keys[4])));
    Record renamed = table.NewImage();
    renamed.Set(0, Value(keys[7]));
    renamed.Set(1, Value(QStringLiteral("last")));
    // Edit finds the row by the key in the record and replaces its other values; here only the
    // name differs.
    ASSERT_TRUE(table.Edit(renamed));
    EXPECT_EQ(names(), QStringList({"-", "n1", "n2", "n3", "-", "n5", "n6", "last"}));
    // The key went with the first delete, so a second one finds nothing and returns false.
    EXPECT_FALSE(table.Delete(Value(keys[0])));
}

TEST(MemTableWork, AppendManyConvertsByFieldNameAndTellsViewsOnce) {
    TableDef source(QStringLiteral("Source"));
    // Name comes before N here, the reverse of the work table's order. Taking values over by
    // position would put names into the number field.
    source.DefineText(QStringLiteral("Name"), 40);
    source.DefineInteger(QStringLiteral("N"));
    MemTable work(QStringLiteral("Work"));
    work.Define(BulkDef(), QStringLiteral("N"));
    Notifications notes;
    work.SetHooks(&notes.hooks);
    std::vector<Record> batch;
    for (const char* name : {"b", "a", "c"}) {
        Record r(&source);
        r.Set(0, Value(QString::fromLatin1(name)));
        // The batch's size before the row is added numbers the rows, so "b" is 1, "a" is 2 and "c"
        // is 3.
        r.Set(1, Value(static_cast<int>(batch.size()) + 1));
        batch.push_back(r);
    }
    work.AppendMany(std::move(batch));
    EXPECT_EQ(notes.reloaded, 1);
    EXPECT_EQ(notes.changed, 0);
    ASSERT_EQ(work.RecordCount(), 3);
    // The stored rows point to the work table's own definition, so they don't depend on the source
    // definition the batch was made with.
    EXPECT_EQ(&work.At(0).Def(), &work.Def());
    QStringList names;
    work.ForEach(QStringLiteral("Name"), [&](const Record& r) {
        names << r.Text(1);
        return true;
    });
    EXPECT_EQ(names, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(work.FindByKey(Value(2))->Text(1), QStringLiteral("a"));

    // An empty batch changes nothing, so subscribers are not told to reload.
    work.AppendMany({});
    EXPECT_EQ(notes.reloaded, 1);
}


// Every open list follows the copies: each subscriber is told, and one that ends a subscription while it
// is told (a list closing on a change) neither stops the others nor is told after it ended.
TEST(CopyHooksList, EverySubscriberIsToldUntilItsSubscriptionEnds) {
    MemTable work(QStringLiteral("Work"));
    work.Define(BulkDef(), QStringLiteral("N"));
    CopyHooks hooks;
    work.SetHooks(&hooks);
    QStringList told;
    // Declared ahead of the first subscription because that one's callback refers to it. It is
    // empty until it is assigned below.
    CopySubscription second;
    CopySubscription first(hooks, {[&](MemTable&, const QString&, const Value& key) {
                                       told << QStringLiteral("first ") + key.ToString();
                                       // The second subscription is ended while the change is
                                       // being passed round. It is next in line for this very
                                       // event and must still be left out.
                                       second.End();
                                   },
                                   {},
                                   {}});
    // Neither of these texts may turn up in the result, since the first callback ends this
    // subscription at the first event.
    second = CopySubscription(hooks, {[&](MemTable&, const QString&, const Value&) { told << QStringLiteral("second"); },
                                      [&](MemTable&, const Value&) { told << QStringLiteral("second deleted"); },
                                      {}});
    // It is held by a pointer so that the test can end it by destroying it, where the others are
    // ended with End().
    auto third = std::make_unique<CopySubscription>(
        hooks, CopyHooks::Subscriber{[&](MemTable&, const QString&, const Value&) { told << QStringLiteral("third"); },
                                     [&](MemTable&, const Value& key) { told << QStringLiteral("third deleted ") + key.ToString(); },
                                     [&](MemTable&) { told << QStringLiteral("third reloaded"); }});
    Record r(&work.Def());
    r.Set(0, Value(7));
    // The first and the third subscriber hear of this change. The delete and the reload that
    // follow reach only the third, as the first has left those callbacks empty.
    work.Post(r);
    work.Delete(Value(7));
    work.AppendMany({r});
    third.reset();
    // The row is deleted again after the third subscription is gone, so this adds nothing to the
    // list.
    work.Delete(Value(7));
    EXPECT_EQ(told, QStringList({QStringLiteral("first 7"), QStringLiteral("third"), QStringLiteral("third deleted 7"),
                                 QStringLiteral("third reloaded")}));
    // The first subscription is still in force although it didn't react to the last events. Ending
    // it leaves the list empty, which shows that the ended and the destroyed one were removed as
    // well.
    EXPECT_FALSE(hooks.IsEmpty());
    first.End();
    EXPECT_TRUE(hooks.IsEmpty());
}

}  // namespace
}  // namespace horvik::test
