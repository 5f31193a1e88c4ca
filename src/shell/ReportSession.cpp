/*
 * Runs a report script from its text to pages or export text, on services gathered from an open
 * session. RunReportScript reads the script, has the caller's dialog answer the request, copies
 * the accepted answers into the view and then runs the report. One request model serves the whole
 * run, so the choices made for the first report carry over to chained ones.
 */
#include "shell/ReportSession.h"

#include "access/CurrentUser.h"
#include "access/Passwords.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/library/ReportLibrary.h"
#include "reports/request/RecordVisibility.h"
#include "reports/run/ReportRun.h"
#include "shell/Session.h"
#include "timeclock/Overtime.h"

namespace horvik {

ReportServices ReportServicesFor(Session& session, const CurrentUser& user, const ReportMetrics& metrics) {
    // The fields set with & and the lambdas refer to the session and metrics, so both must outlive
    // these services. The rights flags are read once, here.
    ReportServices services;
    services.env = &session.Formulas();
    services.db = &session.Db();
    services.data = &session.Data();
    services.copies = &session.Copies();
    services.location = &session.Location();
    services.choices = &session.FormulaData().Choices();
    services.metrics = &metrics;
    // A function, so each call asks the location again, while the location count below is taken
    // once.
    services.configuration = [&session]() -> const Record& { return session.Location().Configuration(); };
    services.hours = session.Data().HoursDisplaySettings();
    services.locationCount = session.Copies().LocMem().RecordCount();
    services.userLink = user.Link();
    services.canSeePay = user.IsGranted(QStringLiteral("ReportShowPayonReports"));
    services.ownTimesOnly = user.IsGranted(QStringLiteral("ShowOwnTimes"));
    services.canPrint = user.IsGranted(QStringLiteral("PrintReports"));
    // One text for all departments: ids 3 and 7 give "3, 7".
    services.userDepartments = user.DepartmentIds().join(QStringLiteral(", "));
    services.employeeVisible = ReportVisibility(user, session.Copies());
    services.overtimeSources = [&session] { return OvertimeSourcesOf(session.Copies()); };
    services.scrambleKey = QString::fromLatin1(kDefaultScrambleKey);
    services.systemReport = [&session](const QString& chained) {
        return ChainedReportScript(session.Copies().ResoMem(), chained);
    };
    return services;
}

RememberedRequest RememberedFrom(const ViewState& v) {
    // Filled by position: the order here must follow the field order of RememberedRequest.
    return {v.startDate, v.endDate, v.rptUser, v.allEmps, v.allLocs, v.cLoc, v.includeLunch, v.includeInactive, v.incPaySum};
}

// The counterpart of RememberedFrom: a field carried by one must be carried by the other, or a
// choice is lost between runs.
void Remember(ViewState& view, const RememberedRequest& kept) {
    view.startDate = kept.startDate;
    view.endDate = kept.endDate;
    view.rptUser = kept.rptUser;
    view.allEmps = kept.allEmps;
    view.allLocs = kept.allLocs;
    view.cLoc = kept.cLoc;
    view.includeLunch = kept.includeLunch;
    view.includeInactive = kept.includeInactive;
    view.incPaySum = kept.incPaySum;
}

ReportResult RunReportScript(Session& session, ReportServices& services, const QString& name, const QString& script,
                             ViewState& view, const AskRequest& ask, const AskChainedRequest& askChained,
                             const RunFinished& finished) {
    ReportResult result;
    RequestModel model(services, RememberedFrom(view));
    TReport report;
    // The variables a script registers live for its run only.
    struct Variables {
        FormulaEnvironment& env;
        // A destructor, so the variables are cleared on each way out: script error, cancel, failed
        // run or exception.
        ~Variables() { env.Registry().ReportVariables().Clear(); }
    } variables{session.Formulas()};
    result.scriptError = ReadScript(report, name, script, services);
    if (!result.scriptError.Ok()) return result;
    model.Prepare(report);
    model.Show();
    const std::optional<OutputMode> mode = ask(model, report);
    if (!mode) {
        result.cancelled = true;
        return result;
    }
    // Kept before the run, so the answers survive a run that fails. A cancelled dialog has already
    // returned and leaves the view as it was, and choices made later for chained reports do not
    // reach it.
    Remember(view, model.Remembered());
    result.mode = *mode;
    report.mode = *mode;
    // A chained report's dialog shows its own panels on the choices made so far.
    services.chainedRequest = [&](const TReport& chained) -> std::optional<RunRequest> {
        model.Prepare(chained);
        model.Show();
        if (askChained) return askChained(model, chained);
        // Only whether there is an answer counts here; the chosen mode is dropped.
        const std::optional<OutputMode> chainedMode = ask(model, chained);
        if (!chainedMode) return std::nullopt;
        return model.Request();
    };
    ReportRun run(report, services, model.Request());
    result.outcome = run.Run();
    services.chainedRequest = nullptr;
    if (result.outcome.code != 0) return result;
    // Reached only by a run with code 0. Both arguments are locals of this call, so the callee
    // must not keep references to them.
    if (finished) finished(run, report);
    if (*mode == OutputMode::Export || *mode == OutputMode::ExportPreview) {
        result.exportText = run.ExportText();
    } else {
        result.pages = run.Pages().Bytes();
    }
    return result;
}

}  // namespace horvik
