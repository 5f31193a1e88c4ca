#pragma once

namespace horvik::ui {

class DesktopProgram;

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);

// The record screens (employees, jobs, phases, security profiles, departments, locations, settings), the
// system log and the cycling of their tabs.
void AddRecordScreenCommands(DesktopProgram& program);

}  // namespace horvik::ui
