#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/reports/ReportOutput.h"
#include "ui/windows/MainWindow.h"

namespace horvik::ui {

void AddPrintCommands(DesktopProgram& program) {
    // The printer reports print on, chosen for the rest of the program's run.
    program.AddCommand(QStringLiteral("cmPrinterSetup"),
                       [&program] { (void)SetUpPrinter(ReportPrinter(), program.Window()); });
}

}  // namespace horvik::ui
