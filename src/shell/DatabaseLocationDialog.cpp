/*
 * Runs the choice between local and network data, and the replacement of the local database by one
 * from another folder. ChooseLocation builds the dialog model from the current location, lets the
 * interaction run it, then checks, stores and hands back the result in that order. The server text
 * may be a list entry with a host suffix, so Validate and Result both pass it through
 * StoredServerName. CopyDataFrom, reached through the dialog's findMyData, releases the database,
 * archives it, removes its files and copies the new ones.
 */
#include "shell/DatabaseLocationDialog.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/Zip.h"
#include "maintenance/Backup.h"
#include "shell/Folders.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace horvik {

namespace {

// The files that make up a database folder for the embedded engine.
QStringList DataFiles(const QString& folder) {
    const QString base = QString::fromLatin1(SqliteEngine::kDatabaseFileName);
    QStringList out;
    // SQLite can keep committed changes in the "-wal" file that the main file does not have yet,
    // so backup and copy take the files together; "-shm" is the index to that log. Only existing
    // files are returned, in this order.
    for (const QString& name : {base, base + QStringLiteral("-wal"), base + QStringLiteral("-shm")}) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) out << path;
    }
    return out;
}

}  // namespace

// Cuts at the first " [" and trims: "A@B [C]" becomes "A@B", while "A@B" without a suffix stays
// whole.
QString StoredServerName(const QString& listed) {
    const qsizetype bracket = listed.indexOf(QStringLiteral(" ["));
    return (bracket >= 0 ? listed.left(bracket) : listed).trimmed();
}

DatabaseLocationDialog::DatabaseLocationDialog(const DatabaseLocation& current, ServerFinder* finder)
    : m_current(current), m_finder(finder), m_method(current.accessMethod), m_dataFolder(current.dataLocation),
      m_serverText(current.serverName) {}

void DatabaseLocationDialog::ChooseMethod(AccessMethod method) {
    m_method = method;
    if (method == AccessMethod::Network) SearchForServers();
}

void DatabaseLocationDialog::SearchForServers() {
    std::vector<FoundServer> found = m_finder != nullptr ? m_finder->FindServers(kServerSearchMs) : std::vector<FoundServer>{};
    m_serverList.clear();
    for (const FoundServer& s : found) {
        m_serverList << (s.hostName.isEmpty() ? s.name : s.name + QStringLiteral(" [") + s.hostName + QLatin1Char(']'));
    }
    // The first server found replaces typed text; an empty result leaves the text alone.
    if (!m_serverList.isEmpty()) m_serverText = m_serverList.front();
    const qsizetype n = m_serverList.size();
    m_foundText = QStringLiteral("Found ") + QString::number(n) + QStringLiteral(" server") +
                  (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" on your network.");
    m_foundWarning = n >= 2;
    if (m_foundWarning) m_foundText += QStringLiteral(" Error: Uninstall extra servers!");
}

QString DatabaseLocationDialog::Validate() const {
    if (m_method == AccessMethod::Network && StoredServerName(m_serverText).isEmpty()) {
        return QStringLiteral("Server address required");
    }
    return QString();
}

DatabaseLocation DatabaseLocationDialog::Result() const {
    // Starting from the current location keeps the data folder and, on local access, also the
    // earlier server name, whatever was typed.
    DatabaseLocation out = m_current;
    out.accessMethod = m_method;
    if (m_method == AccessMethod::Network) out.serverName = StoredServerName(m_serverText);
    return out;
}

QString DatabaseLocationDialog::DataFileName() { return QString::fromLatin1(SqliteEngine::kDatabaseFileName); }

LocationChoice ChooseLocation(Interaction& interaction, Settings& settings, DatabaseLocation& location,
                              ServerFinder* finder, bool afterStartup, const DataCopyPorts* dataCopy) {
    if (location.accessMethod == AccessMethod::Local && IsSampleFolder(location.dataLocation)) {
        interaction.ShowError(QStringLiteral("You are using the demo database in ") + location.dataLocation +
                              QStringLiteral(" Unable to change demo database location."));
        return LocationChoice::Cancelled;
    }
    DatabaseLocationDialog dialog(location, finder);
    if (dataCopy != nullptr) {
        const QString dataFolder = location.dataLocation;
        dialog.findMyData = [&interaction, dataCopy, dataFolder](const QString& chosenFile) {
            const auto backup = [dataCopy, &dataFolder] {
                // The clock is read when the backup runs, so the archive carries the time of the
                // copy, not of the dialog's opening.
                return BackupDataFiles(dataFolder, dataCopy->backupFolder, dataCopy->clock.NowLocal());
            };
            CopyDataFrom(interaction, dataCopy->log, chosenFile, dataFolder, backup, dataCopy->disconnect);
        };
    }
    // Cancel restores nothing: the stored values were never touched.
    if (!interaction.RunDialog(dialog)) return LocationChoice::Cancelled;
    const QString refusal = dialog.Validate();
    if (!refusal.isEmpty()) throw HorvikError(refusal);
    const DatabaseLocation chosen = dialog.Result();
    // The data folder is not compared because the dialog cannot change it. Picking "A@B [C]" when
    // "A@B" is stored counts as unchanged.
    const bool changed = chosen.accessMethod != location.accessMethod || chosen.serverName != location.serverName;
    // Stored before location is updated, so a failed write throws with the caller's location still
    // as it was.
    WriteDatabaseLocation(settings, chosen);
    location = chosen;
    if (afterStartup && changed) {
        interaction.ShowInformation(QStringLiteral("Data location changed. Please restart Horvik"));
    }
    return changed ? LocationChoice::Changed : LocationChoice::Unchanged;
}

bool FolderHoldsDatabase(const QString& folder) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(SqliteEngine::kDatabaseFileName));
    if (!QFileInfo(path).isFile()) return false;
    try {
        return SqliteEngine::OpenFile(path)->TableExists(QStringLiteral("Times"));
    } catch (const HorvikError&) {
        return false;
    }
}

QString BackupDataFiles(const QString& dataFolder, const QString& backupFolder, DateTime when) {
    const QStringList files = DataFiles(dataFolder);
    // Leaving here comes before EnsureFolder, so a data folder without data files does not create
    // a backup folder either.
    if (files.isEmpty()) return QString();
    Folders::EnsureFolder(backupFolder);
    const QString archive = PathInFolder(backupFolder, BackupArchiveName(when));
    ZipWriter zip(archive);
    for (const QString& file : files) zip.AddFile(QFileInfo(file).fileName(), file);
    zip.Commit();
    return archive;
}

void CopyDataFrom(Interaction& interaction, const ProgramLog& log, const QString& chosenFile,
                  const QString& dataFolder, const std::function<QString()>& backup,
                  const std::function<void()>& disconnect) {
    if (chosenFile.isEmpty()) {
        interaction.ShowInformation(QStringLiteral("No folder selected"));
        return;
    }
    // Only the folder of the chosen file matters; DataFiles then looks there for the engine's own
    // file names.
    const QString from = QFileInfo(chosenFile).absolutePath() + QDir::separator();
    if (FolderHoldsDatabase(dataFolder) &&
        !interaction.Question(QStringLiteral("Copy data files from ") + from + QStringLiteral(" to ") + dataFolder +
                                  QStringLiteral(" ? Current data will be backed up and overwritten."),
                              false)) {
        return;
    }
    // Comes after the question, so a refusal keeps the connection, and before the backup, so the
    // files are archived once the database has been let go.
    if (disconnect) disconnect();
    // Tests for files rather than a usable database, so a data file that FolderHoldsDatabase
    // rejected is archived too. A throw from backup leaves before anything is deleted.
    if (!DataFiles(dataFolder).isEmpty() && backup) backup();
    const QStringList files = DataFiles(from);
    log.WriteProgramLog(static_cast<int>(LogCode::Status), QString(), QString(),
                        QStringLiteral("Copying ") + QString::number(files.size()) + QStringLiteral(" files from ") +
                            from + QStringLiteral(" to ") + dataFolder);
    // The old journal files belong to the old database; they must not be replayed over the copy.
    for (const QString& stale : DataFiles(dataFolder)) QFile::remove(stale);
    for (const QString& file : files) {
        const QString target = QDir(dataFolder).filePath(QFileInfo(file).fileName());
        // QFile::copy does not overwrite, so an old file that could not be removed also ends here.
        // Files copied before the failure stay in the data folder.
        if (!QFile::copy(file, target)) {
            const QString error = QStringLiteral("Unable to copy ") + file + QStringLiteral(" to ") + target;
            log.WriteProgramLog(static_cast<int>(LogCode::Error), QString(), QString(), error);
            throw HorvikError(error);
        }
    }
    interaction.ShowInformation(QStringLiteral("Copy complete"));
}

}  // namespace horvik
