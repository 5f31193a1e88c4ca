#pragma once

#include "core/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace horvik {

class CurrentLocation;
class Database;
class Engine;
class Interaction;
class Progress;

inline constexpr const char* kBackupArchivePattern = "hvbackup*.zip";
inline constexpr int kKeptBackupArchives = 30;

// "HVBackup " + "yyyy.mm.dd hh.nn.ss" + ".zip".
[[nodiscard]] QString BackupArchiveName(DateTime when);
// The database is opened locally (the engine inside the program), not reached through a server.
[[nodiscard]] bool IsLocalAccess(const Engine& engine);
// A path in a folder, whichever separator the folder ends with.
[[nodiscard]] QString PathInFolder(const QString& folder, const QString& fileName);
// The files of a folder whose names match a wildcard pattern without regard to case, sorted by name.
[[nodiscard]] QStringList MatchingFiles(const QString& folder, const QString& pattern);

// The full backup: every table of the database except ID becomes a table file in the backup folder,
// the files go into one ZIP archive named after the database's current time, and at most 30 older
// archives stay. The table files exist only while it runs. Steps and failures are status and error
// lines of the program log.
class BackupEngine {
public:
    BackupEngine(Database& db, QString backupFolder, Progress& progress);

    // Returns the path of the new archive. Fails with the reason, after logging "Backup problem ".
    QString Run();

private:
    void RemoveScratchCopies() const;
    void PruneOldArchives() const;
    // The opened tables in opening order, then the database's other tables with a stored definition.
    [[nodiscard]] std::vector<QString> TablesToBackUp() const;
    void WriteArchive(const QString& archive);
    [[nodiscard]] std::int64_t CountRecords(const QString& table) const;
    void Status(const QString& text) const;
    void ErrorLine(const QString& text) const;

    Database& m_db;
    QString m_folder;
    Progress& m_progress;
};

// What the backup command works with.
struct BackupPorts {
    Database& db;
    CurrentLocation& location;
    QString backupFolder;
    Interaction& interaction;
    Progress& progress;
};

// "Backup All Data...": runs the engine; on success sets LastBackup of the current location to now (in
// memory and in its Loc record), shows "Backup to " + archive + " complete." and writes it to the system
// log with code 28, and returns the archive path. On failure shows "Backup error: " + the reason.
std::optional<QString> BackupAllData(const BackupPorts& ports);

// The daily backup of the time clock's automatic tasks is due: the database is opened locally and now is
// more than one day after LastBackup.
[[nodiscard]] bool IsAutomaticBackupDue(Database& db, const CurrentLocation& location);
// Runs the backup command when it is due; true when it ran.
bool RunAutomaticBackup(const BackupPorts& ports);
// The BACKUP parameter's action after start-up: the backup command. True when it succeeded; the
// program ends after it either way.
bool RunCommandLineBackup(const BackupPorts& ports);

}  // namespace horvik
