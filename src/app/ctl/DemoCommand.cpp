#include "access/Passwords.h"
#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "maintenance/DemoData.h"

namespace horvik::ctl {

namespace {

// Builds the demo data set in the database opened (the sample folder with --demo) and prints the
// records of each table. The run ends with the build, so the administrator's log-in is only stamped.
int Demo(CtlContext& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError{QStringLiteral("demo takes no arguments")};
    Session& session = ctx.Open();
    DemoHooks hooks;
    hooks.passwords = ReadPasswordSettings(session.Store());
    hooks.applyConfiguration = [&session] { session.ApplyConfiguration(); };
    DemoData demo(session.Data(), session.Location(), session.Copies(), *ctx.interaction, ctx.progress,
                  std::move(hooks));
    if (demo.BuildDemoData() != DemoBuild::Built) return 1;
    ctx.out << CsvLine({QStringLiteral("Table"), QStringLiteral("Records")});
    for (const auto& table : session.Db().Tables()) {
        ctx.out << CsvLine({table->TableName(), QString::number(table->RecordCount())});
    }
    return 0;
}

}  // namespace

void AddDemoCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"demo", "demo",
                        "replaces every table's contents with the demo data set and prints the records per table",
                        Demo});
}

}  // namespace horvik::ctl
