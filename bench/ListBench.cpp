// List views. First, 100,000 time records of 500 employees listed with formula columns that follow a
// relation, compute and call a function ([Per.Name], [Hours]*[Pay Rate], UPPER([Notes])), against the
// same list with the plain fields ([Emp], [Pay Rate], [Notes]): the ratio is what the formulas cost over
// reading and walking the records (at most 4). Second, the mail list of a 10,000-message inbox as a list
// view (privacy rule, display texts, every column) against a raw prepared SELECT of those rows and
// columns by the Recv index (at most 2).

#include "mail/MailListView.h"
#include "mail/MailOwner.h"
#include "reports/FormulaModule.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/functions/Functions.h"
#include "reports/listview/TRView.h"

#include <QTemporaryDir>

#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kEmployees = 500;
constexpr int kTimeRecords = 100'000;
constexpr int kMessages = 10'000;
constexpr int kSenders = 50;

struct ListsDb {
    QTemporaryDir dir;
    std::unique_ptr<BenchOffice> office;
    FormulaEnvironment env;
    std::unique_ptr<FormulaModule> module;
    QString owner;

    ListsDb() {
        office = std::make_unique<BenchOffice>(dir.path(), QStringLiteral("BENCH"));
        RegisterGeneralFunctions(env.Registry());
        module = std::make_unique<FormulaModule>(env);
        module->Open(*office->data, *office->caches, *office->location);
        module->LocationKnown();
        const std::vector<QString> employees = AddEmployees(*office->db, office->data->Per(), kEmployees);
        FillTimeRecords(*office->db, office->data->Times(), employees, kTimeRecords,
                        DateTime::FromParts(2026, 1, 5, 8, 0), 3);
        owner = employees.front();
        FillInbox(*office, std::vector<QString>(employees.begin(), employees.begin() + kSenders + 1), kMessages,
                  kSenders, true);
        office->caches->ReloadCaches();
    }
    ~ListsDb() { module->Close(); }
};

ListsDb& Db() {
    static ListsDb db;
    return db;
}

void ListTimes(benchmark::State& state, const QStringList& formulas) {
    ListsDb& db = Db();
    TRView view(db.env, QStringLiteral("TTimeScr"), QStringLiteral("List"));
    view.SetTable(RVTable::Of(db.office->data->Times()));
    for (const QString& f : formulas) view.AddColumn(0, f, f, true, 12);
    for (auto _ : state) {
        view.Fill();
        benchmark::DoNotOptimize(view.RowCount());
    }
    if (view.RowCount() != kTimeRecords) state.SkipWithError("the list is not whole");
    for (int c = 1; c < static_cast<int>(view.Active().columns.size()); ++c) {
        if (view.Row(0).Failed(c)) state.SkipWithError("a column did not evaluate");
    }
}

void FormulaColumns(benchmark::State& state) {
    ListTimes(state,
              {QStringLiteral("[Per.Name]"), QStringLiteral("[Hours]*[Pay Rate]"), QStringLiteral("UPPER([Notes])")});
}

void PlainColumns(benchmark::State& state) {
    ListTimes(state, {QStringLiteral("[Emp]"), QStringLiteral("[Pay Rate]"), QStringLiteral("[Notes]")});
}

void MailList(benchmark::State& state) {
    ListsDb& db = Db();
    int rows = 0;
    for (auto _ : state) {
        // As the mail screen shows it: the employees read for the list, then the list filled.
        std::unique_ptr<TRView> view =
            MailListView(db.env, db.office->data->Mail(), std::make_shared<const EmployeeTexts>(*db.office->data),
                         db.owner, RecipientText::Name);
        view->Fill();
        rows = view->RowCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != kMessages) state.SkipWithError("the inbox is not whole");
}

void RawSelect(benchmark::State& state) {
    ListsDb& db = Db();
    RawInboxSelect select(db.dir.path(), db.owner);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = select.Read();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != static_cast<std::size_t>(kMessages)) state.SkipWithError("the raw select missed rows");
}

BENCHMARK(FormulaColumns)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainColumns)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MailList)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) {
    return horvik::bench::RunWithRatios(argc, argv, {{"FormulaColumns", "PlainColumns"}, {"MailList", "RawSelect"}});
}
