#include "ui/desktop/DesktopCommands.h"

#include "ui/desktop/DesktopProgram.h"

namespace horvik::ui {

void AddOfficeCommands(DesktopProgram& program) {
    AddDeviceCommands(program);
}

}  // namespace horvik::ui
