#pragma once

#include "reports/pages/PageRenderer.h"
#include "reports/request/RequestModel.h"
#include "reports/run/ReportRun.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptReader.h"
#include "shell/ViewState.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace horvik {

class CurrentUser;
class Session;

// What a report of this session runs against for the user: the formula language, the tables, the
// request state, the user's pay and visibility rights and the system reports for CHAINTO.
[[nodiscard]] ReportServices ReportServicesFor(Session& session, const CurrentUser& user, const ReportMetrics& metrics);

[[nodiscard]] RememberedRequest RememberedFrom(const ViewState& view);
void Remember(ViewState& view, const RememberedRequest& kept);

// How one run of a report ended.
struct ReportResult {
    // The script did not read: where and why.
    ScriptError scriptError;
    // The request dialog was cancelled ("User Abort", nothing to show).
    bool cancelled = false;
    // The run's own outcome: 0 with output, else its code and message.
    RunOutcome outcome;
    OutputMode mode = OutputMode::Preview;
    QByteArray pages;       // the page stream of a preview or print
    QByteArray exportText;  // the text of an export run
    [[nodiscard]] bool HasOutput() const { return scriptError.Ok() && !cancelled && outcome.code == 0; }
};

// The request dialog's turn: the model is prepared and shown; the answer is the accepted output mode,
// none for Cancel. May throw HorvikError for a request that cannot be answered.
using AskRequest = std::function<std::optional<OutputMode>(RequestModel& model, const TReport& report)>;

// A chained report's request: the model is prepared and shown for it on the choices made so far; the
// answer is the request to run it with, none to end the run.
using AskChainedRequest = std::function<std::optional<RunRequest>(RequestModel& model, const TReport& chained)>;
// Sees a finished run before it ends, for the outputs that need more than its pages (the data grid).
using RunFinished = std::function<void(const ReportRun& run, const TReport& report)>;

// Reads the script, asks the request, keeps the accepted answers in view, and runs the report. A
// chained report asks askChained, or without one the same ask again in the first report's mode.
[[nodiscard]] ReportResult RunReportScript(Session& session, ReportServices& services, const QString& name,
                                           const QString& script, ViewState& view, const AskRequest& ask,
                                           const AskChainedRequest& askChained = {},
                                           const RunFinished& finished = {});

}  // namespace horvik
