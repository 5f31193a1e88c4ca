// The time record screen on a database of 1,000 employees and 1,000,000 time records (one 8-hour record a
// day per employee). OpenTimeScreen opens the screen on one employee's two-week pay period with the
// list's texts filled, against RawIndexedRead, a prepared SELECT of the same rows by (Emp, In Date).
// SaveTimeRecord changes the out time of one of an employee's records on the screen opened on his pay
// period and saves it (neighbour checks, the logged update, the commit), against RawCommittedUpdate, one
// UPDATE by Link committed alone, and against LoggedUpdate, the framework's logged update of the same
// change by itself. The ratios are the screen's cost in raw reads and raw committed writes.
// The generated database is kept in the build folder and made again when its size no longer matches.

#include "core/Interaction.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Punch.h"
#include "timeclock/TimeRecordScreen.h"

#include <sqlite3.h>

#include <QDir>

#include <memory>
#include <vector>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 1'000;
constexpr int kTimeRecords = 1'000'000;

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("timerec")); }

// A two-week pay period from a Sunday, amid the records.
const QDate kPeriodStart(2024, 6, 2);
const QDate kPeriodEnd(2024, 6, 15);

void Fill(BenchOffice& office) {
    const std::vector<QString> links =
        AddEmployees(*office.db, office.data->Per(), kEmployees, [](Record& r) { r.Set(Per::Active, true); });
    FillTimeRecords(*office.db, office.data->Times(), links, kTimeRecords, DateTime::FromParts(2023, 1, 1, 8));
}

// The office with a time clock on its in-memory copies, the employees, and the first employee's records
// of the period.
struct Screens {
    BenchOffice& office;
    ReadyCounter ready;
    SilentInteraction ui{ready};
    std::unique_ptr<PunchContext> context;
    std::vector<QString> employees;
    std::vector<QString> records;

    Screens() : office(PreparedOffice(Folder(), QStringLiteral("TRBENCH"), kEmployees, kTimeRecords, Fill)) {
        context = std::make_unique<PunchContext>(*office.data, office.location->Configuration(), ui,
                                                 CachePorts(*office.caches));
        for (const Record& e : office.data->Per().Select(Query().OrderBy(Per::Link))) {
            employees.push_back(e.Text(Per::Link));
        }
        office.data->Times().Scan(
            Query()
                .Equals(Times::Emp, employees.front())
                .Range(Times::InDate, DateTime::FromDate(kPeriodStart), DateTime::FromDate(kPeriodEnd.addDays(1)))
                .ByIndex(QStringLiteral("EDT")),
            [this](const Record& r) {
                records.push_back(r.Text(Times::Link));
                return true;
            });
    }
};

Screens& Prepared() {
    static Screens screens;
    return screens;
}

sqlite3* OpenRaw(int flags) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(Folder()).filePath(QString::fromLatin1(SqliteEngine::kDatabaseFileName)).toUtf8().constData(),
                    &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 10'000);
    // The framework's own connection settings, so both sides read and write alike.
    sqlite3_exec(db, SqliteEngine::kConnectionSettings, nullptr, nullptr, nullptr);
    return db;
}

void OpenTimeScreen(benchmark::State& state) {
    Screens& s = Prepared();
    std::size_t n = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        TTimeScr screen(*s.context, {});
        TimeRecordFilter filter{kPeriodStart, kPeriodEnd, TimeFilterChoice::SingleEmployee,
                                s.employees[n++ % s.employees.size()]};
        if (!screen.Open(filter)) state.SkipWithError("the screen did not open");
        lines = screen.Lines().size();
        benchmark::DoNotOptimize(screen.Lines().data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// Every column of the rows the screen loads (its window of three days either side of the period).
void RawIndexedRead(benchmark::State& state) {
    Screens& s = Prepared();
    sqlite3* db = OpenRaw(SQLITE_OPEN_READONLY);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM \"Times\" WHERE \"Emp\" = ? AND \"In Date\" >= ? AND \"In Date\" < ? "
                       "ORDER BY \"Emp\", \"In Date\"",
                       -1, &select, nullptr);
    const double from = DateTime::FromDate(kPeriodStart.addDays(-3)).Days();
    const double to = DateTime::FromDate(kPeriodEnd.addDays(4)).Days();
    std::size_t n = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QByteArray employee = s.employees[n++ % s.employees.size()].toUtf8();
        sqlite3_bind_text(select, 1, employee.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(select, 2, from);
        sqlite3_bind_double(select, 3, to);
        rows = 0;
        std::int64_t sum = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                switch (sqlite3_column_type(select, c)) {
                    case SQLITE_INTEGER:
                        sum += sqlite3_column_int64(select, c);
                        break;
                    case SQLITE_FLOAT:
                        sum += static_cast<std::int64_t>(sqlite3_column_double(select, c));
                        break;
                    case SQLITE_TEXT:
                        sum += sqlite3_column_bytes(select, c);
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Out times step one minute forth and back, so that every save changes the record.
double StepOf(std::size_t n, std::size_t records) { return ((n / records) % 2 == 0 ? 1.0 : -1.0) / 1440.0; }

// The screen on the first employee's pay period; each save changes the next of his records.
void SaveTimeRecord(benchmark::State& state) {
    Screens& s = Prepared();
    TTimeScr screen(*s.context, {});
    if (!screen.Open(
            TimeRecordFilter{kPeriodStart, kPeriodEnd, TimeFilterChoice::SingleEmployee, s.employees.front()})) {
        state.SkipWithError("the screen did not open");
    }
    std::size_t n = 0;
    for (auto _ : state) {
        const QString& link = s.records[n % s.records.size()];
        if (!screen.Edit(link)) state.SkipWithError("the record did not load");
        screen.SetOut(DateTime(screen.Image().Date(Times::OutDate).Days() + StepOf(n, s.records.size())));
        if (!screen.Post()) state.SkipWithError("the save was refused");
        ++n;
    }
}

// The framework's logged update of the same change alone (no screen, no neighbour checks): how much of
// the save is the write path itself.
void LoggedUpdate(benchmark::State& state) {
    Screens& s = Prepared();
    Tdb& times = s.office.data->Times();
    std::size_t n = 0;
    for (auto _ : state) {
        std::optional<Record> r = times.First(Query().Equals(Times::Link, s.records[n % s.records.size()]));
        if (!r) {
            state.SkipWithError("the record is missing");
            break;
        }
        r->Set(Times::OutDate, DateTime(r->Date(Times::OutDate).Days() + StepOf(n, s.records.size())));
        if (!times.UpdateImage(*r)) state.SkipWithError("nothing changed");
        ++n;
    }
}

void RawCommittedUpdate(benchmark::State& state) {
    Screens& s = Prepared();
    sqlite3* db = OpenRaw(SQLITE_OPEN_READWRITE);
    sqlite3_stmt* update = nullptr;
    // By the case-insensitive key index, as the framework's own update finds the record.
    sqlite3_prepare_v2(db, "UPDATE \"Times\" SET \"Out Date\" = \"Out Date\" + ? WHERE \"Link\" COLLATE NOCASE = ?", -1,
                       &update, nullptr);
    std::size_t n = 0;
    for (auto _ : state) {
        const QByteArray link = s.records[n % s.records.size()].toUtf8();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_double(update, 1, StepOf(n, s.records.size()));
        sqlite3_bind_text(update, 2, link.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        ++n;
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

BENCHMARK(OpenTimeScreen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RawIndexedRead)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SaveTimeRecord)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(LoggedUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RawCommittedUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv,
                                        {{"OpenTimeScreen", "RawIndexedRead"},
                                         {"SaveTimeRecord", "RawCommittedUpdate"},
                                         {"SaveTimeRecord", "LoggedUpdate"},
                                         {"LoggedUpdate", "RawCommittedUpdate"}});
}
