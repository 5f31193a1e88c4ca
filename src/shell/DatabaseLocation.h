#pragma once

#include "core/Settings.h"

#include <QString>
#include <QStringList>

namespace horvik {

class Folders;

enum class AccessMethod { Local = 0, Network = 1 };

// Where the database is: a folder opened by the engine inside the program, or a server by name
// ("announced name@address").
struct DatabaseLocation {
    AccessMethod accessMethod = AccessMethod::Network;
    QString serverName;
    // The database folder for local access; ends with the separator.
    QString dataLocation;
};

inline constexpr const char* kConfigFileName = "horvik.ini";

// The fixed site folder tried for "horvik.ini" between "Configpath" and the base folder: "c:\horvik\"
// on Windows, "/etc/horvik/" elsewhere.
[[nodiscard]] QString SiteConfigFolder();

// The configuration files in the order they are tried, existing or not: the folder named by the
// machine value "Configpath" (when set), the site folder, the base folder.
[[nodiscard]] QStringList ConfigFileCandidates(const Settings& settings, const QString& siteFolder,
                                               const QString& baseFolder);

// Reads "AccessMethod" (default 1) and "ServerName" from the user's settings; the data location is the
// data folder. When network access has no server name, the first existing configuration file supplies
// section "DataLocation" keys "AccessMethod" (default 1) and "Server", and both are written back to the
// user's settings. A failed write-back is not an error: the values read still serve this run.
[[nodiscard]] DatabaseLocation ReadDatabaseLocation(Settings& settings, const Folders& folders,
                                                    const QString& siteFolder = SiteConfigFolder());

// Stores the access method and server name in the user's settings. Throws HorvikError when the
// settings cannot be written.
void WriteDatabaseLocation(Settings& settings, const DatabaseLocation& location);

// A stored access method: 0 is local access, anything else the network default.
[[nodiscard]] AccessMethod AccessMethodFrom(int value);

}  // namespace horvik
