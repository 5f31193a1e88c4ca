/*
 * Packs a local SQLite database in place once a full backup has succeeded. PackFiles checks the
 * engine, backs up, rebuilds the indexes table by table and then compacts the whole file. Only the
 * first two steps make it return false; later database errors are logged and the run goes on.
 */
#include "maintenance/Pack.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/LogCodes.h"
#include "maintenance/Backup.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"

namespace horvik {

namespace {

// Without a program log the line is dropped, so packing does not depend on logging.
void Line(const Database& db, LogCode code, const QString& text) {
    if (const ProgramLog* log = db.ProgramLogFile())
        log->WriteProgramLog(static_cast<int>(code), QString(), QString(), text);
}

}  // namespace

bool PackFiles(const PackPorts& ports) {
    Database& db = ports.db;
    auto* sqlite = dynamic_cast<SqliteEngine*>(&db.Db());
    // The cast yields null for any other engine, so IsLocalAccess is reached only with a SQLite
    // one.
    if (sqlite == nullptr || !IsLocalAccess(*sqlite)) {
        ports.interaction.ShowError(QString::fromLatin1(kPackOnServerText));
        return false;
    }
    try {
        (void)BackupEngine(db, ports.backupFolder, ports.progress).Run();
    } catch (const HorvikError& e) {
        Line(db, LogCode::Error, QStringLiteral("Pack stopped, the backup failed: ") + e.TextWithCode());
        return false;
    }

    const QString file = sqlite->FilePath();
    Line(db, LogCode::Status, QStringLiteral("Begin database pack."));
    for (const auto& t : db.Tables()) {
        const QString& name = t->TableName();
        // REINDEX on a name the file does not hold would be an error.
        if (!sqlite->TableExists(name)) continue;
        Line(db, LogCode::Status, QStringLiteral("Packing ") + file + QStringLiteral(": ") + name);
        try {
            sqlite->Execute(QStringLiteral("REINDEX ") + Engine::Quote(name));
        } catch (const HorvikError& e) {
            Line(db, LogCode::Error,
                 QStringLiteral("Packing ") + name + QStringLiteral(" failed: ") + e.TextWithCode());
        }
    }
    Line(db, LogCode::Status, QStringLiteral("Packing ") + file);
    try {
        // SQLite refuses VACUUM inside a transaction; throwing here takes the same logged path as
        // a failed VACUUM.
        if (db.InTransaction()) throw HorvikError(QStringLiteral("A transaction is still open."));
        sqlite->Execute(QStringLiteral("VACUUM"));
        // The packed pages reach the file itself, not only the journal beside it.
        sqlite->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const HorvikError& e) {
        Line(db, LogCode::Error, QStringLiteral("Packing ") + file + QStringLiteral(" failed: ") + e.TextWithCode());
    }
    Line(db, LogCode::Status, QStringLiteral("Pack complete."));
    // True means the run got past the backup: a failed table or VACUUM shows only in the log.
    return true;
}

}  // namespace horvik
