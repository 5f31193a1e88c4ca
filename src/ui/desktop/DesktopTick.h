#pragma once

#include "shell/StationTick.h"

namespace horvik::ui {

using TickView = TickHooks;

// The clock tick's reach into the running desktop program: the station's tick actions with the windows'
// hooks and the system clock's setter.
class DesktopTickActions final : public StationTickActions {
public:
    using StationTickActions::StationTickActions;
};

}  // namespace horvik::ui
