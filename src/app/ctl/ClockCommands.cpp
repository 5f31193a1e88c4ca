#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "shell/WorkstationSettings.h"
#include "store/schema/AdminTables.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/CopySources.h"


namespace horvik::ctl {

namespace {


// Nobody is logged in here: the rights are those of the profile "LOGGEDOUT" (a right it has no field
// for is allowed), and "Show All Departments" of the workstation grants all departments.
RightsQuery NobodysRights(DataModule& data, const WorkstationSettings& settings) {
    std::optional<Record> profile = data.Sp().First(Query().Equals(SP::ID, QStringLiteral("LOGGEDOUT")));
    return [profile = std::move(profile), ignoreDept = settings.ignoreDept](const QString& right) {
        if (ignoreDept && right.compare(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (!profile || !profile->Def().HasField(right)) return true;
        return profile->ByName(right).ToBool();
    };
}

int ClockedIn(CtlContext& ctx) {
    bool all = false;
    bool summary = false;
    for (const QString& a : ctx.args) {
        if (a == QStringLiteral("--all")) {
            all = true;
        } else if (a == QStringLiteral("--summary")) {
            summary = true;
        } else {
            throw UsageError{QStringLiteral("unexpected argument ") + a};
        }
    }
    Session& session = ctx.Open();
    DataModule& data = session.Data();
    const Record& location = session.Location().Configuration();
    const WorkstationSettings settings = ReadWorkstationSettings(ctx.Open().Store(), location);

    ClockedInList list(data, location, CopyClockedInSources(session.Copies()));
    const ClockedInViewer viewer{settings.restrictIn, settings.clockinLink, settings.alwaysIn,
                                 QStringList{settings.defDept}, NobodysRights(data, settings)};
    list.Fill(viewer, session.Db().CheckedCurrentTime(nullptr));

    if (summary) {
        ctx.out << list.ClockedInSummary() << Qt::endl << list.OnBreakSummary() << Qt::endl;
        return 0;
    }
    std::vector<int> shown;
    QStringList header;
    for (int c = 0; c < static_cast<int>(list.Columns().size()); ++c) {
        const ClockedInColumnInfo& column = list.Columns()[static_cast<std::size_t>(c)];
        if (!all && !column.visible) continue;
        shown.push_back(c);
        header << column.caption;
    }
    ctx.out << CsvLine(header);
    for (int line = 0; line < list.LineCount(); ++line) {
        QStringList row;
        for (int c : shown) row << list.Line(line).texts.at(c);
        ctx.out << CsvLine(row);
    }
    return 0;
}

}  // namespace

void AddClockCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"clocked-in", "clocked-in [--all] [--summary]",
                        "prints the clocked-in list as this workstation shows it (--all: hidden columns too), "
                        "or its two summary lines",
                        ClockedIn, "horvikctl --data DIR clocked-in --summary", CtlDatabase::Reads});
}

}  // namespace horvik::ctl
