// The changed-data archive of 10,000 time records changed in a database of 1,000,000 against a full
// backup of a database that holds only those 10,000, in the same run. The export walks the index
// Updated to the changed records, so its cost should follow the records it writes, not the size of
// the database: the ratio should stay at 2 or below. Both databases are kept in the build folder and
// made again when their counts no longer match.

#include "core/HorvikError.h"
#include "core/Progress.h"
#include "core/ReadyCounter.h"
#include "core/Zip.h"
#include "interchange/ChangeExchange.h"
#include "maintenance/Backup.h"
#include "store/TableFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kAllRecords = 1'000'000;
constexpr int kChangedRecords = 10'000;
constexpr int kEmployees = 200;
// The records are written a day of 200 at a time from 2020 on; the changed ones are the 50 days from
// day 2000 on, each changed on its own day.
const DateTime kFirstDay = DateTime::FromParts(2020, 1, 1, 8);
constexpr int kChangedFirstDay = 2000;

QString DataDir(const QString& name) { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(name); }

// An office of the folder with the employees and that many time records, the first from the start day.
std::unique_ptr<BenchOffice> Office(const QString& name, int records, DateTime start) {
    const QString folder = DataDir(name);
    std::unique_ptr<BenchOffice> office;
    try {
        office = std::make_unique<BenchOffice>(folder, QStringLiteral("BENCH"));
        if (office->data->Times().RecordCount() != records || office->data->Per().RecordCount() != kEmployees)
            office.reset();
    } catch (const HorvikError&) {
        office.reset();
    }
    if (office) return office;
    std::fprintf(stderr, "building the database with %d time records ...\n", records);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    office = std::make_unique<BenchOffice>(folder, QStringLiteral("BENCH"));
    const std::vector<QString> employees = AddEmployees(*office->db, office->data->Per(), kEmployees);
    FillTimeRecords(*office->db, office->data->Times(), employees, records, start);
    office.reset();
    return std::make_unique<BenchOffice>(folder, QStringLiteral("BENCH"));
}

BenchOffice& Large() {
    static std::unique_ptr<BenchOffice> office = Office(QStringLiteral("exchange-all"), kAllRecords, kFirstDay);
    return *office;
}

BenchOffice& Small() {
    static std::unique_ptr<BenchOffice> office =
        Office(QStringLiteral("exchange-changed"), kChangedRecords, kFirstDay.AddDays(kChangedFirstDay));
    return *office;
}

void RemoveArchives(const QString& folder) {
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zip"), QStringLiteral("*.Zip")}, QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
    }
}

void ExportChanged(benchmark::State& state) {
    BenchOffice& office = Large();
    ReadyCounter ready;
    SilentInteraction ui(ready);
    NoProgress progress;
    const QString folder = DataDir(QStringLiteral("exchange-archives")) + QLatin1Char('/');
    QDir().mkpath(folder);
    const QDate first = kFirstDay.AddDays(kChangedFirstDay).Date();
    const QDate last = first.addDays(kChangedRecords / kEmployees - 1);
    QString archive;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveArchives(folder);
        TExpChgForm form(ChangeExchangeContext{DataExchangeContext{*office.data, *office.location, *office.caches, ui,
                                                                   progress, folder, QDate(2026, 12, 14)},
                                               DataDir(QStringLiteral("exchange-temp")) + QLatin1Char('/'),
                                               {}},
                         first);
        form.SetStartDate(first);
        form.SetEndDate(last);
        state.ResumeTiming();
        if (!form.BitBtn1Click() || !form.ExportWritten()) state.SkipWithError("nothing exported");
        archive = form.FileEdit();
    }
    // The archive holds exactly the changed records (checked after the timed runs).
    const QString check = DataDir(QStringLiteral("exchange-check"));
    QDir(check).removeRecursively();
    QDir().mkpath(check);
    ZipReader zip(archive);
    std::int64_t records = 0;
    for (int i = 0; i < zip.EntryCount(); ++i) {
        const QString file = QDir(check).filePath(zip.EntryName(i));
        zip.Extract(i, file);
        records += TableFile(file).RecordCount();
    }
    if (records != kChangedRecords) state.SkipWithError("the archive does not hold the changed records");
    state.counters["records in archive"] = static_cast<double>(records);
}

void BackupOfTheChanged(benchmark::State& state) {
    BenchOffice& office = Small();
    NoProgress progress;
    const QString folder = DataDir(QStringLiteral("exchange-backups")) + QLatin1Char('/');
    for (auto _ : state) {
        state.PauseTiming();
        RemoveArchives(folder);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BackupEngine(*office.db, folder, progress).Run());
    }
    state.counters["time records"] = static_cast<double>(kChangedRecords);
}

BENCHMARK(ExportChanged)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BackupOfTheChanged)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv, {{"ExportChanged", "BackupOfTheChanged"}});
}
