#include "access/ProcessLauncher.h"
#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "maintenance/DemoData.h"
#include "shell/TimeClockStation.h"
#include "shell/WorkstationSettings.h"

namespace horvik::ctl {

namespace {

// Builds the demo data set in the database opened (the sample folder with --demo) and prints the
// records of each table. Only where the desktop program offers "Recreate Demo Data", and after a backup.
int Demo(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("demo takes no arguments")};
    RequireRight(ctx, "cmCreateDemoData");
    Session& session = ctx.Open();
    if (!IsDemoDataAllowed(session.Data())) {
        ctx.err << kNotDemoDatabaseText << Qt::endl
                << "The database in " << (session.IsLocal() ? session.DataFolder() : QStringLiteral("the server"))
                << " holds data: demo runs only in the sample folder or on an empty database." << Qt::endl;
        return 1;
    }
    // Nobody runs a script or hears a sound here: the build's log-in only stamps the administrator.
    NoProcessLauncher noLauncher;
    NoTaskbar taskbar;
    NoSound sound;
    TimeClockStation station(
        session, ReadWorkstationSettings(session.Store(), session.Location().Configuration()),
        {*ctx.interaction, noLauncher, noLauncher, taskbar, sound, ctx.options.programFolder});
    if (station.MakeDemoData(ctx.progress)->BuildDemoData() != DemoBuild::Built) return 1;
    ctx.out << CsvLine({QStringLiteral("Table"), QStringLiteral("Records")});
    for (const auto& table : session.Db().Tables()) {
        ctx.out << CsvLine({table->TableName(), QString::number(table->RecordCount())});
    }
    return 0;
}

}  // namespace

void AddDemoCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"demo", "demo",
                        "in the sample folder or an empty database: backs up, replaces every table's contents with "
                        "the demo data set and prints the records per table (needs cmCreateDemoData; a folder "
                        "without a database gets one)",
                        Demo, "HORVIK_PASSWORD=admin horvikctl --demo --user ADMIN demo", CtlDatabase::Creates});
}

}  // namespace horvik::ctl
