#pragma once

#include "core/Value.h"
#include "store/TableDef.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace horvik {

// A prepared statement with "?" placeholders. Values are bound, never spliced into the text.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void Bind(int position, const Value& value) = 0;  // 1-based
    // Runs or advances; true while a row is available.
    virtual bool Step() = 0;
    virtual void Reset() = 0;

    [[nodiscard]] virtual bool IsNull(int column) const = 0;  // 0-based
    [[nodiscard]] virtual std::int64_t Int64(int column) const = 0;
    [[nodiscard]] virtual double Double(int column) const = 0;
    [[nodiscard]] virtual QString Text(int column) const = 0;
    [[nodiscard]] virtual QByteArray Bytes(int column) const = 0;
    // A text column's UTF-8 bytes as the engine holds them, valid until the next step or reset, so a
    // reader can match them before it makes a string; none when the engine has no such bytes.
    [[nodiscard]] virtual std::optional<QByteArrayView> Utf8(int column) const {
        (void)column;
        return std::nullopt;
    }
    [[nodiscard]] virtual int ColumnCount() const = 0;
    // The rows the last run of an insert, update or delete changed; -1 when the engine cannot tell.
    [[nodiscard]] virtual std::int64_t AffectedRows() const { return -1; }
};

// What the table framework needs of a database engine. Errors are thrown as HorvikError carrying the
// engine's message and error number.
class Engine {
public:
    virtual ~Engine() = default;

    [[nodiscard]] virtual QString EngineName() const = 0;
    // Where the database lives: a folder for the embedded engine, a server name for a server.
    [[nodiscard]] virtual QString Location() const = 0;

    // A statement prepared once and kept for the life of the connection; reset for each use.
    virtual Statement& Cached(const QString& sql) = 0;
    // The same statement held by its user (a table keeps its insert and update statements).
    virtual std::shared_ptr<Statement> Shared(const QString& sql) = 0;
    virtual std::unique_ptr<Statement> Prepare(const QString& sql) = 0;
    virtual void Execute(const QString& sql) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    [[nodiscard]] virtual bool InTransaction() const = 0;
    // One snapshot for several reads outside a write transaction; an engine that cannot tell its data
    // version has no use for it.
    virtual void BeginRead() {}
    virtual void EndRead() {}
    // How long a request waits for a lock held by another workstation.
    virtual void SetLockTimeout(int seconds) = 0;
    // A number that changes whenever another connection commits, read inside a transaction; none when the
    // engine cannot tell, and then what a transaction read must be read again in the next one.
    [[nodiscard]] virtual std::optional<std::int64_t> DataVersion() { return std::nullopt; }
    // The rows this connection has inserted, updated or deleted since it opened, committed or not.
    [[nodiscard]] virtual std::int64_t OwnChanges() const { return 0; }

    [[nodiscard]] virtual bool TableExists(const QString& table) = 0;
    [[nodiscard]] virtual QStringList ListTables() = 0;
    // Creates the table and its indexes from a definition, replacing a table of that name.
    virtual void CreateTable(const TableDef& def) = 0;
    virtual void DropTable(const QString& table) = 0;

    // A server connection that went away, and a new session with the same settings. An engine inside
    // the program never loses its connection.
    [[nodiscard]] virtual bool IsConnectionLost() const { return false; }
    virtual void Reconnect() {}
    // Whether the database answers now, without waiting for it: a server gets one attempt to reconnect
    // and one request, a folder is looked for. Never throws.
    [[nodiscard]] virtual bool Ping() { return !IsConnectionLost(); }

    // The server's clock in universal time; none for an engine inside the program.
    [[nodiscard]] virtual std::optional<QDateTime> ServerUtcTime() = 0;

    // The SQL type of a field kind, and a quoted identifier.
    [[nodiscard]] virtual QString ColumnType(const FieldDef& field) const = 0;
    // A column's clause in CREATE TABLE or ADD COLUMN: the quoted name, the type and whatever the engine
    // needs beside it to compare and sort as the framework expects.
    [[nodiscard]] virtual QString ColumnDefinition(const FieldDef& field) const {
        return Quote(field.name) + QLatin1Char(' ') + ColumnType(field);
    }
    [[nodiscard]] static QString Quote(const QString& identifier);
    // A column and a parameter as compared by a case-insensitive index.
    [[nodiscard]] virtual QString NoCaseColumn(const QString& quotedColumn) const = 0;
    [[nodiscard]] virtual QString NoCaseParameter() const = 0;
};

}  // namespace horvik
