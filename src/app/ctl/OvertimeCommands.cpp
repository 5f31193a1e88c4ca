#include "app/ctl/CtlContext.h"

namespace horvik::ctl {

void AddOvertimeCommands(std::vector<CtlCommand>& commands) {
    (void)commands;
}

}  // namespace horvik::ctl
