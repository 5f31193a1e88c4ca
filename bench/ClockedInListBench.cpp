// Filling the clocked-in list from the in-memory copies against a bare walk of the copy of In that only
// takes each row's running time, and the running totals of one row against reading its employee's week
// of time records.

#include "core/Clock.h"
#include "core/TextFormats.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/CopySources.h"
#include "timeclock/InTotals.h"
#include "timeclock/TimeArithmetic.h"

#include <QTemporaryDir>

#include <memory>

#include "BenchRatios.h"

namespace horvik::bench {
namespace {

// Together these give each job 500 / 20 = 25 employees and 25 * 10 = 250 time records.
constexpr int kRows = 500;
constexpr int kJobs = 20;
constexpr int kRecordsPerEmployee = 10;

DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// A database with kRows clocked-in employees spread over kJobs jobs with estimates, each with two
// weeks of time records.
struct ClockedInDb {
    // Declared first and so destroyed last: the folder is removed only after the database in it
    // has been closed.
    QTemporaryDir dir;
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;
    std::unique_ptr<Caches> caches;
    // The link of the last employee added, E499, whose week of records RefreshTotals and
    // WeekAndJobRead both use.
    QString employee;

    ClockedInDb() {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(dir.path()), clock, nullptr);
        db->SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        data = std::make_unique<DataModule>(*db);
        data->OpenAll();
        location = std::make_unique<CurrentLocation>(*db, LocationFolders{});
        location->Choose();
        schema::RebuildIdCounters(*db, false);
        // One transaction holds all the inserts, which saves a commit for each of several thousand
        // records. The caches are made after it commits, so their reload finds every record.
        Transaction tx(*db);
        const QString dept = AddDept();
        std::vector<QString> jobs;
        for (int j = 0; j < kJobs; ++j) jobs.push_back(AddJob(j));
        for (int e = 0; e < kRows; ++e) {
            const QString emp = AddEmployee(e, dept);
            const QString& job = jobs[static_cast<std::size_t>(e % kJobs)];
            // Ten days from the 3rd to the 12th, 8:00 to 16:00, which is 80 hours for each
            // employee and 2000 for each job, against an estimate of 400.
            for (int r = 0; r < kRecordsPerEmployee; ++r) AddTime(emp, job, At(3 + r, 8), At(3 + r, 16));
            // Clock-in times run from 7:00 to 7:59 and then repeat, so employees 0, 60 and 120
            // share a minute and the clock-in order has ties.
            AddRow(emp, job, dept, At(16, 7, e % 60));
            employee = emp;
        }
        tx.Commit();
        caches = std::make_unique<Caches>(*data, *location);
        caches->AttachCopies();
        caches->ReloadCaches();
        // After the reload, which reads the configuration record again.
        location->Configuration().Set(Loc::ShowRemain, true);
        location->Configuration().Set(Loc::BoClkInJob, true);
    }

    QString AddDept() {
        Record r = data->Dept().NewImage();
        r.Set(Dept::ID, QStringLiteral("SHOP"));
        data->Dept().InsertImage(r, {}, false);
        return r.Text(Dept::Link);
    }
    // Writes the job and then its estimate, which refers to the job by link. The same link is
    // returned for the time records and clocked-in rows.
    QString AddJob(int n) {
        Record r = data->Acct().NewImage();
        r.Set(Acct::ID, QStringLiteral("J%1").arg(n));
        r.Set(Acct::Description, QStringLiteral("Job %1").arg(n));
        data->Acct().InsertImage(r, {}, false);
        Record e = data->Est().NewImage();
        e.Set(Est::Job, r.Text(Acct::Link));
        e.Set(Est::Phase, QString());
        e.Set(Est::Hours, 400.0);
        data->Est().InsertImage(e, {}, false);
        return r.Text(Acct::Link);
    }
    QString AddEmployee(int n, const QString& dept) {
        Record r = data->Per().NewImage();
        r.Set(Per::ID, QStringLiteral("E%1").arg(n));
        r.Set(Per::Name, QStringLiteral("Employee %1").arg(n));
        r.Set(Per::Dept, dept);
        data->Per().InsertImage(r, {}, false);
        return r.Text(Per::Link);
    }
    void AddTime(const QString& emp, const QString& job, DateTime in, DateTime out) {
        Record r = data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::Job, job);
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        data->Times().InsertImage(r, {}, false);
    }
    void AddRow(const QString& emp, const QString& job, const QString& dept, DateTime in) {
        Record r = data->In().NewImage();
        r.Set(In::Emp, emp);
        r.Set(In::Job, job);
        r.Set(In::Dept, dept);
        r.Set(In::InDate, in);
        r.Set(In::PhaseRemain, 36000.0);
        data->In().InsertImage(r, {}, false);
    }
};

// Built on the first call and shared by all four benchmarks. Each calls it ahead of its timed
// loop, so the building is not measured, and none of them may change the stored records the others
// rely on.
ClockedInDb& Db() {
    static ClockedInDb db;
    return db;
}

// The predicate accepts whatever string it is given, so it turns no row away.
const ClockedInViewer& Viewer() {
    static const ClockedInViewer viewer{false, {}, {}, {}, [](const QString&) { return true; }};
    return viewer;
}

void ListFill(benchmark::State& state) {
    ClockedInDb& d = Db();
    // Made once and filled again in each iteration, so the figure is for refilling an existing
    // list and leaves out its construction.
    ClockedInList list(*d.data, d.location->Configuration(), CopyClockedInSources(*d.caches));
    // The fixture's clock stands at the same moment, 15:00 on the 16th. Against clock-ins from
    // 7:00 to 7:59 the running times lie between 7:01 and 8:00 hours.
    const DateTime now = At(16, 15);
    for (auto _ : state) {
        list.Fill(Viewer(), now);
        benchmark::DoNotOptimize(list.LineCount());
    }
    // Adds a rate in rows per second to the report; BareWalk counts the same number of rows, so
    // the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The floor of any fill: one walk of the copy in clock-in order, taking each row's running time.
void BareWalk(benchmark::State& state) {
    ClockedInDb& d = Db();
    const MemTable& in = d.caches->InMem();
    const DateTime now = At(16, 15);
    for (auto _ : state) {
        std::int64_t sum = 0;
        in.ForEach(QStringLiteral("DT"), [&](const Record& r) {
            sum += SecondsBetween(now, r.Date(In::InDate), HoursFormat::Short);
            return true;
        });
        // The sum has no other use, so without this the compiler could drop the work being timed.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RefreshTotals(benchmark::State& state) {
    ClockedInDb& d = Db();
    const InTotals totals(d.data->Times(), d.location->Configuration(), CopyPhaseEstimates(*d.caches));
    // This row is only an image in memory and is never inserted. Each iteration refreshes the same
    // one, so the table In stays as the fixture left it.
    Record row = d.data->In().NewImage();
    row.Set(In::Emp, d.employee);
    // Employee, day and job have to agree with those in WeekAndJobRead, or the two sides of the
    // ratio would cover different records.
    row.Set(In::InDate, At(12, 8));
    row.Set(In::Job, d.caches->AcctMem().At(0).Text(Acct::Link));
    for (auto _ : state) {
        totals.RefreshInTotals(d.employee, row);
        benchmark::DoNotOptimize(row.Float(In::PhaseRemain));
    }
}

// Reading the employee's week of time records and every record of the row's job, as the totals must.
void WeekAndJobRead(benchmark::State& state) {
    ClockedInDb& d = Db();
    const DateTime start = WeekStart(At(12, 8), 0);
    const QString job = d.caches->AcctMem().At(0).Text(Acct::Link);
    // The end lies about 0.09 milliseconds short of seven full days, which keeps a record at the
    // very start of the next week out of the range.
    const Query week = Query()
                           .Equals(Times::Emp, d.employee)
                           .Range(Times::InDate, start, start.AddDays(6.999999999))
                           .ByIndex(QStringLiteral("EDT"));
    const Query booked = Query().Equals(Times::Job, job).ByIndex(QStringLiteral("Job"));
    // Both queries are built before the loop, so the time is that of the two scans alone. The
    // count n runs across both, and a record of this employee on this job within the week counts
    // twice.
    for (auto _ : state) {
        std::int64_t n = 0;
        auto count = [&n](const Record&) {
            ++n;
            return true;
        };
        d.data->Times().Scan(week, count);
        d.data->Times().Scan(booked, count);
        benchmark::DoNotOptimize(n);
    }
}

// MinTime adds a suffix to the reported name, as in "ListFill/min_time:1.000". The reporter cuts
// the name at the first slash, which is why the plain names in main still match.
BENCHMARK(ListFill)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BareWalk)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RefreshTotals)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(WeekAndJobRead)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    // The measured side comes first in each pair: 60 microseconds for ListFill and 20 for BareWalk
    // would print 3.000. The names must be those of the registered functions, as a pair with an
    // unknown name is passed over without a message.
    return horvik::bench::RunWithRatios(argc, argv, {{"ListFill", "BareWalk"}, {"RefreshTotals", "WeekAndJobRead"}});
}
