// A pay-summary report (department and employee groups, running hour totals, the pay summary in the
// employee footer) of 500 employees over two weeks on a database of 1,000,000 time records, against a raw
// SQL scan of the same records in the report's order (department, employee, In Date). The ratio is the
// report's whole cost: the overtime calculation, the formulas of every field and the page records.
// The generated database is kept in the build folder and made again when its size no longer matches.

#include "core/Progress.h"
#include "reports/FormulaModule.h"
#include "reports/functions/Functions.h"
#include "reports/pages/PageRenderer.h"
#include "reports/run/ReportRun.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptReader.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/PerTable.h"
#include "timeclock/Overtime.h"

#include <QDir>
#include <QGuiApplication>

#include <sqlite3.h>

#include <cstdint>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 500;
constexpr int kTimeRecords = 1'000'000;

// A doubled backslash here is a single one in the script. EMP stands before DEPT although the
// report sorts by department first, so the groups are listed from the inside out. The run request
// names the band EMPFOOTER again, and the two must stay the same.
constexpr const char* kScript =
    "DATA Times\n"
    "GROUP EMP [per.id] \\[per.name]\n"
    "GROUP DEPT [dept.id]\n"
    "BAND DEPTHEADER\nFIELD \"Department \" + [dept.id]\n"
    "BAND EMPHEADER\nFIELD [per.name]\n"
    "BAND DETAIL\nFIELD [In Date]\nFIELD [Time HT]\nFIELD [Hours] \\R SUM\n"
    "BAND EMPFOOTER \\PAYSUM\nFIELD [Hours] \\S SUM\n";

QString Folder() { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(QStringLiteral("report")); }

QDate PeriodStart() { return QDate(2025, 6, 1); }
QDate PeriodEnd() { return PeriodStart().addDays(13); }

// Employees come first because the time records are made from their links. The stored database is
// made again only when its size differs, so a changed value with both counts kept takes effect
// only after the folder is deleted.
void Fill(BenchOffice& office) {
    const std::vector<QString> links = AddEmployees(*office.db, office.data->Per(), kEmployees, [](Record& r) {
        r.Set(Per::Active, true);
        r.Set(Per::OvertimeTH, 40.0);
        r.Set(Per::DailyOTTH, 7.0);
    });
    FillTimeRecords(*office.db, office.data->Times(), links, kTimeRecords, DateTime::FromParts(2022, 1, 1, 8));
}

BenchOffice& Prepared() { return PreparedOffice(Folder(), QStringLiteral("RPTBENCH"), kEmployees, kTimeRecords, Fill); }

void PaySummaryReport2Weeks(benchmark::State& state) {
    BenchOffice& office = Prepared();
    FormulaEnvironment env;
    RegisterGeneralFunctions(env.Registry());
    FormulaModule module(env);
    module.Open(*office.data, *office.caches, *office.location);
    module.LocationKnown();
    DeviceMetrics metrics;
    // These services hold plain pointers to the locals above and to the office's parts, so all of
    // those must outlive every run in the loop.
    ReportServices s;
    s.env = &env;
    s.db = office.db.get();
    s.data = office.data.get();
    s.copies = office.caches.get();
    s.location = office.location.get();
    s.choices = &module.Choices();
    s.metrics = &metrics;
    s.configuration = [&office]() -> const Record& { return office.location->Configuration(); };
    s.hours = office.data->HoursDisplaySettings();
    s.canSeePay = true;
    s.overtimeSources = [&office] { return OvertimeSourcesOf(*office.caches); };
    module.Choices().sdate = DateTime::FromDate(PeriodStart());
    // The unit is days, so 0.9999999 ends the period about 0.009 seconds before midnight and keeps
    // the whole of June 14, its fourteenth day. RawScanSorted2Weeks binds the same two bounds;
    // change them together, or the ratio compares different records.
    module.Choices().edate = DateTime::FromDate(PeriodEnd()).AddDays(0.9999999);
    RunRequest request;
    request.paySummary = true;
    request.paySummaryBand = QStringLiteral("EMPFOOTER");
    std::int64_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        module.ClearReportVariables();
        TReport report;
        if (!ReadScript(report, QStringLiteral("Pay summary"), QString::fromLatin1(kScript), s).Ok()) {
            // SkipWithError only marks the benchmark as failed; the break is what keeps an unread
            // report from being run.
            state.SkipWithError("the script was not read");
            break;
        }
        ReportRun run(report, s, request);
        if (run.Run().code != 0) state.SkipWithError("the report found no records");
        bytes = run.Pages().Bytes().size();
        pages = run.Pages().PageCount();
    }
    module.ClearReportVariables();
    module.Close();
    state.counters["page bytes"] = static_cast<double>(bytes);
    state.counters["pages"] = pages;
}

// The baseline is SQLite's own reading and sorting of the rows, over a separate read-only
// connection that bypasses the framework. Prepared() runs first, so the file exists even when this
// benchmark runs alone.
void RawScanSorted2Weeks(benchmark::State& state) {
    (void)Prepared();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(Folder()).filePath(QString::fromLatin1(SqliteEngine::kDatabaseFileName)).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM \"Times\" WHERE \"In Date\" >= ? AND \"In Date\" <= ? "
                       "ORDER BY \"Dept\", \"Emp\", \"In Date\"",
                       -1, &select, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        std::int64_t sum = 0;
        rows = 0;
        sqlite3_bind_double(select, 1, DateTime::FromDate(PeriodStart()).Days());
        sqlite3_bind_double(select, 2, DateTime::FromDate(PeriodEnd()).AddDays(0.9999999).Days());
        while (sqlite3_step(select) == SQLITE_ROW) {
            ++rows;
            const int columns = sqlite3_column_count(select);
            // Asking for the byte count makes SQLite fetch each value. It turns a number into text
            // to count it, so numeric columns cost a conversion too.
            for (int c = 0; c < columns; ++c) sum += sqlite3_column_bytes(select, c);
        }
        // Without the reset the binds of the next iteration would be refused, because the
        // statement has already been stepped.
        sqlite3_reset(select);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(PaySummaryReport2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RawScanSorted2Weeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    // Pages are measured on fonts: a window system is needed, and none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it. A
    // value already in the environment is kept.
    QGuiApplication app(argc, argv);
    return horvik::bench::RunWithRatios(argc, argv, {{"PaySummaryReport2Weeks", "RawScanSorted2Weeks"}});
}
