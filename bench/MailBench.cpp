// The mail list of an inbox of 10,000 messages (the mail screen's refresh: the privacy rule, the
// display texts of sender and recipient) against a raw prepared SELECT of the same rows and columns by
// the Recv index, each row's texts made into strings. The ratio should stay near 1: the list adds a
// lookup per row, not a query.

#include "core/Interaction.h"
#include "mail/MailScreen.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"

#include <QTemporaryDir>

#include <memory>

#include "BenchRatios.h"
#include "BenchTimes.h"

namespace horvik::bench {
namespace {

constexpr int kSenders = 50;
constexpr int kMessages = 10'000;

struct Inbox {
    QTemporaryDir dir;
    std::unique_ptr<BenchOffice> office;
    QString owner;

    Inbox() {
        office = std::make_unique<BenchOffice>(dir.path(), QStringLiteral("BENCH"));
        const std::vector<QString> employees = AddEmployees(*office->db, office->data->Per(), kSenders + 1);
        owner = employees.front();
        FillInbox(*office, employees, kMessages, kSenders);
    }
};

Inbox& TheInbox() {
    static Inbox inbox;
    return inbox;
}

void MailList(benchmark::State& state) {
    Inbox& inbox = TheInbox();
    ReadyCounter ready;
    SilentInteraction ui(ready);
    MailScreen screen(*inbox.office->data, ui);
    screen.Open(LoadMailOwner(*inbox.office->data, inbox.owner));
    for (auto _ : state) {
        screen.Refresh();
        benchmark::DoNotOptimize(screen.Rows().size());
    }
    if (screen.Rows().size() != static_cast<std::size_t>(kMessages)) state.SkipWithError("the inbox is not whole");
}

void RawSelect(benchmark::State& state) {
    Inbox& inbox = TheInbox();
    RawInboxSelect select(inbox.dir.path(), inbox.owner);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = select.Read();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != static_cast<std::size_t>(kMessages)) state.SkipWithError("the raw select missed rows");
}

BENCHMARK(MailList)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) { return horvik::bench::RunWithRatios(argc, argv, {{"MailList", "RawSelect"}}); }
