/*
 * Collects environment variables, host name and platform folders into one value that Folders
 * builds its paths from.
 */
#include "shell/HostEnvironment.h"

#include <QStandardPaths>
#include <QSysInfo>

namespace horvik {

HostEnvironment HostEnvironment::FromSystem() {
    HostEnvironment env;
    env.variables = QProcessEnvironment::systemEnvironment();
    env.hostName = QSysInfo::machineHostName();
    env.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#ifdef Q_OS_WIN
    env.commonDataFolder =
        env.variables.value(QStringLiteral("ProgramData"), env.variables.value(QStringLiteral("ALLUSERSPROFILE")));
#endif
    env.desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return env;
}

// Trimming makes a variable of blanks look unset, so BaseFolderOf ignores a blank HORVIK_HOME.
QString HostEnvironment::Variable(const QString& name) const { return variables.value(name).trimmed(); }

}  // namespace horvik
