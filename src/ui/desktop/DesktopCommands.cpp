#include "ui/desktop/DesktopCommands.h"

#include "ui/desktop/DesktopProgram.h"

namespace horvik::ui {

void AddOfficeCommands(DesktopProgram& program) {
    AddPayrollCommands(program);
    AddQuickBooksCommands(program);
    AddReportCommands(program);
    AddPrintCommands(program);
    AddRecordScreenCommands(program);
    AddDataExchangeCommands(program);
    AddConversionCommands(program);
    AddMailCommands(program);
    AddDeviceCommands(program);
}

}  // namespace horvik::ui
