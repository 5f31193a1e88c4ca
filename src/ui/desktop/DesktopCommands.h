#pragma once

namespace horvik::ui {

class DesktopProgram;

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);

// Export, deletion and import of table data, and the US Telepunch exchange.
void AddDataExchangeCommands(DesktopProgram& program);

}  // namespace horvik::ui
