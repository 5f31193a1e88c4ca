// A cache refresh with nothing changed, on a database with 1,000,000 time records against one with
// 10,000. The refresh reads only changed records and the clocked-in list, so the ratio should stay
// near 1 however many time records there are. The generated databases are kept in the build folder
// and made again when their size or their definitions no longer match.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDir>
#include <QStringList>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 200;
constexpr int kClockedIn = 25;

// One workstation's open database with its copies.
struct Workstation {
    SystemClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;
    std::unique_ptr<Caches> caches;

    explicit Workstation(const QString& folder) {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(folder), clock, nullptr);
        db->Context().workstation = QStringLiteral("BENCH");
        data = std::make_unique<DataModule>(*db);
        data->OpenAll();
        location = std::make_unique<CurrentLocation>(*db, LocationFolders{});
        location->Choose();
        schema::RebuildIdCounters(*db, false);
        caches = std::make_unique<Caches>(*data, *location);
        caches->AttachCopies();
    }
    ~Workstation() {
        caches.reset();
        location.reset();
        data.reset();
    }
};

// Employees and their clocked-in rows through the framework; the time records by one prepared
// statement in one transaction, which is what makes a million of them quick to build.
void Fill(Workstation& ws, int timeRecords) {
    const std::vector<QString> employees = AddEmployees(*ws.db, ws.data->Per(), kEmployees);
    {
        Transaction tx(*ws.db);
        for (int i = 0; i < kClockedIn; ++i) {
            Record row = ws.data->In().NewImage();
            row.Set(In::Emp, Value(employees[static_cast<std::size_t>(i)]));
            row.Set(In::InDate, Value(ws.db->CurrentTime().AddDays(-0.1)));
            ws.data->In().InsertImage(row);
        }
        tx.Commit();
    }

    FillTimeRecords(*ws.db, ws.data->Times(), employees, timeRecords, DateTime::FromParts(2020, 1, 1, 8));
}

// The database with that many time records, made when missing or out of date.
Workstation& Prepared(int timeRecords) {
    static std::map<int, std::unique_ptr<Workstation>> ready;
    std::unique_ptr<Workstation>& ws = ready[timeRecords];
    if (ws) return *ws;
    const QString folder =
        QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("times-%1").arg(timeRecords));
    try {
        ws = std::make_unique<Workstation>(folder);
        if (ws->data->Times().RecordCount() != timeRecords) ws.reset();
    } catch (const HorvikError&) {
        ws.reset();
    }
    if (!ws) {
        std::fprintf(stderr, "building the database with %d time records ...\n", timeRecords);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ws = std::make_unique<Workstation>(folder);
        Fill(*ws, timeRecords);
        // Closing moves the new pages from the journal into the file, as a database in use has them.
        ws.reset();
        ws = std::make_unique<Workstation>(folder);
    }
    ws->caches->ReloadCaches();
    return *ws;
}

void Refresh(benchmark::State& state, int timeRecords) {
    Workstation& ws = Prepared(timeRecords);
    for (auto _ : state) ws.caches->RefreshCaches();
    state.counters["clocked in"] = ws.caches->InMem().RecordCount();
    state.counters["employees"] = ws.caches->PerMem().RecordCount();
}

void RefreshTenThousandTimes(benchmark::State& state) { Refresh(state, 10'000); }
void RefreshMillionTimes(benchmark::State& state) { Refresh(state, 1'000'000); }

BENCHMARK(RefreshTenThousandTimes)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RefreshMillionTimes)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv, {{"RefreshMillionTimes", "RefreshTenThousandTimes"}});
}
