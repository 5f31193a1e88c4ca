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

#include <sqlite3.h>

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
        Tdb& mail = office->data->Mail();
        Transaction tx(*office->db);
        for (int i = 0; i < kMessages; ++i) {
            Record r = mail.NewImage();
            r.Set(Mail::To, Value(owner));
            r.Set(Mail::From, Value(employees[static_cast<std::size_t>(1 + i % kSenders)]));
            r.Set(Mail::Subject, Value(QStringLiteral("Message %1").arg(i)));
            r.Set(Mail::Priority, Value(static_cast<std::int64_t>(i % 3)));
            r.Set(Mail::Private, Value(i % 2 == 0));
            r.Set(Mail::Msg, Value(QStringLiteral("Please look at the hours of week %1 before Friday.").arg(i % 52)));
            mail.InsertImage(r, {}, false);
        }
        tx.Commit();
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
    sqlite3* db = nullptr;
    const QByteArray path = SqliteEngine::DatabaseFile(inbox.dir.path()).toUtf8();
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"Link\", \"Read\", \"Priority\", \"Add Date\", \"From\", \"To\", \"Subject\", "
                       "\"Private\", \"Anonymous\", \"Msg\" FROM \"Mail\" WHERE \"Read\" = 0 AND \"To\" = ?1 "
                       "ORDER BY \"Read\", \"To\", \"Add Date\"",
                       -1, &select, nullptr);
    const QByteArray owner = inbox.owner.toUtf8();
    auto text = [select](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                                 sqlite3_column_bytes(select, column));
    };
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<QStringList> read;
        sqlite3_bind_text(select, 1, owner.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW) {
            read.push_back({text(0), QString::number(sqlite3_column_int(select, 1)),
                            QString::number(sqlite3_column_int(select, 2)),
                            QString::number(sqlite3_column_double(select, 3)), text(4), text(5), text(6),
                            QString::number(sqlite3_column_int(select, 7)),
                            QString::number(sqlite3_column_int(select, 8)), text(9)});
        }
        sqlite3_reset(select);
        rows = read.size();
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (rows != static_cast<std::size_t>(kMessages)) state.SkipWithError("the raw select missed rows");
}

BENCHMARK(MailList)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace horvik::bench

int main(int argc, char** argv) { return horvik::bench::RunWithRatios(argc, argv, {{"MailList", "RawSelect"}}); }
