/*
 * Gathers the registration of the office commands in one call and gives the export dialogs access
 * to their shared period, which lives in the main window's view state.
 */
#include "ui/desktop/DesktopCommands.h"

#include "shell/ViewState.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/windows/MainWindow.h"

namespace horvik::ui {

// Start calls this before the database is open, so work that needs data has to wait until a
// command runs.
void AddOfficeCommands(DesktopProgram& program) {
    AddPayrollCommands(program);
    AddQuickBooksCommands(program);
    AddReportCommands(program);
    AddPrintCommands(program);
    AddRecordScreenCommands(program);
    AddDataExchangeCommands(program);
    AddConversionCommands(program);
    AddChangeExchangeCommands(program);
    AddMailCommands(program);
    AddDeviceCommands(program);
}

std::pair<QDate, QDate> ExportPeriod(const DesktopProgram& program) {
    const ViewState& state = program.Window()->ViewKeeper().State();
    return {state.startDate, state.endDate};
}

// Changes the view state in memory.
void KeepExportPeriod(DesktopProgram& program, QDate start, QDate end) {
    ViewState& state = program.Window()->ViewKeeper().State();
    state.startDate = start;
    state.endDate = end;
}

}  // namespace horvik::ui
