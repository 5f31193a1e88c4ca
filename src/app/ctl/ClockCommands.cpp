/*
 * Prints the clocked-in list, as CSV or as two summary lines. ClockedIn combines the location's
 * record, the workstation's settings and the run's user into a viewer, and the list fills itself
 * for that viewer. Filling comes before any output, because the summaries and the rows are both
 * read from the filled list.
 */
#include "access/CurrentUser.h"
#include "app/ctl/CtlContext.h"
#include "core/Csv.h"
#include "shell/WorkstationSettings.h"
#include "timeclock/ClockedInList.h"
#include "timeclock/CopySources.h"

namespace horvik::ctl {

namespace {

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

    // The list as the time clock shows it to the run's user: that user's departments and rights, or
    // nobody's (the workstation's department, the logged-out profile).
    const CurrentUser& user = RunUser(ctx);
    ClockedInList list(data, location, CopyClockedInSources(session.Copies()));
    // The lambda keeps a reference to the user, who belongs to the access held by ctx and so lives
    // longer than this viewer.
    const ClockedInViewer viewer{settings.restrictIn, settings.clockinLink, settings.alwaysIn, user.DepartmentLinks(),
                                 [&user](const QString& right) { return user.IsGranted(right); }};
    list.Fill(viewer, session.Db().CheckedCurrentTime(nullptr));

    // Tested before the columns are looked at, so --summary wins when --all is given too.
    if (summary) {
        ctx.out << list.ClockedInSummary() << Qt::endl << list.OnBreakSummary() << Qt::endl;
        return 0;
    }
    // Holds the original column numbers, not positions in the output. If the second of three
    // columns is hidden, it holds 0 and 2, and each row then takes texts 0 and 2 to match the
    // header.
    std::vector<int> shown;
    QStringList header;
    for (int c = 0; c < static_cast<int>(list.Columns().size()); ++c) {
        const ClockedInColumnInfo& column = list.Columns()[static_cast<std::size_t>(c)];
        if (!all && !column.visible) continue;
        shown.push_back(c);
        header << column.caption;
    }
    ctx.out << CsvLine(header);
    // With nobody to list, only the header is printed and the exit code is still 0.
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
                        "prints the clocked-in list as this workstation shows it to the user (--all: hidden columns "
                        "too), "
                        "or its two summary lines",
                        ClockedIn, "horvikctl --data DIR clocked-in --summary", CtlDatabase::Reads});
}

}  // namespace horvik::ctl
