#pragma once

namespace horvik::ui {

class DesktopProgram;

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);

// The payroll exports: ADP, PayChex, Millennium, Payroll CS, EasyPay and DataTel.
void AddPayrollCommands(DesktopProgram& program);
// Import from Horvik version 4 or earlier.
void AddConversionCommands(DesktopProgram& program);

}  // namespace horvik::ui
