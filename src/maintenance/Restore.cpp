/*
 * Replaces tables in a folder's database with the ones in a backup archive. The ArchiveRestore
 * constructor does the reading and checking: entry by entry it extracts into a staging folder,
 * opens and verifies, and the first bad entry ends the restore while the database's tables are
 * still untouched. Apply then writes the checked files in one transaction. RestoreFromBackup sets
 * the order: refusals and question, log entry, staging, backup of the target, closing the open
 * database, Apply.
 */
#include "maintenance/Restore.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/Zip.h"
#include "maintenance/Backup.h"
#include "maintenance/ProgressScope.h"
#include "store/Database.h"
#include "store/TableFile.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace horvik {

namespace {

// Why an entry name is refused; empty when it is a bare table file name.
QString NameProblem(const QString& name) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.isEmpty()) return QStringLiteral("The entry has no name.");
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    // The split pieces are compared whole, so "a..b.hvt" passes here while "../Loc.hvt" does not.
    // A plain subfolder such as "sub/Loc.hvt" also gets past this test and is refused by the next
    // one, with its own reason.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || drive.match(name).hasMatch() ||
        parts.contains(QStringLiteral(".."))) {
        return QStringLiteral("Its name points outside the target folder.");
    }
    if (parts.size() > 1 || name.contains(QLatin1Char(':'))) return QStringLiteral("Its name is not a bare file name.");
    // The length test refuses a name that is nothing but the extension, which would leave an empty
    // table name.
    if (!name.endsWith(QString::fromLatin1(TableFile::kExtension), Qt::CaseInsensitive) ||
        name.size() <= static_cast<qsizetype>(qstrlen(TableFile::kExtension))) {
        return QStringLiteral("It is not a table file.");
    }
    return QString();
}

// The restore replaces the target folder's database, which need not be the one open: that is the one
// backed up. A folder without a database loses nothing.
void BackUpTarget(const RestorePorts& ports, const QString& targetFolder) {
    if (!QFileInfo(PathInFolder(targetFolder, QString::fromLatin1(SqliteEngine::kDatabaseFileName))).isFile()) return;
    // A second Database on the target folder, with the clock and log file of the open one. It
    // closes when this function returns, before Apply opens the same folder again. A HorvikError
    // thrown here keeps Apply from running, so the tables stay as they are.
    Database target(SqliteEngine::OpenFolder(targetFolder), ports.db.TheClock(), ports.db.ProgramLogFile());
    (void)BackupEngine(target, ports.backupFolder, ports.progress).Run();
}

}  // namespace

ArchiveRestore::ArchiveRestore(const QString& archive, const QString& targetFolder, Interaction& interaction,
                               Progress& progress)
    : m_folder(targetFolder) {
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkpath(targetFolder)) {
        throw HorvikError(QStringLiteral("Unable to create directory: ") + targetFolder);
    }
    // Qt replaces the X's to get an unused name and deletes the folder along with the object. If
    // the constructor throws further down, the destructor does not run, but the finished members
    // are still destroyed: the table files first, then this folder.
    m_staging = std::make_unique<QTemporaryDir>(PathInFolder(targetFolder, QStringLiteral(".restore-XXXXXX")));
    if (!m_staging->isValid()) {
        throw HorvikError(QStringLiteral("Unable to write to ") + targetFolder + QStringLiteral(": ") +
                          m_staging->errorString());
    }
    std::unique_ptr<ZipReader> opened;
    try {
        opened = std::make_unique<ZipReader>(archive);
    } catch (const HorvikError& e) {
        throw HorvikError(QStringLiteral("The archive ") + archive + QStringLiteral(" cannot be read: ") + e.Text(),
                          e.Code());
    }
    const ZipReader& zip = *opened;
    const int count = zip.EntryCount();
    if (count == 0) throw HorvikError(QStringLiteral("The archive ") + archive + QStringLiteral(" holds no tables."));

    ProgressScope scope(progress, QStringLiteral("Restore"), QStringLiteral("Processing "), count);
    for (int i = 0; i < count; ++i) {
        const QString name = zip.EntryName(i);
        progress.Step(i + 1, QStringLiteral("Processing ") + name);
        try {
            const QString problem = NameProblem(name);
            if (!problem.isEmpty()) throw HorvikError(problem);
            const QString table = QFileInfo(name).completeBaseName();
            // Runs before the extraction, so a second entry cannot overwrite a staged file that
            // m_files already holds. "Loc.hvt" and "LOC.HVT" count as the same table.
            for (const auto& earlier : m_files) {
                if (earlier->Definition().TableName().compare(table, Qt::CaseInsensitive) == 0) {
                    throw HorvikError(QStringLiteral("The archive holds the table ") + table +
                                      QStringLiteral(" twice."));
                }
            }
            // Safe as a path now: a bare name, checked above, inside our own staging folder.
            const QString staged = QDir(m_staging->path()).filePath(name);
            zip.Extract(i, staged);
            auto file = std::make_unique<TableFile>(staged);
            file->Verify();
            // A file renamed inside the archive is refused: "Loc.hvt" must hold the table Loc. The
            // duplicate check relies on this, as it compares an entry's name with the definitions
            // of the files already accepted.
            if (file->Definition().TableName().compare(table, Qt::CaseInsensitive) != 0) {
                throw HorvikError(QStringLiteral("It holds the table ") + file->Definition().TableName() +
                                  QStringLiteral("."));
            }
            m_files.push_back(std::move(file));
        } catch (const HorvikError& e) {
            // The full reason is shown here, where the entry's name is known; the caller receives
            // only the short abort text, which RestoreFromBackup shows in a second message.
            interaction.ShowError(QStringLiteral("Failed to extract ") + name + QStringLiteral(". ") + e.Text(),
                                  e.Code());
            throw HorvikError(QString::fromLatin1(kRestoreAbortedText));
        }
    }
}

// The table files, open inside the staging folder, close before it is removed (declaration order).
ArchiveRestore::~ArchiveRestore() = default;

QStringList ArchiveRestore::Tables() const {
    QStringList names;
    for (const auto& f : m_files) names << f->Definition().TableName();
    return names;
}

void ArchiveRestore::Apply() {
    Database target(SqliteEngine::OpenFolder(m_folder), m_clock, nullptr);
    // Declared after the database so that it ends first. An exception from ReplaceInto skips
    // Commit, and the tables already replaced are not kept.
    Transaction tx(target);
    for (const auto& f : m_files) f->ReplaceInto(target);
    tx.Commit();
}

QString RestoreQuestion(const QString& archive, const QString& targetFolder) {
    return QStringLiteral("Are you sure you want to restore from ") + archive + QStringLiteral(" to ") + targetFolder +
           QStringLiteral("\r\nAll data in the selected folder will be backed up and replaced.");
}

RestoreOutcome RestoreFromBackup(const RestorePorts& ports, const QString& archive, const QString& targetFolder) {
    if (!ports.loggedIn) {
        ports.interaction.ShowError(QString::fromLatin1(kLoginFirstText));
        return RestoreOutcome::NotStarted;
    }
    if (!IsLocalAccess(ports.db.Db())) {
        ports.interaction.ShowError(QString::fromLatin1(kLocalAccessOnlyText));
        return RestoreOutcome::NotStarted;
    }
    if (!ports.interaction.Question(RestoreQuestion(archive, targetFolder), false)) return RestoreOutcome::NotStarted;

    try {
        ports.db.WriteLogEntry(static_cast<int>(LogCode::RestoreData), QString(), QString(), archive);
        // The archive is read before the backup: pruning old archives may remove the very one chosen.
        ArchiveRestore restore(archive, targetFolder, ports.interaction, ports.progress);
        BackUpTarget(ports, targetFolder);
        // Has to follow the backup, which still takes its clock and log file from ports.db. An
        // empty function is skipped, as calling it would throw std::bad_function_call, which the
        // handler below does not catch.
        if (ports.closeDatabase) ports.closeDatabase();
        restore.Apply();
    } catch (const HorvikError& e) {
        ports.interaction.ShowError(QStringLiteral("Restore error. ") + e.TextWithCode());
        return RestoreOutcome::Failed;
    }
    ports.interaction.ShowInformation(QString::fromLatin1(kRestartAfterRestoreText));
    return RestoreOutcome::Restored;
}

}  // namespace horvik
