/*
 * Runs report scripts without a dialog and turns their pages into text, PDF, a report file or
 * export text. ParseReport reads the options, FindScript gets the script from a file or the
 * library, and RunScript runs it with ApplyChoices filling the request model in the user's place.
 * The model's Accept then judges the answers as a whole, so choices must be applied before it is
 * called. Saved report files take a shorter path from PageFile straight to Rendered and Save. Bad
 * options are thrown as UsageError, while refusals and failed runs print a message, if there is
 * one, and return 1.
 */
#include "access/CurrentUser.h"
#include "app/ctl/CtlContext.h"
#include "app/ctl/CtlOptions.h"
#include "core/HorvikError.h"
#include "reports/library/ReportLibrary.h"
#include "reports/pages/PageRenderer.h"
#include "reports/pages/PageStream.h"
#include "reports/request/RequestModel.h"
#include "shell/ReportSession.h"
#include "shell/ViewState.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>
#include <vector>

namespace horvik::ctl {

namespace {

constexpr const char* kReportUsage =
    "report SCRIPT_FILE_OR_NAME [--choice NAME=VALUE]... [--from YYYY-MM-DD --to YYYY-MM-DD] "
    "[--format text|pdf|rpt|export] --out FILE";
constexpr const char* kReportFileUsage = "report-file FILE.rpt --format text|pdf --out FILE";

// The parsed command line of both commands. For report, script is a file or a library name; for
// report-file it is the report file's path. The choices keep their order and their repeats, and an
// unset date leaves the model's own date alone.
struct ReportOptions {
    QString script;
    std::vector<std::pair<QString, QString>> choices;
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString format = QStringLiteral("text");
    QString out;
};

// The file flag selects report-file's shorter lists of options and formats, and toOutput allows
// --out to be missing.
ReportOptions ParseReport(const QStringList& args, bool file, bool toOutput = false) {
    // The script must come first. An option in its place is refused here, because the reading
    // below starts at the second argument.
    if (args.isEmpty() || args.front().startsWith(QStringLiteral("--"))) {
        throw UsageError{file ? QStringLiteral("report-file needs a report file") : QStringLiteral("report needs a script")};
    }
    ReportOptions o;
    o.script = args.front();
    const QStringList valued = file ? QStringList{QStringLiteral("format"), QStringLiteral("out")}
                                    : QStringList{QStringLiteral("choice"), QStringLiteral("from"), QStringLiteral("to"),
                                                  QStringLiteral("format"), QStringLiteral("out")};
    ReadOptions(args, 1, valued, {}, QStringLiteral("unexpected argument "),
                [&o](const QString& name, const QString& option, const QString& value) {
                    if (name == QStringLiteral("choice")) {
                        const qsizetype eq = value.indexOf(QLatin1Char('='));
                        // A choice without an equals sign gets an empty value, which SwitchValue
                        // takes as yes: "include-lunch" is stored with an empty text and switches
                        // lunch on. Only the first sign splits, so a value may contain others.
                        o.choices.emplace_back(eq < 0 ? value : value.left(eq), eq < 0 ? QString() : value.mid(eq + 1));
                    } else if (name == QStringLiteral("from")) {
                        o.from = DateOption(value, option);
                    } else if (name == QStringLiteral("to")) {
                        o.to = DateOption(value, option);
                    } else if (name == QStringLiteral("format")) {
                        o.format = value;
                    } else if (name == QStringLiteral("out")) {
                        o.out = value;
                    }
                });
    const QStringList formats = file ? QStringList{QStringLiteral("text"), QStringLiteral("pdf")}
                                     : QStringList{QStringLiteral("text"), QStringLiteral("pdf"), QStringLiteral("rpt"),
                                                   QStringLiteral("export")};
    // The same word can be right for one command and wrong for the other: rpt and export pass for
    // report but are refused for report-file.
    if (!formats.contains(o.format)) throw UsageError{QStringLiteral("unknown format ") + o.format};
    if (o.out.isEmpty() && !toOutput) throw UsageError{QStringLiteral("--out is needed")};
    return o;
}

// The script of a file, else of the report library's record whose Description is the name.
std::pair<QString, QString> FindScript(Session& session, const CurrentUser& runUser, const QString& nameOrFile) {
    const QFileInfo info(nameOrFile);
    // An existing file wins over a library report of the same name. Its title is the file name
    // without the last suffix, so hours.v2.txt runs as hours.v2.
    if (info.isFile()) {
        QFile f(nameOrFile);
        if (!f.open(QIODevice::ReadOnly)) throw HorvikError(f.errorString() + QStringLiteral(": ") + nameOrFile);
        return {info.completeBaseName(), QString::fromUtf8(f.readAll())};
    }
    std::optional<std::pair<QString, QString>> found;
    // Reports in the User table come before the system reports, so one with the same description
    // hides the system one. If the table is not found, the search goes straight on to the system
    // reports.
    if (Tdb* user = session.Db().FindTable(QStringLiteral("User"))) {
        user->Scan(Query(), [&](const Record& r) {
            if (r.Text(User::Description).compare(nameOrFile, Qt::CaseInsensitive) != 0) return true;
            found = std::make_pair(r.Text(User::Description), r.Text(User::Data));
            return false;
        });
    }
    if (!found) {
        for (const ReportEntry& e : SystemReports(session.Copies().ResoMem())) {
            if (e.description.compare(nameOrFile, Qt::CaseInsensitive) != 0) continue;
            // A system report runs only with its own right, as in the report panel.
            if (MayRun(e, runUser)) found = std::make_pair(e.description, e.script);
            // The search stops at the first matching description, whether or not the user may run
            // it. A report the user has no right to thus ends in the same "Report not found" as an
            // unknown name.
            break;
        }
    }
    if (!found) throw HorvikError(QStringLiteral("Report not found"));
    return *found;
}

void Save(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure at any
    // of the three steps leaves an existing file as it was. A short write counts as a failure too.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw HorvikError(file.errorString() + QStringLiteral(": ") + path);
    }
}

// The pages in the asked form: their text, PDF or the stream itself.
QByteArray Rendered(const PageFile& pages, const QString& format) {
    if (format == QStringLiteral("text")) return PagesText(pages).toUtf8();
    if (format == QStringLiteral("pdf")) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!WritePdf(pages, buffer)) throw HorvikError(QStringLiteral("The PDF could not be written."));
        return buffer.data();
    }
    // Reached for rpt, since ParseReport has refused unknown formats and an export run is saved
    // before it gets here.
    return pages.Bytes();
}

// An empty value means yes, so that a switch can be named alone. The words are compared exactly,
// and "Yes" is refused.
bool SwitchValue(const QString& name, const QString& value) {
    if (value.isEmpty() || value == QStringLiteral("yes")) return true;
    if (value == QStringLiteral("no")) return false;
    throw UsageError{QStringLiteral("--choice ") + name + QStringLiteral(" expects yes or no: ") + value};
}

// A record of an in-memory copy by its ID typed in any case.
const Record* ById(const MemTable& copy, int idField, const QString& id, int typeField = -1, int type = 0) {
    // Returns a pointer to the copy's own record, or null when none matches. The callers read its
    // link at once and do not keep the pointer. A negative typeField turns the type test off.
    const Record* hit = nullptr;
    copy.ForEach(QString(), [&](const Record& r) {
        if (typeField >= 0 && r.Int(typeField) != type) return true;
        if (r.Text(idField).compare(id, Qt::CaseInsensitive) != 0) return true;
        hit = &r;
        return false;
    });
    return hit;
}

void ApplyChoices(const ReportOptions& o, RequestModel& model, Session& session) {
    const RequestModel::Panels& p = model.Visible();
    // Refuses an option whose panel the report does not show, so that a choice without effect is
    // reported instead of being passed over.
    auto need = [](bool shown, const QString& what) {
        if (!shown) throw UsageError{what + QStringLiteral(": this report does not ask for it")};
    };
    // One date may be given alone, and the other then keeps the model's value. If both are given
    // to a report without dates, the error names --from.
    if (o.from || o.to) {
        need(p.dates, o.from ? QStringLiteral("--from") : QStringLiteral("--to"));
        if (o.from) model.startDate = *o.from;
        if (o.to) model.endDate = *o.to;
    }
    Caches& copies = session.Copies();
    for (const auto& [name, value] : o.choices) {
        const QString what = QStringLiteral("--choice ") + name;
        if (name == QStringLiteral("employee")) {
            need(p.employee, what);
            const Record* e = ById(copies.PerMem(), Per::ID, value);
            // An ID that is not found is handed on as typed, while an unknown department or job is
            // refused here.
            model.employee = e != nullptr ? e->Text(Per::Link) : value;
            // Naming one employee switches the all-employees flag off. Choices are applied in
            // order, so a later all-employees=yes switches it on again; location and all-locations
            // work the same way.
            model.allEmployees = false;
        } else if (name == QStringLiteral("all-employees")) {
            need(p.employee && p.allEmployees, what);
            model.allEmployees = SwitchValue(name, value);
        } else if (name == QStringLiteral("department")) {
            need(p.department, what);
            const Record* d = ById(copies.DeptMem(), Dept::ID, value);
            if (d == nullptr) throw UsageError{QStringLiteral("unknown department ") + value};
            model.department = d->Text(Dept::Link);
        } else if (name == QStringLiteral("location")) {
            need(p.location, what);
            bool ok = false;
            model.location = value.toInt(&ok);
            if (!ok) throw UsageError{what + QStringLiteral(" expects a location number: ") + value};
            model.allLocations = false;
        } else if (name == QStringLiteral("all-locations")) {
            need(p.location, what);
            model.allLocations = SwitchValue(name, value);
        } else if (name == QStringLiteral("job")) {
            need(p.job, what);
            // The account table is searched with a type filter: a record counts as a job here only
            // when its AcctType is 0, even if another type has the same ID.
            const Record* j = ById(copies.AcctMem(), Acct::ID, value, Acct::AcctType, 0);
            if (j == nullptr) throw UsageError{QStringLiteral("unknown job ") + value};
            model.job = j->Text(Acct::Link);
        } else if (name == QStringLiteral("include-lunch")) {
            need(p.includeLunch, what);
            model.includeLunch = SwitchValue(name, value);
        } else if (name == QStringLiteral("include-inactive")) {
            need(p.inactive, what);
            model.includeInactive = SwitchValue(name, value);
        } else if (name == QStringLiteral("late-grace")) {
            need(p.late, what);
            bool ok = false;
            model.lateGrace = value.toInt(&ok);
            // Zero minutes is accepted; a negative number is refused with the same message as text
            // that is no number.
            if (!ok || model.lateGrace < 0) throw UsageError{what + QStringLiteral(" expects whole minutes: ") + value};
        } else if (name == QStringLiteral("sales")) {
            need(p.sales, what);
            bool ok = false;
            model.sales = value.toDouble(&ok);
            if (!ok) throw UsageError{what + QStringLiteral(" expects an amount: ") + value};
        } else if (name == QStringLiteral("pay-summary")) {
            need(p.pay, what);
            model.paySummary = SwitchValue(name, value);
        } else if (name == QStringLiteral("pay-summary-band")) {
            need(p.pay, what);
            // The band is compared and stored in upper case, so it may be typed in either case.
            if (!model.PayBands().contains(value.toUpper())) throw UsageError{QStringLiteral("unknown band ") + value};
            model.payBand = value.toUpper();
        } else {
            throw UsageError{QStringLiteral("unknown choice ") + name};
        }
    }
    // The password is never an option: it comes from the environment, as for --user.
    if (p.password) model.password = qEnvironmentVariable("HORVIK_PASSWORD");
}

// Runs the script with the request answered by the options; without --out its pages go to standard
// output as text.
int RunScript(CtlContext& ctx, const ReportOptions& o, const QString& name, const QString& script) {
    Session& session = ctx.Open();
    const CurrentUser& user = RunUser(ctx);
    DeviceMetrics metrics;
    ReportServices services = ReportServicesFor(session, user, metrics);

    const QDate today = session.TheClock().NowLocal().Date();
    ViewState view = ReadViewState(session.Store(), today);
    const bool exportRun = o.format == QStringLiteral("export");
    // Set inside the callback and read after the run. The callback can only return "no mode" to
    // stop the run, so the reason has to travel by this variable.
    std::optional<QString> refused;
    const ReportResult result = RunReportScript(
        session, services, name, script, view, [&](RequestModel& model, const TReport& report) -> std::optional<OutputMode> {
            // The format and the script must agree on exporting. A pdf run of an EXPORTASCII
            // report is refused, and so is an export run of a report with pages, both before any
            // choice is applied.
            if (exportRun != report.exportAscii) {
                throw UsageError{exportRun ? QStringLiteral("--format export needs a report with EXPORTASCII")
                                           : QStringLiteral("an EXPORTASCII report runs with --format export only")};
            }
            // Accept checks the model as it then stands, so the choices have to be in it first.
            ApplyChoices(o, model, session);
            const OutputMode mode = exportRun ? OutputMode::Export : OutputMode::Preview;
            refused = model.Accept(mode);
            if (refused) return std::nullopt;
            return mode;
        },
        // A chained report's dialog takes the choices made so far; a refused check ends the run.
        [&](RequestModel& model, const TReport&) -> std::optional<RunRequest> {
            // The options are not applied again for a chained report; only the password is filled
            // in anew. A refusal is printed here directly, so the variable refused stays empty and
            // the exit code comes from the run's outcome.
            if (model.Visible().password) model.password = qEnvironmentVariable("HORVIK_PASSWORD");
            if (const std::optional<QString> refusal = model.Accept(exportRun ? OutputMode::Export : OutputMode::Preview)) {
                ctx.err << *refusal << Qt::endl;
                return std::nullopt;
            }
            return model.Request();
        });
    // The order of these checks decides which message is shown: a script error first, then a
    // refused request, then the outcome of the run.
    if (!result.scriptError.Ok()) {
        ctx.err << result.scriptError.Shown() << Qt::endl;
        return 1;
    }
    if (refused) {
        ctx.err << *refused << Qt::endl;
        return 1;
    }
    // The view state is kept once the request was accepted, even if the outcome below is a
    // failure, so the next run starts from these answers. A read-only session is not written to.
    if (!session.IsReadOnly()) WriteViewState(session.Store(), view);
    if (result.outcome.code != 0) {
        if (!result.outcome.message.isEmpty()) ctx.err << result.outcome.message << Qt::endl;
        return 1;
    }
    // An export run ends here with its text saved as it came; it has no pages to render.
    if (exportRun) {
        Save(o.out, result.exportText);
        return 0;
    }
    const PageFile pages = PageFile::Read(result.pages, name);
    // ParseReport insists on --out for the report command, so an empty path comes from
    // TestReportScript, which clears it.
    if (o.out.isEmpty()) {
        ctx.out << PagesText(pages);
        return 0;
    }
    Save(o.out, Rendered(pages, o.format));
    return 0;
}

int Report(CtlContext& ctx) {
    const ReportOptions o = ParseReport(ctx.args, false);
    Session& session = ctx.Open();
    // The right is checked before the script is looked up, so a user without it does not learn
    // whether a report exists.
    RequireRight(ctx, "cmReports");
    const auto [name, script] = FindScript(session, RunUser(ctx), o.script);
    return RunScript(ctx, o, name, script);
}

// Works from the file alone: this function opens no session and asks for no right. The pages are
// read with the same PageFile reader that RunScript uses for a fresh run.
int ReportFile(CtlContext& ctx) {
    const ReportOptions o = ParseReport(ctx.args, true);
    QFile file(o.script);
    if (!file.open(QIODevice::ReadOnly)) throw HorvikError(file.errorString() + QStringLiteral(": ") + o.script);
    const PageFile pages = PageFile::Read(file.readAll(), QFileInfo(o.script).fileName());
    Save(o.out, Rendered(pages, o.format));
    return 0;
}

}  // namespace

// Takes the same arguments as the report command but runs the script it is handed. The first
// argument must still be present for ParseReport, though its text is not used to find a script.
int TestReportScript(CtlContext& ctx, const QStringList& args, const QString& name, const QString& script) {
    ReportOptions o = ParseReport(args, false, true);
    // These two override what was typed: "--format pdf --out x.pdf" still prints text to the run's
    // output. As the format is never export here, an EXPORTASCII report is refused by RunScript.
    o.format = QStringLiteral("text");
    o.out.clear();
    return RunScript(ctx, o, name, script);
}

// Both commands ask for CtlDatabase::Reads.
void AddReportCommands(std::vector<CtlCommand>& commands) {
    commands.push_back({"report", kReportUsage,
                        "runs a report script (a file, else the report library's report of that description) with "
                        "the request dialog answered by the options and the rest as last time, and writes its pages "
                        "as text, PDF or a report file, or its export text (needs cmReports; the password panel "
                        "reads HORVIK_PASSWORD)",
                        Report,
                        "horvikctl --data DIR --user ADMIN report hours.txt --from 2026-12-07 --to 2026-12-13 --out "
                        "hours.txt.out",
                        CtlDatabase::Reads});
    commands.push_back({"report-file", kReportFileUsage,
                        "writes the pages of a saved report file as text or PDF; a file that is not a report file "
                        "is refused",
                        ReportFile, "horvikctl report-file hours.rpt --format pdf --out hours.pdf",
                        CtlDatabase::Reads});
}

}  // namespace horvik::ctl
