/*
 * Runs reports and shows what comes of them, whether they start from the panel, the editor, a
 * table's screen or a command. These ways meet in RunReportScript, which asks for the request,
 * runs the script, sends the output on and reports errors. The panel is created once and then
 * shown or hidden, with its list rebuilt for the current user; the editor opens as a tab and has
 * the list rebuilt after a save. A saved report skips the script and goes straight to a preview.
 */
#include "access/CurrentUser.h"
#include "core/ReadyCounter.h"
#include "reports/library/ReportEditor.h"
#include "reports/library/ReportLibrary.h"
#include "reports/pages/PageRenderer.h"
#include "shell/ReportSession.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/reports/PreviewWindow.h"
#include "ui/reports/ReportEditorWindow.h"
#include "ui/reports/ReportListPanel.h"
#include "ui/reports/ReportOutput.h"
#include "ui/reports/RequestWindow.h"
#include "ui/windows/MainWindow.h"

#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

namespace horvik::ui {

namespace {

void OpenPreview(DesktopProgram& program, PageFile pages) {
    Session& session = *program.TheSession();
    // The right to print is settled once, when the preview opens, and handed over as a plain flag.
    const bool canPrint = program.Station()->User().IsGranted(QStringLiteral("PrintReports"));
    auto* preview = new PreviewWindow(std::move(pages), program.TheInteraction(), canPrint,
                                      session.TheFolders().CurrentExport(), program.Window());
    // A widget with a parent is normally drawn inside it. The flag makes the preview a window of
    // its own, while the main window still owns it.
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->KeepPlacement(session.Store());
    preview->show();
}

void LoadSavedReport(DesktopProgram& program) {
    std::optional<PageFile> pages = ChooseReportFile(program.TheInteraction(), program.TheSession()->TheFolders().CurrentExport());
    // No pages means there is nothing to show, and the command ends without a word of its own.
    if (pages) OpenPreview(program, std::move(*pages));
}

void RunByEntry(DesktopProgram& program, const ReportEntry& report) {
    (void)RunReportScript(program, report.description, report.script);
}

void RebuildPanel(DesktopProgram& program, ReportListPanel& panel) {
    Session& session = *program.TheSession();
    // The list depends on the library and on the user's rights at this moment. The panel does not
    // follow later changes by itself, so it has to be rebuilt after them.
    panel.SetReports(PanelReports(session.Copies().ResoMem(), session.Data(), program.Station()->User()));
}

ReportListPanel* EnsurePanel(DesktopProgram& program) {
    MainWindow* window = program.Window();
    // An existing panel is returned before the connections below are reached, so each signal is
    // connected once. A second connection would run a report twice for one request.
    if (auto* panel = window->findChild<ReportListPanel*>(QStringLiteral("ReportList"))) return panel;
    auto* panel = new ReportListPanel;
    // From the panel the report runs by its link: its right was checked when the list was made.
    QObject::connect(panel, &ReportListPanel::runRequested, window, [&program](const ReportEntry& report) {
        // This run starts from a widget's signal and not from a registered command, so it is
        // wrapped in Guarded here.
        program.Guarded([&] { RunByEntry(program, report); });
    });
    QObject::connect(panel, &ReportListPanel::closeRequested, window, [window] { window->ShowReportList(false); });
    window->SetReportList(panel);
    return panel;
}

void ToggleReportPanel(DesktopProgram& program) {
    MainWindow* window = program.Window();
    if (window->IsReportListShown()) {
        window->ShowReportList(false);
        return;
    }
    // The list is rebuilt on each opening, before the panel is shown, so a panel hidden since an
    // earlier log-in does not come back with the old user's reports.
    RebuildPanel(program, *EnsurePanel(program));
    window->ShowReportList(true);
}

// The editor as a tab beside the time clock: the user-defined reports, or the system reports to read.
void OpenEditor(DesktopProgram& program, TResoForm::Library library) {
    Session& session = *program.TheSession();
    auto model = std::make_unique<TResoForm>(session.Data(), session.Copies().ResoMem(), session.Formulas().Registry(),
                                             program.Station()->User(), library);
    auto* editor = new ReportEditorWindow(std::move(model), program.TheInteraction());
    editor->runReport = [&program](const QString& name, const QString& script) {
        return RunReportScript(program, name, script);
    };
    // After a save the panel's list may be out of date. The call does nothing when no panel has
    // been created yet.
    editor->saved = [&program] { RebuildReportPanel(program); };
    MainWindow* window = program.Window();
    QObject::connect(editor, &ReportEditorWindow::closeRequested, window, [window, editor] { window->CloseScreenTab(editor); });
    window->AddScreenTab(editor, library == TResoForm::Library::System ? QStringLiteral("System Reports")
                                                                       : QStringLiteral("Reports"));
}

void MyTime(DesktopProgram& program) {
    Session& session = *program.TheSession();
    const std::optional<ReportEntry> report =
        MyTimeReport(session.Copies().ResoMem(), session.Data(), program.Station()->User());
    // A report not found or not allowed does nothing.
    if (report) RunByEntry(program, *report);
}

}  // namespace

// The call inside is to another overload, the one that takes a session and services, and not a
// recursion. Errors are shown here, so callers may ignore the result.
ReportResult RunReportScript(DesktopProgram& program, const QString& name, const QString& script) {
    Session& session = *program.TheSession();
    // The guard holds the ready counter until the function returns, on whichever path, so it also
    // covers the request window and the output.
    ReadyGuard ready(program.Ready());
    DeviceMetrics metrics;
    // The metrics are handed to the services and must live as long as they do, so they are
    // declared first and destroyed last.
    ReportServices services = ReportServicesFor(session, program.Station()->User(), metrics);
    services.progress = &program.TheProgress();
    services.fingerprintReader = program.Workstation().useFP > 0;
    ViewState& view = program.Window()->ViewKeeper().State();
    QtInteraction& interaction = program.TheInteraction();
    const OutputDoors doors{interaction, program.TheProgress(), session.TheFolders().CurrentExport(), program.Window(),
                            &session.Store()};
    // The run calls back twice. The first callback shows the request window and returns the output
    // mode, or nothing when the user declines, which stops the run. The second passes a finished
    // run to the preview, printer or file doors. Both capture locals by reference, which works
    // because they are used only during this call.
    const ReportResult result = RunReportScript(
        session, services, name, script, view,
        [&](RequestModel& model, const TReport& report) -> std::optional<OutputMode> {
            if (!AskRunRequest(model, report, services, interaction, ReportPrinter().printerName(), program.Window())) {
                return std::nullopt;
            }
            return model.Mode();
        },
        {}, [&](const ReportRun& run, const TReport& report) { ShowRunOutput(run, report, services, doors); });
    // A script error goes first, since the outcome then says nothing useful. A cancelled run stays
    // silent. Otherwise the code decides: 0 shows nothing, while 3, say, shows the outcome's
    // message.
    if (!result.scriptError.Ok()) {
        interaction.ShowError(result.scriptError.Shown());
    } else if (!result.cancelled && result.outcome.code != 0) {
        interaction.ShowError(result.outcome.message);
    }
    return result;
}

void RunReportOfTable(DesktopProgram& program, const QString& tableName) {
    Session& session = *program.TheSession();
    const std::optional<ReportEntry> report =
        TableReport(session.Copies().ResoMem(), session.Data(), program.Station()->User(), tableName);
    // Without a report for this table, or for this user, the request is dropped silently.
    if (report) RunByEntry(program, *report);
}

void RebuildReportPanel(DesktopProgram& program) {
    // This only looks for the panel and does not create one. Before the first opening there is
    // nothing to refresh, since opening builds the list anyway.
    if (auto* panel = program.Window()->findChild<ReportListPanel*>(QStringLiteral("ReportList"))) {
        RebuildPanel(program, *panel);
    }
}

void AddReportCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("cmLoadReport"), [&program] { LoadSavedReport(program); });
    program.AddCommand(QStringLiteral("cmReports"), [&program] { ToggleReportPanel(program); });
    program.AddCommand(QStringLiteral("MyTime"), [&program] { MyTime(program); });
    program.AddCommand(QStringLiteral("feUser"),
                       [&program] { OpenEditor(program, TResoForm::Library::UserDefined); });
    program.AddCommand(QStringLiteral("fvRESO"), [&program] { OpenEditor(program, TResoForm::Library::System); });
}

}  // namespace horvik::ui
