#pragma once

namespace horvik::ui {

class DesktopProgram;
}  // namespace horvik::ui

namespace horvik {
struct AutomaticTaskHooks;
}

namespace horvik::ui {

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);

// Email (F11) and Email Archive.
void AddMailCommands(DesktopProgram& program);
// Once the time clock is built: the new-mail questions of log-in, punches and the clock tick open the
// mail screen.
void ConnectDesktopMail(DesktopProgram& program, AutomaticTaskHooks& hooks);

}  // namespace horvik::ui
