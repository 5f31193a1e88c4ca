// The overtime calculation of all 500 employees over a two-week and a four-week pay period on a
// database of 1,000,000 time records (one 8-hour record a day per employee, so every week crosses the
// weekly threshold of 40 hours and every day the daily one of 7), with one walk of the result by
// employee and date as its readers make, against a raw SQL scan that reads every column of the same
// load window. The ratios are the calculation's cost in raw scans, and the growth from two to four
// weeks. The generated database is kept in the build folder and made again when its size no longer
// matches.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Progress.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Overtime.h"
#include "timeclock/TimeArithmetic.h"

#include <sqlite3.h>

#include <QDir>

#include <cstdio>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 500;
constexpr int kTimeRecords = 1'000'000;

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("overtime")); }

// A pay period that starts on a Sunday, the location's first day of the week, amid the records.
DateTime PeriodStart() { return DateTime::FromParts(2025, 6, 1); }
DateTime PeriodEnd(int weeks) { return PeriodStart().AddDays(7.0 * weeks - 1.0); }

// Employees with weekly and daily thresholds through the framework; the time records by one prepared
// statement in one transaction.
void Fill(BenchOffice& office) {
    const std::vector<QString> links = AddEmployees(*office.db, office.data->Per(), kEmployees, [](Record& r) {
        r.Set(Per::Active, true);
        r.Set(Per::OvertimeTH, 40.0);
        r.Set(Per::DoubleTimeTH, 50.0);
        r.Set(Per::DailyOTTH, 7.0);
    });
    FillTimeRecords(*office.db, office.data->Times(), links, kTimeRecords, DateTime::FromParts(2022, 1, 1, 8));
}

BenchOffice& Prepared() {
    return PreparedOffice(Folder(), QStringLiteral("OTBENCH"), kEmployees, kTimeRecords, Fill);
}

void Calculate(benchmark::State& state, int weeks) {
    BenchOffice& office = Prepared();
    const OvertimeSources sources = OvertimeSourcesOf(*office.caches);
    OvertimeRequest request;
    request.start = PeriodStart();
    request.end = PeriodEnd(weeks);
    MemTable work(QStringLiteral("Work"));
    NoProgress progress;
    for (auto _ : state) {
        CalcOvertime(*office.data, *office.location, sources, request, work, progress);
        // Every reader of the result walks it by employee and date, so that index counts as the run's.
        std::int64_t walked = 0;
        work.ForEach(QStringLiteral("EDT"), [&walked](const Record&) {
            ++walked;
            return true;
        });
        benchmark::DoNotOptimize(walked);
    }
    state.counters["result records"] = static_cast<double>(work.RecordCount());
}

// Every column of the records in the calculation's load window, read by hand-made SQL through the
// "Date" index on a connection of its own, opened as the program opens its own.
void RawScan(benchmark::State& state, int weeks) {
    BenchOffice& office = Prepared();
    const OvertimeWindows windows =
        OvertimeWindowsOf(PeriodStart(), PeriodEnd(weeks), StartOfWeekOf(office.location->Configuration()));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(Folder()).filePath(QString::fromLatin1(SqliteEngine::kDatabaseFileName)).toUtf8().constData(),
                    &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"Times\" WHERE \"In Date\" >= ? AND \"In Date\" <= ? ORDER BY \"In Date\"",
                       -1, &select, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        std::int64_t sum = 0;
        sqlite3_bind_double(select, 1, windows.loadFrom.Days());
        sqlite3_bind_double(select, 2, windows.loadTo.Days());
        while (sqlite3_step(select) == SQLITE_ROW) {
            ++rows;
            const int columns = sqlite3_column_count(select);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(select, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(select, c); break;
                case SQLITE_FLOAT: sum += static_cast<std::int64_t>(sqlite3_column_double(select, c)); break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_bytes(select, c) + (sqlite3_column_text(select, c) != nullptr ? 1 : 0);
                    break;
                case SQLITE_BLOB:
                    sum += sqlite3_column_bytes(select, c) + (sqlite3_column_blob(select, c) != nullptr ? 1 : 0);
                    break;
                default: break;
                }
            }
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records read"] = static_cast<double>(rows);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void CalcOvertime2Weeks(benchmark::State& state) { Calculate(state, 2); }
void RawScan2Weeks(benchmark::State& state) { RawScan(state, 2); }
void CalcOvertime4Weeks(benchmark::State& state) { Calculate(state, 4); }
void RawScan4Weeks(benchmark::State& state) { RawScan(state, 4); }

BENCHMARK(CalcOvertime2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RawScan2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CalcOvertime4Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RawScan4Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv,
                                        {{"CalcOvertime2Weeks", "RawScan2Weeks"},
                                         {"CalcOvertime4Weeks", "RawScan4Weeks"},
                                         {"CalcOvertime4Weeks", "CalcOvertime2Weeks"},
                                         {"RawScan4Weeks", "RawScan2Weeks"}});
}
