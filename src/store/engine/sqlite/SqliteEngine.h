#pragma once

#include "store/engine/Engine.h"

#include <QHash>

#include <memory>

struct sqlite3;

namespace horvik {

// The engine inside the program: one SQLite database file in the data folder, WAL journal, write
// transactions taken at their start so that workstations queue on the lock instead of failing late.
class SqliteEngine final : public Engine {
public:
    static constexpr const char* kDatabaseFileName = "horvik.db";
    // Every connection's settings. In write-ahead logging a commit without a flush to disk survives a
    // crash of the program and never corrupts the file; only a power loss may take the last commits back.
    // A longer log between checkpoints writes a page rewritten by many punches to the file once. A page
    // cache of 32 MB keeps the index pages a day of punches walks (one per employee) in memory.
    static constexpr const char* kConnectionSettings =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000; PRAGMA cache_size=-32768";

    static constexpr const char* kReadOnlySettings = "PRAGMA cache_size=-32768";

    // ReadOnly opens an existing file and never writes it; a write fails with "The database FILE is
    // read-only.".
    enum class OpenMode { ReadWrite, ReadOnly };
    // The database file of a folder.
    static QString DatabaseFile(const QString& folder);
    // "The database FILE is read-only."
    static QString ReadOnlyText(const QString& path);
    // Opens (creating when missing, unless read-only) the database file of a folder.
    static std::unique_ptr<SqliteEngine> OpenFolder(const QString& folder, OpenMode mode = OpenMode::ReadWrite);
    // Opens a database file by path (table files of backups and exchanges).
    static std::unique_ptr<SqliteEngine> OpenFile(const QString& path, OpenMode mode = OpenMode::ReadWrite);

    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    [[nodiscard]] QString EngineName() const override { return QStringLiteral("sqlite"); }
    [[nodiscard]] QString Location() const override { return m_folder; }
    [[nodiscard]] const QString& FilePath() const { return m_path; }

    Statement& Cached(const QString& sql) override;
    std::shared_ptr<Statement> Shared(const QString& sql) override;
    std::unique_ptr<Statement> Prepare(const QString& sql) override;
    void Execute(const QString& sql) override;

    void Begin() override;
    void Commit() override;
    void Rollback() override;
    [[nodiscard]] bool InTransaction() const override { return m_inTransaction; }
    void BeginRead() override;
    void EndRead() override;
    void SetLockTimeout(int seconds) override;
    [[nodiscard]] std::optional<std::int64_t> DataVersion() override;
    [[nodiscard]] std::int64_t OwnChanges() const override;

    [[nodiscard]] bool TableExists(const QString& table) override;
    [[nodiscard]] QStringList ListTables() override;
    void CreateTable(const TableDef& def) override;
    void DropTable(const QString& table) override;

    [[nodiscard]] std::optional<QDateTime> ServerUtcTime() override { return std::nullopt; }
    // The database file is still where it was opened (a shared folder may go away and come back).
    [[nodiscard]] bool Ping() override;
    [[nodiscard]] QString ColumnType(const FieldDef& field) const override;
    [[nodiscard]] QString NoCaseColumn(const QString& quotedColumn) const override {
        return quotedColumn + QStringLiteral(" COLLATE NOCASE");
    }
    [[nodiscard]] QString NoCaseParameter() const override { return QStringLiteral("?"); }

    [[nodiscard]] sqlite3* Handle() const { return m_db; }

private:
    SqliteEngine(sqlite3* db, QString path, QString folder);

    sqlite3* m_db;
    QString m_path;
    QString m_folder;
    bool m_inTransaction = false;
    QHash<QString, std::shared_ptr<Statement>> m_cache;
};

}  // namespace horvik
