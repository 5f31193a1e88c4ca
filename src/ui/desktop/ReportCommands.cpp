#include "access/CurrentUser.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/reports/PreviewWindow.h"
#include "ui/reports/ReportOutput.h"
#include "ui/windows/MainWindow.h"

namespace horvik::ui {

namespace {

void LoadSavedReport(DesktopProgram& program) {
    Session& session = *program.TheSession();
    const QString folder = session.TheFolders().CurrentExport();
    std::optional<PageFile> pages = ChooseReportFile(program.TheInteraction(), folder);
    if (!pages) return;
    const bool canPrint = program.Station()->User().IsGranted(QStringLiteral("PrintReports"));
    auto* preview = new PreviewWindow(std::move(*pages), program.TheInteraction(), canPrint, folder, program.Window());
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->KeepPlacement(session.Store());
    preview->show();
}

}  // namespace

void AddReportCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("cmLoadReport"), [&program] { LoadSavedReport(program); });
}

}  // namespace horvik::ui
