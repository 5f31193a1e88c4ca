#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/TableDef.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace horvik {

class Database;

// One table in a file of its own: a single-table SQLite database with the extension ".hvt" that
// carries the table's stored definition (in a HorvikDefinitions table of the same form as the main
// database's) and all its records. Backups, exports and exchange archives hold these files. The
// indexes are part of the definition and are built where the table is restored, not in the file.
class TableFile {
public:
    static constexpr const char* kExtension = ".hvt";
    // Marks a table file in the SQLite header ("HVT1"), so that another database is not taken for one.
    static constexpr int kApplicationId = 0x48565431;
    static constexpr int kFormatVersion = 1;

    // The file name of a table: its name and the extension.
    [[nodiscard]] static QString FileNameOf(const QString& tableName);

    // Writes the table as the source database stores it, stored definition and every record, into a
    // new file at path (an older file there is replaced). Returns the number of records written. Fails
    // when the table has no stored definition or a file cannot be written; a failed write leaves no file.
    static std::int64_t Write(Database& source, const QString& tableName, const QString& path);
    // Only the records whose UpdDate lies in [from, before), as an archive of changes holds them; the
    // table's index on UpdDate finds them.
    struct UpdatedRange {
        DateTime from;
        DateTime before;
    };
    static std::int64_t Write(Database& source, const QString& tableName, const QString& path,
                              const std::optional<UpdatedRange>& updated);

    // Opens a table file for reading. Fails with "<file> is not a table file." and the reason.
    explicit TableFile(const QString& path);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    [[nodiscard]] const TableDef& Definition() const { return m_def; }
    [[nodiscard]] const QString& Path() const { return m_path; }
    [[nodiscard]] std::int64_t RecordCount() const;
    // Reads every page of the file: fails with the reason when the file is damaged.
    void Verify() const;
    // The records in file order as images of Definition(); the callback returns false to stop.
    void Scan(const std::function<bool(const Record&)>& visit) const;
    // Replaces the table of this name in the target database by the file's definition and records,
    // inside the target's running transaction when there is one.
    void ReplaceInto(Database& target) const;

private:
    [[noreturn]] void Fail(const QString& reason) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    TableDef m_def;
};

// A table file written record by record: its definition, then each record given, so that a file may
// hold part of a table (an export's range). It is written under a temporary name beside the path and
// takes its name at Commit; a writer that never commits leaves nothing behind.
class TableFileWriter {
public:
    // Fails with the file name and the reason when the file cannot be made.
    TableFileWriter(QString path, const TableDef& def);
    ~TableFileWriter();
    TableFileWriter(const TableFileWriter&) = delete;
    TableFileWriter& operator=(const TableFileWriter&) = delete;

    // An image of the definition given.
    void Add(const Record& record);
    [[nodiscard]] std::int64_t Count() const { return m_count; }
    void Commit();

private:
    [[noreturn]] void Fail(const QString& reason) const;

    QString m_path;
    QString m_partPath;
    TableDef m_def;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::int64_t m_count = 0;
};

}  // namespace horvik
