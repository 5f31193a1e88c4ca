#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Interaction.h"
#include "core/ProgramLog.h"
#include "core/Settings.h"
#include "maintenance/NewDatabase.h"
#include "shell/DatabaseLocation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace horvik {

class Folders;

// A database server that answered the search: its stored name "NAME@HOST[:PORT]" and, when known,
// the host name behind the address.
struct FoundServer {
    QString name;
    QString hostName;
};

// Looks for database servers announced on the network; what answers within the wait, never an error.
class ServerFinder {
public:
    virtual ~ServerFinder() = default;
    [[nodiscard]] virtual std::vector<FoundServer> FindServers(int waitMs) = 0;
};

inline constexpr int kServerSearchMs = 2000;

// The Database Location dialog: local access to the data folder or network access to a server.
class DatabaseLocationDialog final : public DialogModel {
public:
    DatabaseLocationDialog(const DatabaseLocation& current, ServerFinder* finder);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Database Location"); }
    [[nodiscard]] static QStringList AccessMethodItems() { return {QStringLiteral("Local"), QStringLiteral("Network")}; }

    [[nodiscard]] AccessMethod Method() const { return m_method; }
    // Choosing Network searches the network at once, as the search button does.
    void ChooseMethod(AccessMethod method);
    void SearchForServers();

    [[nodiscard]] const QString& DataFolder() const { return m_dataFolder; }
    [[nodiscard]] QString DataFolderText() const { return QStringLiteral("Data folder: ") + m_dataFolder; }
    // The list entries: each server name followed by " [" + host name + "]" when the host is known.
    [[nodiscard]] const QStringList& ServerList() const { return m_serverList; }
    [[nodiscard]] const QString& ServerText() const { return m_serverText; }
    void SetServerText(const QString& text) { m_serverText = text; }
    // "Found N server(s) on your network." and whether the red warning shows.
    [[nodiscard]] const QString& FoundText() const { return m_foundText; }
    [[nodiscard]] bool FoundWarning() const { return m_foundWarning; }

    // The message that keeps the dialog open, or empty when OK may close it.
    [[nodiscard]] QString Validate() const;
    // The chosen location, the server name cut before " [".
    [[nodiscard]] DatabaseLocation Result() const;

    // "Find My Data": copies the database whose data file the person found into the data folder. Unset
    // where the caller cannot give the database up; the button is then disabled.
    std::function<void(const QString& chosenFile)> findMyData;
    [[nodiscard]] bool CanFindMyData() const { return static_cast<bool>(findMyData); }
    // The file search's caption, accept button and the name of the file it looks for.
    [[nodiscard]] static QString SearchCaption() { return QStringLiteral("Search for data files"); }
    [[nodiscard]] static QString SearchAcceptText() { return QStringLiteral("Use data in selected folder"); }
    [[nodiscard]] static QString DataFileName();

private:
    DatabaseLocation m_current;
    ServerFinder* m_finder;
    AccessMethod m_method;
    QString m_dataFolder;
    QString m_serverText;
    QStringList m_serverList;
    QString m_foundText;
    bool m_foundWarning = false;
};

// A server name as typed or listed, without the " [host name]" of a list entry.
QString StoredServerName(const QString& listed);

enum class LocationChoice { Cancelled, Unchanged, Changed };

// What "Find My Data" needs of the running program: the program log, the backup folder for the archive of
// the data it overwrites, and how to let go of the database before its files are replaced.
struct DataCopyPorts {
    const ProgramLog& log;
    const Clock& clock;
    QString backupFolder;
    std::function<void()> disconnect{};
};

// The Database Location dialog from start to end: refused on the sample database, stored on OK, and
// after start-up a changed location ends the program with "Data location changed. Please restart Horvik".
// With dataCopy the local panel's "Find My Data" copies a found database into the data folder.
LocationChoice ChooseLocation(Interaction& interaction, Settings& settings, DatabaseLocation& location,
                              ServerFinder* finder, bool afterStartup, const DataCopyPorts* dataCopy = nullptr);

// "Find My Data": copies the database of another folder into the data folder after backing up what is
// there. chosenFile is the data file the person found (empty: "No folder selected"). backup makes the
// archive of the data folder and returns its path, throwing HorvikError when it fails.
void CopyDataFrom(Interaction& interaction, const ProgramLog& log, const QString& chosenFile,
                  const QString& dataFolder, const std::function<QString()>& backup,
                  const std::function<void()>& disconnect);

// Zips the data files of a folder into "HVBackup " + date and time + ".zip" in the backup folder and
// returns the archive's path; nothing is written when the folder holds no data files. Fails with the reason.
QString BackupDataFiles(const QString& dataFolder, const QString& backupFolder, DateTime when);

// Whether a folder holds a database: its data file holds the time records' table.
bool FolderHoldsDatabase(const QString& folder);

}  // namespace horvik
