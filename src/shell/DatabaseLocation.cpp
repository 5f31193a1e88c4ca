/*
 * Decides whether the program opens a local database folder or a network server, and remembers
 * that choice in the user's settings. The user's stored values win; only network access with an
 * empty server name sends ReadDatabaseLocation to the ini candidates, which it tries in list
 * order. What the first loadable file yields is written back through WriteDatabaseLocation, so
 * once a server name or local access is stored, a later start answers from the settings alone.
 */
#include "shell/DatabaseLocation.h"

#include "core/HorvikError.h"
#include "shell/Folders.h"
#include "shell/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace horvik {

namespace {

const QString kUserKey;
const QString kAccessMethodValue = QStringLiteral("AccessMethod");
const QString kServerNameValue = QStringLiteral("ServerName");
const QString kConfigPathValue = QStringLiteral("Configpath");
const QString kIniSection = QStringLiteral("DataLocation");
const QString kIniServerKey = QStringLiteral("Server");

QString ConfigFileIn(const QString& folder) { return QDir(folder).filePath(QLatin1String(kConfigFileName)); }

}  // namespace

QString SiteConfigFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\horvik\\");
#else
    return QStringLiteral("/etc/horvik/");
#endif
}

AccessMethod AccessMethodFrom(int value) { return value == 0 ? AccessMethod::Local : AccessMethod::Network; }

QStringList ConfigFileCandidates(const Settings& settings, const QString& siteFolder, const QString& baseFolder) {
    QStringList files;
    QString configPath = settings.ReadText(SettingsScope::Machine, kUserKey, kConfigPathValue).trimmed();
    if (!configPath.isEmpty()) files.append(ConfigFileIn(configPath));
    if (!siteFolder.isEmpty()) files.append(ConfigFileIn(siteFolder));
    files.append(ConfigFileIn(baseFolder));
    return files;
}

DatabaseLocation ReadDatabaseLocation(Settings& settings, const Folders& folders, const QString& siteFolder) {
    DatabaseLocation location;
    location.accessMethod = AccessMethodFrom(settings.ReadInt(SettingsScope::User, kUserKey, kAccessMethodValue, 1));
    location.serverName = settings.ReadText(SettingsScope::User, kUserKey, kServerNameValue).trimmed();
    location.dataLocation = folders.Data();
    // Local access needs no server name, so an empty one there is no reason to look in the files.
    if (location.accessMethod != AccessMethod::Network || !location.serverName.isEmpty()) return location;

    for (const QString& file : ConfigFileCandidates(settings, siteFolder, folders.Base())) {
        if (!QFileInfo(file).isFile()) continue;
        std::optional<IniFile> ini = IniFile::Load(file);
        if (!ini) continue;
        bool ok = false;
        int method = ini->Value(kIniSection, kAccessMethodValue).value_or(QString()).toInt(&ok);
        // A missing or non-numeric method counts as 1, network: "0" gives local, "abc" gives
        // network.
        location.accessMethod = AccessMethodFrom(ok ? method : 1);
        location.serverName = ini->Value(kIniSection, kIniServerKey).value_or(QString());
        try {
            WriteDatabaseLocation(settings, location);
        } catch (const HorvikError&) {
            // The user's key refused the values; they are used for this run all the same.
        }
        // The first file that loads settles it, even when it names no server; later candidates are
        // not consulted.
        break;
    }
    return location;
}

void WriteDatabaseLocation(Settings& settings, const DatabaseLocation& location) {
    // The enum's numbers are what gets stored, and AccessMethodFrom reads them back, so they must
    // keep their values.
    settings.Write(SettingsScope::User, kUserKey, kAccessMethodValue, static_cast<int>(location.accessMethod));
    settings.Write(SettingsScope::User, kUserKey, kServerNameValue, location.serverName);
}

}  // namespace horvik
