// A workstation that punches in a tight loop, for the tests that run several of them on one database:
// each round it looks up an employee's clocked-in row as its list would show it, then clocks him in or
// out, and prints one line per punch: "in|out LINK stored|refused|cancelled" or "error TEXT".
//
// punch_peer sqlite FOLDER ROUNDS SEED LINK...
// punch_peer postgres PARAMETERS DATABASE ROUNDS SEED LINK...

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchDialog.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "support/QuietInteraction.h"

namespace {

using namespace horvik;

using test::QuietInteraction;

const char* ResultText(PunchResult r) {
    switch (r) {
        case PunchResult::Stored:
            return "stored";
        case PunchResult::Refused:
            return "refused";
        case PunchResult::Cancelled:
            break;
    }
    return "cancelled";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.size() < 5) {
        out << "usage: punch_peer sqlite FOLDER ROUNDS SEED LINK... | postgres PARAMETERS DATABASE ROUNDS SEED LINK..."
            << Qt::endl;
        return 2;
    }
    try {
        std::unique_ptr<Engine> engine;
        const QString kind = args.takeFirst();
        if (kind == QStringLiteral("sqlite")) {
            engine = SqliteEngine::OpenFolder(args.takeFirst());
        } else {
            PgSettings settings;
            settings.baseParameters = args.takeFirst();
            settings.database = args.takeFirst();
            engine = PgEngine::Open(settings);
        }
        const int rounds = args.takeFirst().toInt();
        const int seed = args.takeFirst().toInt();
        const QStringList employees = args;

        FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
        Database db(std::move(engine), clock, nullptr);
        db.SetUseServerTime(false);
        db.Context().workstation = QStringLiteral("PEER") + QString::number(seed);
        DataModule data(db);
        data.OpenAll();
        CurrentLocation location(db, LocationFolders{});
        location.Choose();
        location.Apply();
        ReadyCounter ready;
        QuietInteraction ui(ready);
        PunchContext context(data, location.Configuration(), ui, TablePorts(data));

        for (int i = 0; i < rounds; ++i) {
            clock.Set(QDateTime(QDate(2026, 12, 16), QTime(8, 0)).addSecs(60 * i).toUTC());
            const QString employee = employees.at((i + seed) % employees.size());
            try {
                const bool clockIn = !context.StoredRow(employee);
                const PunchOutcome outcome =
                    clockIn ? ClockIn(context, employee) : RunPunchDialog(context, employee, PunchAction::ClockOut);
                out << (clockIn ? "in " : "out ") << employee << ' ' << ResultText(outcome.result) << Qt::endl;
            } catch (const HorvikError& e) {
                out << "error " << e.Text() << Qt::endl;
            }
        }
    } catch (const HorvikError& e) {
        out << "error " << e.Text() << Qt::endl;
        return 1;
    }
    return 0;
}
