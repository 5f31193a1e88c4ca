// The dBase export of a period holding 1,000,000 time records, one in ten with a note, against writing the same
// rows as CSV with plain stdio in the same run: a raw SQLite scan of Times and one fprintf a row. The
// export walks the records through the table framework, encodes every column by its field kind and
// writes the memos into the memo file; the baseline only prints what the engine hands it. The generated
// database is kept in the build folder and made again when its counts no longer match.

#include "core/Progress.h"
#include "interchange/DataExport.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <cstdio>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kTimeRecords = 1'000'000;
constexpr int kEmployees = 200;
// One time record in ten carries a note, which takes a 512-byte block of the memo file.
constexpr int kNoteEvery = 10;

QString DataDir(const QString& name) { return QDir(QStringLiteral(HORVIK_BENCH_DATA_DIR)).filePath(name); }

BenchOffice& Office() {
    return PreparedOffice(
        DataDir(QStringLiteral("times")), QStringLiteral("BENCH"), kEmployees, kTimeRecords, [](BenchOffice& office) {
            const std::vector<QString> employees = AddEmployees(*office.db, office.data->Per(), kEmployees);
            FillTimeRecords(*office.db, office.data->Times(), employees, kTimeRecords,
                            DateTime::FromParts(2020, 1, 1, 8), 1);
        });
}

// The whole span of the generated records.
const QDate kFrom(2020, 1, 1);
const QDate kTo = QDate(2020, 1, 1).addDays(kTimeRecords / kEmployees + 1);

void DBaseExport(benchmark::State& state) {
    BenchOffice& office = Office();
    const QString folder = DataDir(QStringLiteral("dbase-out")) + QLatin1Char('/');
    ReadyCounter ready;
    SilentInteraction ui{ready};
    NoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        TExpForm form(DataExchangeContext{*office.data, *office.location, *office.caches, ui, progress, folder,
                                          QDate(2026, 12, 14)},
                      kFrom, kTo);
        form.SetExpType(TableFileType::DBase);
        form.SetFileEdit(folder);
        if (!form.BitBtn1Click() || !form.ExportWritten()) state.SkipWithError("the export wrote nothing");
    }
    state.counters["time records"] = static_cast<double>(office.data->Times().RecordCount());
}

// Every column of every time record as text, comma-separated, one line a row.
void StdioCsv(benchmark::State& state) {
    BenchOffice& office = Office();
    sqlite3* db = dynamic_cast<SqliteEngine&>(office.db->Db()).Handle();
    const QByteArray path = QFile::encodeName(DataDir(QStringLiteral("times.csv")));
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.constData(), "wb");
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"Times\"", -1, &s, nullptr);
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                std::fprintf(out, c == 0 ? "%s" : ",%s", text == nullptr ? "" : text);
            }
            std::fputs("\r\n", out);
        }
        sqlite3_finalize(s);
        std::fclose(out);
    }
    QFile::remove(QFile::decodeName(path));
}

BENCHMARK(DBaseExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(StdioCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) { return horvik::bench::RunWithRatios(argc, argv, {{"DBaseExport", "StdioCsv"}}); }
