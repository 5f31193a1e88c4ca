#pragma once

#include "shell/HostEnvironment.h"

#include <QString>

namespace horvik {

// Who and where: the workstation name stamps the audit fields and names the automatic-task
// workstation; both names are trimmed and upper-cased.
struct WorkstationIdentity {
    QString workstationName;
    QString userName;

    // "COMPUTERNAME", else the host name; "USERNAME", else the login name ("USER", then "LOGNAME").
    [[nodiscard]] static WorkstationIdentity From(const HostEnvironment& env);
};

}  // namespace horvik
