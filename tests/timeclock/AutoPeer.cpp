// A workstation of its own for the tests that run several on one database: at a fixed time it claims
// the automatic tasks and runs them once, printing "claimed yes|no AUTOWS", then one line per clock-out
// "clock-out EMPLOYEE-LINK stored|refused". With a start file given it waits until that file exists, so
// that the workstations of a test ask at the same moment.
//
// auto_peer FOLDER WORKSTATION "yyyy-MM-dd HH:mm:ss" [START-FILE]

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "timeclock/AutomaticTasks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include "support/QuietInteraction.h"

namespace {

using namespace horvik;

using test::QuietInteraction;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.size() < 3) {
        out << "usage: auto_peer FOLDER WORKSTATION \"yyyy-MM-dd HH:mm:ss\" [START-FILE]" << Qt::endl;
        return 2;
    }
    try {
        const QDateTime local = QDateTime::fromString(args.at(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        FixedClock clock = FixedClock::AtLocal(local);
        Database db(SqliteEngine::OpenFolder(args.at(0)), clock, nullptr);
        db.SetUseServerTime(false);
        db.Context().workstation = args.at(1);
        DataModule data(db);
        data.OpenAll();
        CurrentLocation location(db, LocationFolders{});
        location.Choose();
        location.Apply();
        ReadyCounter ready;
        QuietInteraction ui(ready);
        PunchContext context(data, location.Configuration(), ui, TablePorts(data));
        AutomaticTasks tasks(context);

        if (args.size() > 3) {
            // Bounded: a test that never creates the file still ends.
            for (int i = 0; i < 3000 && !QFileInfo::exists(args.at(3)); ++i) QThread::msleep(5);
        }
        const AutoClaim claim = tasks.ClaimAutoWorkstation();
        out << "claimed " << (claim.claimed ? "yes " : "no ") << claim.autoWorkstation << Qt::endl;
        for (const AutoEvent& e : tasks.RunAutomaticTasks().events) {
            if (e.kind != AutoEvent::Kind::ClockOut) continue;
            out << "clock-out " << e.employee << (e.result == PunchResult::Stored ? " stored" : " refused") << Qt::endl;
        }
    } catch (const HorvikError& e) {
        out << "error " << e.Text() << Qt::endl;
        return 1;
    }
    return 0;
}
