// A full backup of a database with 1,000,000 time records against `zip -6` of the same table files in
// the same run. The backup copies every table into its table file and then deflates them on every core,
// so the ratio tells what the copying costs, less what the parallel compression saves, against the
// compression alone on one core. The generated database is kept in the build folder and made again
// when its size or its definitions no longer match.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/Progress.h"
#include "maintenance/Backup.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/TableFile.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <iterator>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kTimeRecords = 1'000'000;
constexpr int kEmployees = 200;

QString DataDir(const QString& name) { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(name); }

struct Workstation {
    SystemClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;

    explicit Workstation(const QString& folder) {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(folder), clock, nullptr);
        db->Context().workstation = QStringLiteral("BENCH");
        data = std::make_unique<DataModule>(*db);
        data->OpenAll();
        location = std::make_unique<CurrentLocation>(*db, LocationFolders{});
        location->Choose();
        schema::RebuildIdCounters(*db, false);
    }
    ~Workstation() {
        location.reset();
        data.reset();
    }
};

// Employees through the framework; the time records by one prepared statement in one transaction.
void Fill(Workstation& ws) {
    const std::vector<QString> employees = AddEmployees(*ws.db, ws.data->Per(), kEmployees);
    FillTimeRecords(*ws.db, ws.data->Times(), employees, kTimeRecords, DateTime::FromParts(2020, 1, 1, 8), 10);
}

// The database with its million time records, made when missing or out of date.
Workstation& Prepared() {
    static std::unique_ptr<Workstation> ws;
    if (ws) return *ws;
    const QString folder = DataDir(QStringLiteral("backup-times"));
    try {
        ws = std::make_unique<Workstation>(folder);
        if (ws->data->Times().RecordCount() != kTimeRecords) ws.reset();
    } catch (const HorvikError&) {
        ws.reset();
    }
    if (!ws) {
        std::fprintf(stderr, "building the database with %d time records ...\n", kTimeRecords);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ws = std::make_unique<Workstation>(folder);
        Fill(*ws);
        // Closing moves the new pages from the journal into the file, as a database in use has them.
        ws.reset();
        ws = std::make_unique<Workstation>(folder);
    }
    return *ws;
}

void RemoveArchives(const QString& folder) {
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
    }
}

void Backup(benchmark::State& state) {
    Workstation& ws = Prepared();
    const QString folder = DataDir(QStringLiteral("backup-archives")) + QLatin1Char('/');
    NoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveArchives(folder);
        state.ResumeTiming();
        const QString archive = BackupEngine(*ws.db, folder, progress).Run();
        benchmark::DoNotOptimize(archive);
    }
    state.counters["time records"] = static_cast<double>(kTimeRecords);
}

// The table files of every table but ID, as the backup writes them before it compresses.
QStringList WriteTableFiles(Workstation& ws, const QString& folder) {
    QStringList files;
    for (const auto& t : ws.db->Tables()) {
        if (t->TableName() == QStringLiteral("ID")) continue;
        const QString file = QDir(folder).filePath(TableFile::FileNameOf(t->TableName()));
        (void)TableFile::Write(*ws.db, t->TableName(), file);
        files << file;
    }
    return files;
}

// The copying part of the backup alone.
void TableFiles(benchmark::State& state) {
    Workstation& ws = Prepared();
    const QString folder = DataDir(QStringLiteral("table-files"));
    QDir().mkpath(folder);
    for (auto _ : state) benchmark::DoNotOptimize(WriteTableFiles(ws, folder));
    QDir(folder).removeRecursively();
}

// The same table files, written once, deflated by the zip tool at the same level.
void ZipCommand(benchmark::State& state) {
    Workstation& ws = Prepared();
    const QString folder = DataDir(QStringLiteral("zip-files"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QStringList files = WriteTableFiles(ws, folder);
    const QString archive = QDir(folder).filePath(QStringLiteral("out.zip"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        QProcess zip;
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive} + files);
        zip.waitForFinished(-1);
        if (zip.exitCode() != 0) state.SkipWithError("zip failed");
    }
}

BENCHMARK(Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(TableFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ZipCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv, {{"Backup", "ZipCommand"}, {"TableFiles", "ZipCommand"}});
}
