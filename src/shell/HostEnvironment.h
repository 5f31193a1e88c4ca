#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace horvik {

// What start-up reads from the computer around it: environment variables, the host name and the
// platform's folders. The program takes it from the system once; tests build their own.
struct HostEnvironment {
    QProcessEnvironment variables;
    QString hostName;
    // The per-user data location, and on Windows the common application-data folder.
    QString userDataFolder;
    QString commonDataFolder;
    QString desktopFolder;

    [[nodiscard]] static HostEnvironment FromSystem();
    // A value trimmed of blanks; empty when the variable is unset.
    [[nodiscard]] QString Variable(const QString& name) const;
};

}  // namespace horvik
