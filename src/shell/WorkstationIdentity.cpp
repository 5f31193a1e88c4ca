/*
 * Takes each name from the first variable in its list that is not empty, tried in order, and
 * upper-cases it. When no user variable holds anything the user name stays empty, as it has no
 * further fallback.
 */
#include "shell/WorkstationIdentity.h"

#include <initializer_list>

namespace horvik {

namespace {

QString FirstSet(const HostEnvironment& env, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        QString value = env.Variable(QLatin1String(name));
        if (!value.isEmpty()) return value;
    }
    return QString();
}

}  // namespace

WorkstationIdentity WorkstationIdentity::From(const HostEnvironment& env) {
    WorkstationIdentity identity;
    QString computer = FirstSet(env, {"COMPUTERNAME"});
    if (computer.isEmpty()) computer = env.hostName.trimmed();
    identity.workstationName = computer.toUpper();
    identity.userName = FirstSet(env, {"USERNAME", "USER", "LOGNAME"}).toUpper();
    return identity;
}

}  // namespace horvik
