#include "app/ctl/CtlContext.h"

namespace horvik::ctl {

void AddAutoCommands(std::vector<CtlCommand>& commands) {
    (void)commands;
}

}  // namespace horvik::ctl
