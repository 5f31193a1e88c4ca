#pragma once

#include "store/engine/Engine.h"

#include <QHash>

#include <memory>

namespace horvik {

class PgSession;

// How to reach the database server. Empty members are left to libpq's usual sources (PGHOST, PGPORT,
// PGUSER, PGPASSWORD, the password file, the login name).
struct PgSettings {
    // The database of the server that the data module uses, unless the site names another.
    static constexpr const char* kDefaultDatabase = "Current";

    QString name;  // the name the server announces, kept for display
    QString host;
    int port = 0;  // 0: libpq's default
    QString database = QString::fromLatin1(kDefaultDatabase);
    QString user;
    QString password;
    // libpq connection parameters ("host=... port=...") under the members above, which win where set.
    QString baseParameters;

    // "NAME@HOST[:PORT]" (an IPv6 address in brackets); a list entry's " [host name]" is ignored.
    // Fails with "Server address required" when there is no address.
    static PgSettings FromServerName(const QString& serverName);
    // The stored form, "NAME@HOST[:PORT]".
    [[nodiscard]] QString ServerName() const;
};

// The database server: a PostgreSQL database reached through libpq. Statements are prepared on the
// server once per connection; every write transaction first takes one advisory lock of the database,
// so writers queue as they do on the embedded engine and a counter read in a transaction cannot be
// handed out twice. The request time-out bounds the wait for a lock, and (a second longer) a statement's run.
class PgEngine final : public Engine {
public:
    static constexpr int kOldestServerVersion = 120000;  // PostgreSQL 12
    // The error number that start-up turns into "Server is old version." with its instruction.
    static constexpr int kOldServerCode = 12039;
    static constexpr int kLocateTimeoutSeconds = 3;
    static constexpr int kOpenTimeoutSeconds = 10;
    // Error numbers of failures the server cannot name: no connection, a lost one, a password wanted.
    static const int kConnectFailedCode;
    static const int kConnectionLostCode;
    static const int kPasswordNeededCode;

    // Connects within kLocateTimeoutSeconds, then sets the request time-out to kOpenTimeoutSeconds.
    static std::unique_ptr<PgEngine> Open(const PgSettings& settings);

    ~PgEngine() override;
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    [[nodiscard]] QString EngineName() const override { return QStringLiteral("postgresql"); }
    [[nodiscard]] QString Location() const override { return m_settings.ServerName(); }
    [[nodiscard]] const PgSettings& Settings() const { return m_settings; }

    Statement& Cached(const QString& sql) override;
    std::shared_ptr<Statement> Shared(const QString& sql) override;
    std::unique_ptr<Statement> Prepare(const QString& sql) override;
    void Execute(const QString& sql) override;

    void Begin() override;
    void Commit() override;
    void Rollback() override;
    [[nodiscard]] bool InTransaction() const override { return m_inTransaction; }
    void SetLockTimeout(int seconds) override;

    [[nodiscard]] bool TableExists(const QString& table) override;
    [[nodiscard]] QStringList ListTables() override;
    void CreateTable(const TableDef& def) override;
    void DropTable(const QString& table) override;

    [[nodiscard]] std::optional<QDateTime> ServerUtcTime() override;
    [[nodiscard]] QString ColumnType(const FieldDef& field) const override;
    [[nodiscard]] QString ColumnDefinition(const FieldDef& field) const override;
    // Texts compare byte by byte with ASCII letters folded, as the embedded engine's NOCASE does.
    [[nodiscard]] QString NoCaseColumn(const QString& quotedColumn) const override {
        return QStringLiteral("lower(") + quotedColumn + QStringLiteral(" COLLATE \"C\")");
    }
    [[nodiscard]] QString NoCaseParameter() const override { return QStringLiteral("lower(? COLLATE \"C\")"); }

    // The server's version number (120000 for 12.0).
    [[nodiscard]] int ServerVersion() const;
    // True once the server went away; Reconnect opens a new session with the same settings, in which
    // cached statements prepare themselves again. A transaction that was running is lost.
    [[nodiscard]] bool IsConnectionLost() const override;
    void Reconnect() override;
    [[nodiscard]] bool Ping() override;

private:
    explicit PgEngine(PgSettings settings);
    void Connect();
    void ApplyTimeouts();
    [[nodiscard]] QStringList TablesNamed(const QString& table);

    PgSettings m_settings;
    std::shared_ptr<PgSession> m_session;
    bool m_inTransaction = false;
    int m_timeoutSeconds = kOpenTimeoutSeconds;
    bool m_timeoutsUndone = false;  // set inside a transaction that may still roll them back
    QHash<QString, std::shared_ptr<Statement>> m_cache;
};

}  // namespace horvik
