// A clock-in and clock-out pair as the time clock makes them (identification skipped, the punch dialogs
// answered with OK, lookups in the in-memory copies, running totals, the closing transaction, the day's
// deductions) on a database of 1,000 employees and 1,000,000
// time records, against one raw single-row committed insert into the same Times table. The ratio is
// the pair's cost in raw committed writes. The generated database is kept in the build folder and
// made again when its size, its definitions or its index trees no longer match.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

#include <sqlite3.h>

#include <QDir>
#include <QStringList>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 1'000;
constexpr int kTimeRecords = 1'000'000;
const char* const kWorkstation = "PUNCHBENCH";

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("punch")); }

struct Workstation : BenchOffice {
    ReadyCounter ready;
    SilentInteraction ui{ready};
    std::unique_ptr<PunchContext> context;
    std::vector<QString> employees;

    Workstation() : BenchOffice(Folder(), QString::fromLatin1(kWorkstation)) {
        PunchPorts ports = CachePorts(*caches);
        ports.showDialog = [](PunchDialogModel& dialog) { return dialog.TryAccept(); };
        context = std::make_unique<PunchContext>(*data, location->Configuration(), ui, std::move(ports));
    }
};

// Employees through the framework; the time records by one prepared statement in one transaction.
void Fill(Workstation& ws) {
    const std::vector<QString> links =
        AddEmployees(*ws.db, ws.data->Per(), kEmployees, [](Record& r) { r.Set(Per::Active, true); });
    FillTimeRecords(*ws.db, ws.data->Times(), links, kTimeRecords, DateTime::FromParts(2023, 1, 1, 8));
}

// A file made by an earlier build may hold index trees the tables no longer build, or lack some.
bool HoldsTheBuiltIndexes(Workstation& ws, Tdb& table) {
    const TableDef& def = table.Def();
    std::int64_t built = 0;
    for (const IndexDef& ix : def.Indexes()) {
        if (def.Built(ix) && !(def.KeyOrdered() && ix.IsKey() && ix.IsUnique())) ++built;
    }
    const auto count = ws.db->Db().Prepare(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?"));
    count->Bind(1, Value(table.TableName()));
    return count->Step() && count->Int64(0) == built;
}

// The database as generated: the punches of an earlier run are taken out again.
Workstation& Prepared() {
    static std::unique_ptr<Workstation> ws;
    if (ws) return *ws;
    try {
        ws = std::make_unique<Workstation>();
        ws->db->Db().Execute(QStringLiteral("DELETE FROM \"Times\" WHERE \"OutWS\" = '") +
                             QString::fromLatin1(kWorkstation) + QStringLiteral("'"));
        ws->db->Db().Execute(QStringLiteral("DELETE FROM \"In\""));
        // The deletes leave a long log behind: written to the file here, not in the first timed commits.
        ws->db->Db().Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ws->caches->ReloadCaches();
        if (ws->data->Times().RecordCount() != kTimeRecords || ws->data->Per().RecordCount() != kEmployees ||
            !HoldsTheBuiltIndexes(*ws, ws->data->In()) || !HoldsTheBuiltIndexes(*ws, ws->data->Times())) {
            ws.reset();
        }
    } catch (const HorvikError&) {
        ws.reset();
    }
    if (!ws) {
        std::fprintf(stderr, "building the database of %d employees and %d time records ...\n", kEmployees,
                     kTimeRecords);
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        ws = std::make_unique<Workstation>();
        Fill(*ws);
        ws.reset();
        ws = std::make_unique<Workstation>();
    }
    for (const Record& e : ws->data->Per().Select(Query().OrderBy(Per::Link)))
        ws->employees.push_back(e.Text(Per::Link));
    return *ws;
}

void PunchPair(benchmark::State& state) {
    Workstation& ws = Prepared();
    std::size_t n = 0;
    for (auto _ : state) {
        const QString& employee = ws.employees[n++ % ws.employees.size()];
        ws.clock.AdvanceMs(60'000);
        if (ClockIn(*ws.context, employee).result != PunchResult::Stored) state.SkipWithError("clock-in refused");
        ws.clock.AdvanceMs(60'000);
        if (RunPunchDialog(*ws.context, employee, PunchAction::ClockOut).result != PunchResult::Stored) {
            state.SkipWithError("clock-out refused");
        }
    }
    state.counters["time records"] = static_cast<double>(ws.data->Times().RecordCount());
}

// A time record written by hand-made SQL on a connection of its own, one committed transaction each.
void RawCommittedWrite(benchmark::State& state) {
    (void)Prepared();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(Folder()).filePath(QString::fromLatin1(SqliteEngine::kDatabaseFileName)).toUtf8().constData(),
                    &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 10'000);
    // The framework's own connection settings, so both sides write and checkpoint alike.
    sqlite3_exec(db, SqliteEngine::kConnectionSettings, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"Times\" (\"Link\", \"UpdLoc\", \"UpdDate\", \"UpdWS\", \"Add Loc\", \"Add Date\", "
        "\"AddWS\", \"Location\", \"InWS\", \"OutWS\", \"Time HT\", \"Emp\", \"In Date\", \"Out Date\", "
        "\"RealIn\", \"RealOut\", \"Production\", \"Pay Rate\", \"Notes\") "
        "VALUES (?, 0, ?, 'BENCH', 0, ?, 'BENCH', 0, 'BENCH', ?, 0, ?, ?, ?, ?, ?, 0, 0, '')",
        -1, &insert, nullptr);
    // Links go on from one call to the next: the benchmark library calls this several times while it finds
    // the iteration count, and a repeated link would fail on the unique index instead of being written.
    static std::int64_t n = 0;
    const double start = DateTime::FromParts(2026, 12, 14, 8).Days();
    for (auto _ : state) {
        ++n;
        const QByteArray link = QStringLiteral("FFFF%1").arg(n, 8, 16, QLatin1Char('0')).toUpper().toUtf8();
        const double in = start + static_cast<double>(n) / 1440.0;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, link.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, in);
        sqlite3_bind_double(insert, 3, in);
        sqlite3_bind_text(insert, 4, kWorkstation, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "000000000001", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, in);
        sqlite3_bind_double(insert, 7, in + 1.0 / 1440.0);
        sqlite3_bind_double(insert, 8, in);
        sqlite3_bind_double(insert, 9, in + 1.0 / 1440.0);
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Both sides write through the same log and checkpoints, whose pauses come in spells: repeated runs in
// random order let a spell fall on either side, and the ratio is taken between the medians.
constexpr int kRepetitions = 7;
BENCHMARK(PunchPair)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(RawCommittedWrite)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(kRepetitions);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunInterleavedWithRatios(argc, argv, {{"PunchPair", "RawCommittedWrite"}});
}
