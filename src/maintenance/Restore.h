#pragma once

#include "core/Clock.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace horvik {

class Database;
class Interaction;
class Progress;
class TableFile;

// The choices the window system offers before a restore.
inline constexpr const char* kSelectBackupFileCaption = "Select backup file";
inline constexpr const char* kBackupFilePattern = "*.zip";
inline constexpr const char* kBackupFileFilter = "Zip Files (*.zip)|*.Zip|All Files (*.*)|*.*";
inline constexpr const char* kRestoreFolderCaption = "Restore to Folder";

inline constexpr const char* kLoginFirstText = "Please login before using this function.";
inline constexpr const char* kLocalAccessOnlyText = "Please change Access Method to Local.";
inline constexpr const char* kRestoreAbortedText = "Restore aborted.";
inline constexpr const char* kRestartAfterRestoreText = "Please restart Horvik to use the restored data.";

// An archive read and checked in full before anything in the target folder changes: every entry must
// be a table file under a bare name (".hvt"), readable, undamaged and holding the table its name says.
// The entries are extracted under names of our own into a staging folder inside the target folder,
// so no name from the archive ever becomes a path. Apply then replaces those tables, definitions and
// records, in the target folder's database in one transaction; the others (ID) stay as they are.
class ArchiveRestore {
public:
    // A failing entry shows "Failed to extract " + its name and the reason (with the error code) and
    // fails with "Restore aborted."; an unreadable archive or target fails with the reason.
    ArchiveRestore(const QString& archive, const QString& targetFolder, Interaction& interaction, Progress& progress);
    ~ArchiveRestore();
    ArchiveRestore(const ArchiveRestore&) = delete;
    ArchiveRestore& operator=(const ArchiveRestore&) = delete;

    // The tables the archive holds, in archive order.
    [[nodiscard]] QStringList Tables() const;
    // All or nothing: on failure the target's database is as it was.
    void Apply();

private:
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_staging;
    std::vector<std::unique_ptr<TableFile>> m_files;
    SystemClock m_clock;
};

struct RestorePorts {
    Database& db;  // the open database; not touched once closeDatabase has run
    QString backupFolder;
    bool loggedIn = false;
    Interaction& interaction;
    Progress& progress;
    // Closes the database and any server connection.
    std::function<void()> closeDatabase;
};

enum class RestoreOutcome { NotStarted, Restored, Failed };

// "Restore from Backup" once the archive and the target folder are chosen. Refuses while nobody is
// logged in or the database is not opened locally, then asks (default No). After Yes: the code 15 entry,
// the archive checked into staging, a backup of the target folder's database (the one replaced, when
// the folder holds one), the database closed, the tables
// replaced; "Please restart Horvik to use the restored data." or "Restore error. " + the reason. The
// program ends after either of these (Restored, Failed), not after a refusal or No (NotStarted).
RestoreOutcome RestoreFromBackup(const RestorePorts& ports, const QString& archive, const QString& targetFolder);

// The question asked before a restore.
[[nodiscard]] QString RestoreQuestion(const QString& archive, const QString& targetFolder);

}  // namespace horvik
