#pragma once

namespace horvik::ui {

class DesktopProgram;

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);
// Enroll Fingerprint.
void AddDeviceCommands(DesktopProgram& program);

}  // namespace horvik::ui
