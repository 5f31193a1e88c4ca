// Inserting through the table framework against raw prepared SQLite inserts of the same values, in
// batches of 1000 per transaction and one transaction per row.

#include "BenchRatios.h"
#include "core/Clock.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"

#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace horvik::bench {
namespace {

// Measures the cost of storing 30-field rows through the table framework and through one prepared
// SQLite statement. Each benchmark function builds its own database in a temporary folder,
// FrameworkDb or RawDb, before its timed loop. A row's values derive from its number n, which
// starts at 1 and runs on across iterations, so keys do not repeat. The batched pair stores kBatch
// rows per iteration and the other pair one, so times compare only within a pair.
constexpr int kBatch = 1000;
constexpr int kTextFields = 10;
constexpr int kNumberFields = 10;
constexpr int kFloatFields = 9;  // with the Link key: 30 fields

// The link key comes first and so is field 0; Fill counts on that and on the order text, number,
// float.
void DefineWide(TableDef& def) {
    def.DefineLinkKey();
    for (int i = 0; i < kTextFields; ++i) def.DefineText(QStringLiteral("Text%1").arg(i), 30);
    for (int i = 0; i < kNumberFields; ++i) def.DefineInteger(QStringLiteral("Number%1").arg(i));
    for (int i = 0; i < kFloatFields; ++i) def.DefineFloat(QStringLiteral("Float%1").arg(i), 10, 2);
}

// Starts at field 1 and leaves the link key alone. For n = 3 the texts run from "value 0 of 3",
// the numbers from 30 to 39 and the floats from 3.0 to 5.0. RawDb::Insert must bind the same
// values, or the two sides store different rows.
void Fill(Record& r, std::int64_t n) {
    int f = 1;
    for (int i = 0; i < kTextFields; ++i) r.Set(f++, Value(QStringLiteral("value %1 of %2").arg(i).arg(n)));
    for (int i = 0; i < kNumberFields; ++i) r.Set(f++, Value(n * 10 + i));
    for (int i = 0; i < kFloatFields; ++i) r.Set(f++, Value(static_cast<double>(n) + i * 0.25));
}

// db is declared after dir and clock, so it is destroyed before the clock it was given and before
// its folder is removed. wide only points to a table added to db.
struct FrameworkDb {
    QTemporaryDir dir;
    SystemClock clock;
    std::unique_ptr<Database> db;
    Tdb* wide = nullptr;

    FrameworkDb() {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(dir.path()), clock, nullptr);
        db->Context().location = 1;
        Database& d = *db;
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Log"), schema::DefineLog));
        wide = &d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Wide"), DefineWide));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("ID"), [&d](TableDef& def) { schema::DefineId(d, def); }));
        // The tables are opened only after all three are added, and the counters are rebuilt once
        // they are open.
        for (const auto& t : d.Tables()) t->OpenChecked();
        schema::RebuildIdCounters(d, false);
    }
};

// The same table and values written with hand-made statements: the floor any framework pays.
struct RawDb {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;

    RawDb() {
        // Opened as the program opens its own connections.
        sqlite3_open_v2(QDir(dir.path()).filePath(QStringLiteral("raw.db")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // With WAL and NORMAL a commit does not wait for a disk sync each time, which largely sets
        // what RawPerRow costs.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        QString create = QStringLiteral("CREATE TABLE Wide (Link TEXT");
        // The first placeholder is for Link; the loop below adds 29 more, and the closing bracket
        // follows at the prepare.
        QString insertSql = QStringLiteral("INSERT INTO Wide VALUES (?");
        for (int i = 0; i < kTextFields; ++i) create += QStringLiteral(", Text%1 TEXT").arg(i);
        for (int i = 0; i < kNumberFields; ++i) create += QStringLiteral(", Number%1 INTEGER").arg(i);
        for (int i = 0; i < kFloatFields; ++i) create += QStringLiteral(", Float%1 REAL").arg(i);
        for (int i = 0; i < kTextFields + kNumberFields + kFloatFields; ++i) insertSql += QStringLiteral(", ?");
        create += QStringLiteral("); CREATE UNIQUE INDEX WideLink ON Wide (Link COLLATE NOCASE);");
        // Must run before the prepare, which fails when the table does not exist yet.
        sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, (insertSql + QLatin1Char(')')).toUtf8().constData(), -1, &insert, nullptr);
    }
    ~RawDb() {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one. Both happen before dir removes the folder.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    void Insert(std::int64_t n) {
        // The key is 0001 and n as eight hex digits: n = 255 gives 0001000000FF.
        QByteArray link = QStringLiteral("0001%1").arg(n, 8, 16, QLatin1Char('0')).toUpper().toUtf8();
        sqlite3_bind_text(insert, 1, link.constData(), -1, SQLITE_TRANSIENT);
        int p = 2;
        for (int i = 0; i < kTextFields; ++i) {
            QByteArray t = QStringLiteral("value %1 of %2").arg(i).arg(n).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, needed because t is gone before the
            // statement is stepped.
            sqlite3_bind_text(insert, p++, t.constData(), -1, SQLITE_TRANSIENT);
        }
        for (int i = 0; i < kNumberFields; ++i) sqlite3_bind_int64(insert, p++, n * 10 + i);
        for (int i = 0; i < kFloatFields; ++i) sqlite3_bind_double(insert, p++, static_cast<double>(n) + i * 0.25);
        sqlite3_step(insert);
        // Makes the statement ready for the next row; the bindings stay, but each call overwrites
        // all 30.
        sqlite3_reset(insert);
    }
};

void FrameworkBatched(benchmark::State& state) {
    FrameworkDb f;
    std::int64_t n = 0;
    for (auto _ : state) {
        // The transaction lives for one iteration, so its start and its commit are both part of
        // the measured time.
        Transaction tx(*f.db);
        for (int i = 0; i < kBatch; ++i) {
            Record r = f.wide->NewImage();
            Fill(r, ++n);
            f.wide->InsertImage(r);
        }
        tx.Commit();
    }
    // n is the count of rows stored, not of iterations, so the reported rate is rows per second.
    state.SetItemsProcessed(n);
}

void RawBatched(benchmark::State& state) {
    RawDb raw;
    std::int64_t n = 0;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at the start and not at the first insert.
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kBatch; ++i) raw.Insert(++n);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(n);
}

// No transaction is opened around the insert here, while the raw side brackets each row with its
// own BEGIN and COMMIT.
void FrameworkPerRow(benchmark::State& state) {
    FrameworkDb f;
    std::int64_t n = 0;
    for (auto _ : state) {
        Record r = f.wide->NewImage();
        Fill(r, ++n);
        f.wide->InsertImage(r);
    }
    state.SetItemsProcessed(n);
}

void RawPerRow(benchmark::State& state) {
    RawDb raw;
    std::int64_t n = 0;
    for (auto _ : state) {
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        raw.Insert(++n);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(n);
}

BENCHMARK(FrameworkBatched)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawBatched)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FrameworkPerRow)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RawPerRow)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv,
                                        {{"FrameworkBatched", "RawBatched"}, {"FrameworkPerRow", "RawPerRow"}});
}
