#pragma once

#include "interchange/payroll/PayrollExport.h"

#include <functional>

namespace horvik {

class Session;

// The payroll exports' context on an open session: its data, copies and location, the desktop folder
// and today by the session's clock. openFile is the door of "View after export ?"; none never opens.
[[nodiscard]] PayrollContext PayrollContextOf(Session& session, Interaction& interaction, Progress& progress,
                                              std::function<bool(const QString& path)> openFile = {});

}  // namespace horvik
