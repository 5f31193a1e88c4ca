// Writes one large transaction through the framework and never commits it: the test kills this process
// in the middle. Arguments: "sqlite" FOLDER, or "postgres" LIBPQ-PARAMETERS DATABASE.
#include "core/Clock.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    using namespace horvik;
    std::unique_ptr<Engine> engine;
    if (args.value(0) == QStringLiteral("postgres")) {
        PgSettings settings;
        settings.baseParameters = args.value(1);
        settings.database = args.value(2);
        engine = PgEngine::Open(settings);
    } else {
        engine = SqliteEngine::OpenFolder(args.value(1));
    }
    SystemClock clock;
    Database db(std::move(engine), clock, nullptr);
    db.Context().location = 1;
    db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("Log"), schema::DefineLog));
    Tdb& notes = db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("Notes"), [](TableDef& def) {
        def.DefineLinkKey();
        def.DefineText(QStringLiteral("Text"), 40);
    }));
    // DefineId is handed the database itself, so ID is registered after the tables it serves and
    // before the loop that opens them all.
    db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("ID"), [&db](TableDef& def) { schema::DefineId(db, def); }));
    for (const auto& t : db.Tables()) t->OpenChecked();
    schema::RebuildIdCounters(db, false);

    // The loop below has no exit, so this transaction is neither committed nor rolled back by the
    // program; it stays open until the process is killed.
    Transaction tx(db);
    for (int i = 0;; ++i) {
        Record r = notes.NewImage();
        r.Set(1, QStringLiteral("uncommitted %1").arg(i));
        notes.InsertImage(r);
        // By now 20001 rows are written, so a kill after this word falls inside a large
        // transaction. The flush is needed because output to a pipe is buffered and the waiting
        // test would not see it.
        if (i == 20000) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        // The pause slows the writes down while the kill is on its way, so the transaction stays
        // busy without growing at full speed.
        if (i > 20000) QThread::usleep(100);
    }
}
