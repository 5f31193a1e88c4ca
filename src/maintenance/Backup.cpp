/*
 * Makes a backup by exporting tables to scratch files, packing those into one ZIP archive and
 * deleting them again. The engine's Run clears leftovers, prunes old archives and then has
 * WriteArchive pick the tables, export and zip them, all in one backup folder; failures travel
 * upward as HorvikError and are logged on the way. BackupAllData wraps this for the user and moves
 * LastBackup forward on success. The automatic backup reads LastBackup to see whether it is due,
 * and both it and the command-line backup go through BackupAllData.
 */
#include "maintenance/Backup.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/TextFormats.h"
#include "core/Zip.h"
#include "maintenance/ParallelZip.h"
#include "maintenance/ProgressScope.h"
#include "store/CurrentLocation.h"
#include "store/Database.h"
#include "store/TableFile.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace horvik {

namespace {

constexpr int kStatus = static_cast<int>(LogCode::Status);
constexpr int kError = static_cast<int>(LogCode::Error);

// Scratch files are recognised by extension alone, so the backup folder is no place to keep other
// table files: RemoveScratchCopies deletes whatever matches.
QString ScratchPattern() { return QStringLiteral("*") + QString::fromLatin1(TableFile::kExtension); }

}  // namespace

// The start of the name must keep matching kBackupArchivePattern, or PruneOldArchives would no
// longer find the archives; the match ignores case, so HVBackup fits hvbackup.
QString BackupArchiveName(DateTime when) {
    return QStringLiteral("HVBackup ") + FileDateTimeText(when) + QStringLiteral(".zip");
}

bool IsLocalAccess(const Engine& engine) { return engine.EngineName() == QStringLiteral("sqlite"); }

QString PathInFolder(const QString& folder, const QString& fileName) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + fileName;
    return folder + QDir::separator() + fileName;
}

// The wildcard has to cover the whole name, hidden files count too, and a folder that does not
// exist gives an empty list. The names come back without the folder, so callers join them through
// PathInFolder.
QStringList MatchingFiles(const QString& folder, const QString& pattern) {
    const QRegularExpression match = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (match.match(name).hasMatch()) names << name;
    }
    return names;
}

BackupEngine::BackupEngine(Database& db, QString backupFolder, Progress& progress)
    : m_db(db), m_folder(std::move(backupFolder)), m_progress(progress) {}

void BackupEngine::Status(const QString& text) const {
    if (const ProgramLog* log = m_db.ProgramLogFile()) log->WriteProgramLog(kStatus, QString(), QString(), text);
}

void BackupEngine::ErrorLine(const QString& text) const {
    if (const ProgramLog* log = m_db.ProgramLogFile()) log->WriteProgramLog(kError, QString(), QString(), text);
}

// A HorvikError from WriteArchive is logged twice here, as "Backup error: " once the scratch files
// are removed and as "Backup problem " by the outer handler; one from an earlier step gets only
// the second line.
QString BackupEngine::Run() {
    try {
        if (!QDir().mkpath(m_folder)) throw HorvikError(QStringLiteral("Unable to create directory: ") + m_folder);
        RemoveScratchCopies();
        // Pruning comes before the new archive is written, so when the deletions succeed the
        // folder can hold 30 + 1 = 31 archives after a run.
        PruneOldArchives();
        const QString archive = PathInFolder(m_folder, BackupArchiveName(m_db.CurrentTime()));
        try {
            WriteArchive(archive);
        } catch (const HorvikError& e) {
            RemoveScratchCopies();
            ErrorLine(QStringLiteral("Backup error: ") + e.TextWithCode());
            throw;
        }
        return archive;
    } catch (const HorvikError& e) {
        ErrorLine(QStringLiteral("Backup problem ") + e.TextWithCode());
        throw;
    }
}

void BackupEngine::RemoveScratchCopies() const {
    for (const QString& name : MatchingFiles(m_folder, ScratchPattern())) QFile::remove(PathInFolder(m_folder, name));
}

void BackupEngine::PruneOldArchives() const {
    std::vector<QFileInfo> archives;
    for (const QString& name : MatchingFiles(m_folder, QString::fromLatin1(kBackupArchivePattern))) {
        archives.emplace_back(PathInFolder(m_folder, name));
    }
    // Oldest first; on equal times the one found first.
    std::stable_sort(archives.begin(), archives.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    // Signed arithmetic, because fewer archives than the limit give a negative excess and the loop
    // then does nothing. With 32 archives the excess is 2, and the two at the front, the oldest,
    // are deleted.
    const auto excess = static_cast<std::ptrdiff_t>(archives.size()) - kKeptBackupArchives;
    for (std::ptrdiff_t i = 0; i < excess; ++i) {
        const QFileInfo& old = archives[static_cast<std::size_t>(i)];
        if (QFile::remove(old.filePath())) {
            Status(QStringLiteral("Delete old backup ") + old.fileName());
        } else {
            ErrorLine(QStringLiteral("Unable to delete old backup ") + old.fileName());
        }
    }
}

std::int64_t BackupEngine::CountRecords(const QString& table) const {
    std::unique_ptr<Statement> s = m_db.Db().Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + Engine::Quote(table));
    return s->Step() ? s->Int64(0) : 0;
}

std::vector<QString> BackupEngine::TablesToBackUp() const {
    std::vector<QString> tables;
    // The record counters are made again from the records, so ID is never part of a backup. A table the
    // engine does not hold yet (a new database still opening) has nothing to back up.
    const auto take = [&tables](const QString& name) {
        if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) return;
        // The opened tables turn up again in the engine's own list; the first mention stays, which
        // keeps the opening order.
        for (const QString& taken : tables) {
            if (taken.compare(name, Qt::CaseInsensitive) == 0) return;
        }
        tables.push_back(name);
    };
    for (const auto& t : m_db.Tables()) {
        if (m_db.Db().TableExists(t->TableName())) take(t->TableName());
    }
    // Then what the database holds beyond the opened tables, such as the database of another folder that
    // nothing opened: every table with a stored definition.
    for (const QString& name : m_db.Db().ListTables()) {
        if (name.compare(QString::fromLatin1(Database::kDefinitionsTable), Qt::CaseInsensitive) == 0) continue;
        if (m_db.StoredDefinition(name)) take(name);
    }
    return tables;
}

void BackupEngine::WriteArchive(const QString& archive) {
    const std::vector<QString> tables = TablesToBackUp();

    ProgressScope progress(m_progress, QStringLiteral("Backup"), QStringLiteral("Backing up to ") + archive,
                           static_cast<int>(tables.size()));
    QStringList files;
    int step = 0;
    for (const QString& name : tables) {
        m_progress.Step(++step, QStringLiteral("Backing up ") + name + QStringLiteral(" to ") + archive);
        // The count decides only about the log line; an empty table is still written and goes into
        // the archive.
        const std::int64_t count = CountRecords(name);
        if (count > 0) {
            Status(QStringLiteral("Copying ") + name + QStringLiteral(" (") + QString::number(count) +
                   QStringLiteral(" records)"));
        }
        const QString file = PathInFolder(m_folder, TableFile::FileNameOf(name));
        (void)TableFile::Write(m_db, name, file);
        files << file;
    }

    const QString pattern = PathInFolder(m_folder, ScratchPattern());
    try {
        // Generic, so that the same steps serve both writers; files are stored under their bare
        // names, without the folder.
        const auto write = [&files](auto& zip) {
            for (const QString& file : files) zip.AddFile(QFileInfo(file).fileName(), file);
            zip.Commit();
        };
        // The parallel writer knows no ZIP64 records; libzip takes what outgrows the plain format.
        if (ParallelZipWriter::Fits(files)) {
            ParallelZipWriter zip(archive);
            write(zip);
        } else {
            ZipWriter zip(archive);
            write(zip);
        }
    } catch (const HorvikError& e) {
        ErrorLine(QStringLiteral("Zip ") + pattern + QStringLiteral(" to ") + archive + QStringLiteral(" failed. ") +
                  e.TextWithCode());
        throw;
    }
    if (QFileInfo::exists(archive)) {
        Status(QStringLiteral("Backup ") + pattern + QStringLiteral(" to ") + archive + QStringLiteral(" complete."));
    }
    // Reached only on success; when something above throws a HorvikError, Run removes the scratch
    // files instead.
    RemoveScratchCopies();
}

// What follows Run happens only when the archive was written, so a failed backup leaves LastBackup
// as it was and an automatic backup stays due.
std::optional<QString> BackupAllData(const BackupPorts& ports) {
    try {
        const QString archive = BackupEngine(ports.db, ports.backupFolder, ports.progress).Run();
        const DateTime now = ports.db.CurrentTime();
        Tdb* loc = ports.db.FindTable(QStringLiteral("Loc"));
        // The stored record is looked up and only LastBackup is changed in it, so other values of
        // the in-memory configuration are not saved along with it. When Loc is not open or lacks
        // the record, just the memory copy gets the time.
        Record stored;
        if (loc != nullptr && loc->IsOpen() &&
            loc->FindImage(Loc::ID, ports.location.Configuration().Get(Loc::ID), stored)) {
            stored.Set(Loc::LastBackup, now);
            (void)loc->UpdateImage(stored);
        }
        ports.location.Configuration().Set(Loc::LastBackup, now);
        const QString text = QStringLiteral("Backup to ") + archive + QStringLiteral(" complete.");
        ports.db.WriteLogEntry(kStatus, QString(), QString(), text);
        ports.interaction.ShowInformation(text);
        return archive;
    } catch (const HorvikError& e) {
        ports.interaction.ShowError(QStringLiteral("Backup error: ") + e.TextWithCode());
        return std::nullopt;
    }
}

bool IsAutomaticBackupDue(Database& db, const CurrentLocation& location) {
    if (!IsLocalAccess(db.Db())) return false;
    // Strictly later: after a backup on Monday at 10:00, Tuesday at 10:00 is not yet due, a moment
    // later is.
    return db.CurrentTime() > location.Configuration().Date(Loc::LastBackup).AddDays(1.0);
}

// True means the backup was attempted; its outcome is dropped here because BackupAllData has
// already shown it.
bool RunAutomaticBackup(const BackupPorts& ports) {
    if (!IsAutomaticBackupDue(ports.db, ports.location)) return false;
    (void)BackupAllData(ports);
    return true;
}

bool RunCommandLineBackup(const BackupPorts& ports) { return BackupAllData(ports).has_value(); }

}  // namespace horvik
