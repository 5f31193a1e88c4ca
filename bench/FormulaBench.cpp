// A report-style formula read from its text for every one of 100,000 time records of a work table,
// against the same computation written in C++ over the same records.

#include "core/TextFormats.h"
#include "reports/FormulaModule.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/functions/Functions.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

// Times one formula evaluated over the records of an in-memory work table, and the same text built
// by hand in C++. One shared FormulaDb holds the database, the formula environment and the work
// table, and is built on the first call of Db(). main first lets SameResults compare both ways,
// which also builds the data before any timing starts. Only if they agree do the two benchmarks
// run, each walking the whole table once per iteration.
constexpr int kEmployees = 500;
constexpr int kRecords = 100000;
// Record 30 has 8.5 hours at 14.5, so it gives "EMPLOYEE NUMBER 30 123.25".
const QString kFormula = QStringLiteral("UPPER([Per.Name])+\" \"+STR([Hours]*[Pay Rate],0,2)");

// Members are built in this order and destroyed in reverse: office needs the folder of dir, and
// module is made from env. The Hours field keeps a pointer to this object, so it must stay where
// it was built.
struct FormulaDb {
    QTemporaryDir dir;
    BenchOffice office{dir.path(), QStringLiteral("BENCH")};
    Database* db = office.db.get();
    DataModule* data = office.data.get();
    Caches* caches = office.caches.get();
    FormulaEnvironment env;
    std::unique_ptr<FormulaModule> module;
    MemTable work{QStringLiteral("TimesMem")};
    HoursDisplay display{HoursFormat::Decimal, 2};

    FormulaDb() {
        db->SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        RegisterGeneralFunctions(env.Registry());
        module = std::make_unique<FormulaModule>(env);
        module->Open(*data, *caches, *office.location);
        std::vector<QString> employees;
        {
            Transaction tx(*db);
            for (int e = 0; e < kEmployees; ++e) {
                Record r = data->Per().NewImage();
                r.Set(Per::ID, QStringLiteral("E%1").arg(e));
                r.Set(Per::Name, QStringLiteral("Employee number %1").arg(e));
                // No link is set by hand, so it is read from the image after the insert; the time
                // records refer to their employee by it.
                data->Per().InsertImage(r, {}, false);
                employees.push_back(r.Text(Per::Link));
            }
            tx.Commit();
        }
        // CppText looks names up in the cached employees, so the cache must be loaded again after
        // the commit.
        caches->ReloadCaches();
        work.Define(data->Times().Def(), QStringLiteral("Link"));
        work.AddCalcField(QStringLiteral("Hours"), FieldKind::Float,
                          [this](const Record& r) { return Value(schema::TimesHours(r, display)); });
        std::vector<Record> records;
        records.reserve(kRecords);
        for (int k = 0; k < kRecords; ++k) {
            Record r = work.NewImage();
            // The key is k + 1 as 12 upper-case hex digits, so record 0 gets 000000000001 and no
            // key occurs twice.
            r.Set(Times::Link, QStringLiteral("%1").arg(k + 1, 12, 16, QLatin1Char('0')).toUpper());
            r.Set(Times::Emp, employees[static_cast<std::size_t>(k % kEmployees)]);
            // Days stay within 1 to 28 and a shift lasts at most 9 h 36 min, so none passes
            // midnight. Record 30 runs on 3 December from 08:30 to 17:00.
            const DateTime in = DateTime::FromParts(2026, 12, 1 + k % 28, 8, k % 60);
            r.Set(Times::InDate, in);
            r.Set(Times::OutDate, in.AddSeconds(8 * 3600 + (k % 97) * 60));
            r.Set(Times::PayRate, Money::FromDouble(12.5 + k % 7));
            records.push_back(std::move(r));
        }
        work.AppendMany(std::move(records));
    }
};

FormulaDb& Db() {
    static FormulaDb db;
    return db;
}

// Changes only a to z; other letters stay as they are. The text is taken by value, so the caller's
// string is untouched.
QString AsciiUpper(QString s) {
    for (QChar& c : s) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(static_cast<char16_t>(c.unicode() - 32));
    }
    return s;
}

// An employee who is not found gives an empty name instead of a failure. The hours take their
// decimal places from the same display setting as the Hours field, so both sides multiply the same
// figure.
QString CppText(const FormulaDb& db, const MemTable& people, const Record& t) {
    const Record* per = people.FindByKey(t.Get(Times::Emp));
    const double hours = schema::PeriodHours(t.Date(Times::InDate), t.Date(Times::OutDate), db.display.places);
    return AsciiUpper(per != nullptr ? per->Text(Per::Name) : QString()) + QLatin1Char(' ') +
           QString::number(hours * t.Float(Times::PayRate), 'f', 2);
}

// Both ways must give the same texts, or the ratio compares different work.
bool SameResults(FormulaDb& db) {
    // A thousand records cover each of the 500 employees twice and every value of the day, minute,
    // length and pay cycles.
    for (int k = 0; k < 1000; ++k) {
        const Record& t = db.work.At(k);
        const FormulaResult r = db.env.Evaluate(kFormula, FormulaSource::Of(db.work, t));
        const QString expected = CppText(db, db.caches->PerMem(), t);
        if (r.value.s != expected) {
            std::fprintf(stderr, "record %d: formula gives \"%s\" (%s), C++ \"%s\"\n", k, qPrintable(r.value.s),
                         qPrintable(r.message), qPrintable(expected));
            return false;
        }
    }
    return true;
}

void FormulaPerRecord(benchmark::State& state) {
    FormulaDb& db = Db();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int k = 0; k < db.work.RecordCount(); ++k) {
            const FormulaResult r = db.env.Evaluate(kFormula, FormulaSource::Of(db.work, db.work.At(k)));
            total += r.value.s.size();
        }
        // Using the summed lengths keeps the compiler from dropping the loop's work as unused.
        benchmark::DoNotOptimize(total);
    }
}

void CppPerRecord(benchmark::State& state) {
    FormulaDb& db = Db();
    const MemTable& people = db.caches->PerMem();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int k = 0; k < db.work.RecordCount(); ++k) {
            const QString text = CppText(db, people, db.work.At(k));
            total += text.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(FormulaPerRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CppPerRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    if (!horvik::bench::SameResults(horvik::bench::Db())) return 1;
    return horvik::bench::RunWithRatios(argc, argv, {{"FormulaPerRecord", "CppPerRecord"}});
}
