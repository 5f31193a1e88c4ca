// The ADP export of all 500 employees over a two-week pay period on a database of 1,000,000 time records
// (one 8-hour record a day per employee, so the weeks cross the weekly threshold of 40 hours and every
// day the daily one of 7), against the overtime calculation alone over the same period. The ratio is the
// export's whole cost in calculations: the walk, the lookups and the file on top of the calculation.
// The generated database is kept in the build folder and made again when its size no longer matches.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Progress.h"
#include "interchange/payroll/AdpExport.h"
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

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 500;
constexpr int kTimeRecords = 1'000'000;

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("payroll")); }

// A pay period that starts on a Sunday, the location's first day of the week, amid the records.
QDate PeriodStart() { return QDate(2025, 6, 1); }
QDate PeriodEnd() { return PeriodStart().addDays(13); }

// Answers every question Yes (the export file of the last round is overwritten) and shows nothing.
class YesInteraction final : public Interaction {
public:
    explicit YesInteraction(ReadyCounter& ready) : Interaction(ready) {}

protected:
    void DoShowMessage(const MessageRequest&) override {}
    bool DoQuestion(const QString&, bool) override { return true; }
};

void Fill(BenchOffice& office) {
    const std::vector<QString> links = AddEmployees(*office.db, office.data->Per(), kEmployees, [](Record& r) {
        r.Set(Per::Active, true);
        r.Set(Per::OvertimeTH, 40.0);
        r.Set(Per::DoubleTimeTH, 50.0);
        r.Set(Per::DailyOTTH, 7.0);
        r.Set(Per::ADPID, r.Text(Per::ID));
    });
    FillTimeRecords(*office.db, office.data->Times(), links, kTimeRecords, DateTime::FromParts(2022, 1, 1, 8));
}

BenchOffice& Prepared() { return PreparedOffice(Folder(), QStringLiteral("PAYBENCH"), kEmployees, kTimeRecords, Fill); }

void CalcOvertime2Weeks(benchmark::State& state) {
    BenchOffice& office = Prepared();
    const OvertimeSources sources = OvertimeSourcesOf(*office.caches);
    OvertimeRequest request;
    request.keepAllTypes = true;
    request.start = DateTime::FromDate(PeriodStart());
    request.end = DateTime::FromDate(PeriodEnd());
    MemTable work(QStringLiteral("Work"));
    NoProgress progress;
    for (auto _ : state) {
        CalcOvertime(*office.data, *office.location, sources, request, work, progress);
        benchmark::DoNotOptimize(work.RecordCount());
    }
    state.counters["result records"] = static_cast<double>(work.RecordCount());
}

void ExportAdp2Weeks(benchmark::State& state) {
    BenchOffice& office = Prepared();
    ReadyCounter ready;
    YesInteraction interaction(ready);
    NoProgress progress;
    const QString path = QDir(Folder()).filePath(QStringLiteral("ADP bench.csv"));
    TExpADP dialog(PayrollContext{*office.data,
                                  *office.location,
                                  *office.caches,
                                  interaction,
                                  progress,
                                  Folder() + QDir::separator(),
                                  QDate(2026, 12, 14),
                                  {}},
                   PeriodStart(), PeriodEnd());
    dialog.SetFileEdit(path);
    dialog.SetView(false);
    for (auto _ : state) {
        if (dialog.BitBtn1Click() != ExportOutcome::Written) state.SkipWithError("the export wrote no file");
    }
    state.counters["file bytes"] = static_cast<double>(QFileInfo(path).size());
}

BENCHMARK(CalcOvertime2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ExportAdp2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv, {{"ExportAdp2Weeks", "CalcOvertime2Weeks"}});
}
