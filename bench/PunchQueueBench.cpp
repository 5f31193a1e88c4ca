// The workstation's punch queue on SQLite, each side against its online twin in the same run: a
// clock-in and clock-out pair queued while the database is away against the same pair written online,
// and the replay of 1,000 queued punches against the same 1,000 punches made online. Both sides run on a
// database of 200 employees and 100,000 time records with the in-memory copies of the time clock.

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/Query.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/OfflinePunch.h"
#include "timeclock/PunchDialog.h"
#include "timeclock/PunchQueue.h"
#include "timeclock/PunchReplay.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 200;
constexpr int kTimeRecords = 100'000;
constexpr int kReplayed = 1'000;
const char* const kWorkstation = "QUEUEBENCH";

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("queue")); }
QString QueueFile() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("queue.db")); }

// The time clock online and the same clock with its punches diverted to the queue.
struct QueueClock {
    BenchOffice& office;
    ReadyCounter ready;
    SilentInteraction ui{ready};
    std::unique_ptr<PunchContext> online;
    std::unique_ptr<PunchContext> queued;
    std::unique_ptr<PunchQueue> queue;
    std::vector<QString> employees;

    explicit QueueClock(BenchOffice& o) : office(o) {
        PunchPorts ports = CachePorts(*office.caches);
        ports.showDialog = [](PunchDialogModel& dialog) { return dialog.TryAccept(); };
        ports.unreadMail = [](const QString&) { return 0; };
        online = std::make_unique<PunchContext>(*office.data, office.location->Configuration(), ui, ports);
        QFile::remove(QueueFile());
        queue = std::make_unique<PunchQueue>(QueueFile());
        const FixedClock* c = &office.clock;
        ports.now = [c] { return c->NowLocal(); };
        queued = std::make_unique<PunchContext>(*office.data, office.location->Configuration(), ui, ports);
        queued->Ports().divert = QueueDiversion(
            *queued, {*queue, office.caches->InMem(), QString::fromLatin1(kWorkstation), [] { return true; }});
        for (const Record& e : office.data->Per().Select(Query().OrderBy(Per::Link))) employees.push_back(e.Text(Per::Link));
    }

    bool Pair(PunchContext& context, const QString& employee) {
        office.clock.AdvanceMs(60'000);
        if (ClockIn(context, employee).result != PunchResult::Stored) return false;
        office.clock.AdvanceMs(60'000);
        return RunPunchDialog(context, employee, PunchAction::ClockOut).result == PunchResult::Stored;
    }
};

QueueClock& Prepared() {
    static std::unique_ptr<QueueClock> clock;
    if (clock) return *clock;
    BenchOffice& office = PreparedOffice(Folder(), QString::fromLatin1(kWorkstation), kEmployees, kTimeRecords,
                                         [](BenchOffice& o) {
                                             const std::vector<QString> links = AddEmployees(
                                                 *o.db, o.data->Per(), kEmployees,
                                                 [](Record& r) { r.Set(Per::Active, true); });
                                             FillTimeRecords(*o.db, o.data->Times(), links, kTimeRecords,
                                                             DateTime::FromParts(2025, 1, 1, 8));
                                         });
    clock = std::make_unique<QueueClock>(office);
    return *clock;
}

void OnlinePair(benchmark::State& state) {
    QueueClock& c = Prepared();
    std::size_t n = 0;
    for (auto _ : state) {
        if (!c.Pair(*c.online, c.employees[n++ % c.employees.size()])) state.SkipWithError("online punch refused");
    }
}

// Empties the queue of an earlier run, so that each run appends to a small one.
void ClearQueue(QueueClock& c) {
    for (const QueuedPunch& e : c.queue->Entries()) c.queue->Remove(e.id);
    c.office.caches->ReloadClockedInList();
}

void QueuedPair(benchmark::State& state) {
    QueueClock& c = Prepared();
    ClearQueue(c);
    std::size_t n = 0;
    for (auto _ : state) {
        if (!c.Pair(*c.queued, c.employees[n++ % c.employees.size()])) state.SkipWithError("queued punch refused");
    }
}

// kReplayed punches (clock-in and clock-out pairs of the employees in turn), each iteration on a fresh day.
void OnlineBatch(benchmark::State& state) {
    QueueClock& c = Prepared();
    for (auto _ : state) {
        for (int i = 0; i < kReplayed / 2; ++i) {
            if (!c.Pair(*c.online, c.employees[static_cast<std::size_t>(i) % c.employees.size()])) {
                state.SkipWithError("online punch refused");
            }
        }
    }
}

void ReplayBatch(benchmark::State& state) {
    QueueClock& c = Prepared();
    ClearQueue(c);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kReplayed / 2; ++i) {
            if (!c.Pair(*c.queued, c.employees[static_cast<std::size_t>(i) % c.employees.size()])) {
                state.SkipWithError("queued punch refused");
            }
        }
        c.office.caches->ReloadClockedInList();
        state.ResumeTiming();
        for (const ReplayOutcome& o : ReplayQueue(*c.online, *c.queue)) {
            if (o.result != ReplayResult::Sent) state.SkipWithError("replay refused");
        }
    }
    state.counters["left in queue"] = c.queue->Count();
}

constexpr int kRepetitions = 5;
BENCHMARK(OnlinePair)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(kRepetitions);
BENCHMARK(QueuedPair)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(kRepetitions);
BENCHMARK(OnlineBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(ReplayBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunInterleavedWithRatios(argc, argv,
                                                   {{"QueuedPair", "OnlinePair"}, {"ReplayBatch", "OnlineBatch"}});
}
