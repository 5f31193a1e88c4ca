/*
 * Runs the table framework's SQL on a PostgreSQL server through libpq. The engine opens one
 * connection and hands out prepared statements that share it; a statement executes on its first
 * step and then walks a result held whole in memory. A reconnect raises a generation number, by
 * which statements notice that they must be prepared again. Write transactions queue on one
 * advisory lock. Creating or dropping a table matches its name without regard to case and empties
 * the statement cache before anything is changed.
 */
#include "store/engine/postgres/PgEngine.h"

#include "core/HorvikError.h"
#include "store/engine/postgres/PgSql.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace horvik {

const int PgEngine::kConnectFailedCode = pg::SqlStateNumber("08001");
const int PgEngine::kConnectionLostCode = pg::SqlStateNumber("08006");
const int PgEngine::kPasswordNeededCode = pg::SqlStateNumber("28P01");

namespace {

// The one advisory lock every write transaction takes ("Horvik" in ASCII).
constexpr long long kWriterLock = 0x486F7276696BLL;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString ConnectionMessage(PGconn* conn) {
    // libpq's own texts end in a newline and may carry a hint on further lines.
    QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const qsizetype eol = text.indexOf(QLatin1Char('\n'));
    return eol < 0 ? text : text.left(eol).trimmed();
}

// Takes text and SQLSTATE from the result when there is one, else the connection's message. It
// must run while the result is alive, as both fields point into it. With no SQLSTATE on a working
// connection the code stays 0.
[[noreturn]] void ThrowFailure(PGconn* conn, const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = primary != nullptr ? QString::fromUtf8(primary) : ConnectionMessage(conn);
    // A session the server ended (shut down, terminated) is a lost connection, whatever it said last.
    int code = 0;
    if (PQstatus(conn) == CONNECTION_BAD) {
        code = PgEngine::kConnectionLostCode;
    } else if (state != nullptr) {
        code = pg::SqlStateNumber(QByteArray(state));
    }
    if (text.isEmpty()) text = QStringLiteral("The database server did not answer.");
    throw HorvikError(text, code);
}

bool Succeeded(const PGresult* r) {
    const ExecStatusType status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Takes ownership before testing, so the result is freed on the throwing path too. A null result,
// as libpq gives when out of memory, is a failure like any other.
Result Checked(PGconn* conn, PGresult* raw) {
    Result r(raw);
    if (r == nullptr || !Succeeded(r.get())) ThrowFailure(conn, r.get());
    return r;
}

// Replaces libpq's default, which prints notices to stderr; DROP INDEX IF EXISTS raises one
// whenever the index is missing.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// The connection shared by the engine and its statements, so that a statement outliving the engine
// finds a closed session instead of a freed one. Server-side statement names are released in batches
// while no transaction runs, since a failed transaction refuses even DEALLOCATE.
class PgSession {
public:
    explicit PgSession(PGconn* conn) : m_conn(conn) {}
    ~PgSession() { PQfinish(m_conn); }
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    [[nodiscard]] PGconn* Conn() const { return m_conn; }
    // Bumped by a reconnect: statements prepared before it are gone from the server.
    [[nodiscard]] int Generation() const { return m_generation; }
    // The new server session knows none of the old names, so the pending ones are forgotten, not
    // released. The counter runs on, which keeps old and new names distinct.
    void Renewed() {
        ++m_generation;
        m_released.clear();
    }

    // Gives hv1, hv2 and so on. With 32 names waiting it first tries to release them; inside a
    // transaction that does nothing, and the list grows until the session is idle.
    QByteArray NewName() {
        if (m_released.size() >= 32) ReleaseNow();
        return QByteArrayLiteral("hv") + QByteArray::number(++m_counter);
    }
    // A name of an older generation died with its session. Nothing is sent here, so a statement
    // can be destroyed in mid-transaction.
    void Release(const QByteArray& name, int generation) {
        if (generation == m_generation) m_released.push_back(name);
    }
    void ReleaseNow() {
        if (m_released.empty() || PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            return;
        }
        // Two names give "DEALLOCATE hv1;DEALLOCATE hv2;" in one round trip. The list is emptied
        // whatever the outcome, so no name is tried twice.
        QByteArray batch;
        for (const QByteArray& name : m_released) batch += QByteArrayLiteral("DEALLOCATE ") + name + ';';
        m_released.clear();
        Result ignored(PQexec(m_conn, batch.constData()));
    }

    // The text may hold several statements separated by semicolons: the server stops at the first
    // error and PQexec returns the last result, so checking that one covers the batch.
    Result Exec(const QString& sql) { return Checked(m_conn, PQexec(m_conn, sql.toUtf8().constData())); }

private:
    PGconn* m_conn;
    int m_generation = 0;
    long long m_counter = 0;
    std::vector<QByteArray> m_released;
};

namespace {

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<PgSession> session, const QString& sql) : m_session(std::move(session)) {
        pg::TranslatedSql translated = pg::TranslatePlaceholders(sql);
        m_text = translated.sql.toUtf8();
        PrepareOnServer();
    }
    ~PgStatement() override { m_session->Release(m_name, m_generation); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    // Converts the value to the type the server inferred for the placeholder, so preparing must
    // come first. Once a result is held, call Reset before Bind: Step runs nothing while a result
    // stays, and Reset drops bound values.
    void Bind(int position, const Value& value) override {
        if (position < 1 || position > static_cast<int>(m_types.size())) {
            throw HorvikError(QStringLiteral("column index out of range"), 25);
        }
        const auto i = static_cast<std::size_t>(position - 1);
        m_params[i] = pg::ParamFor(value, m_types[i]);
    }

    // The first call executes and stands on row 0; with two rows the calls give true, true, false.
    // From then on m_row stays at the row count and nothing runs again until Reset. A command
    // without rows runs once and gives false.
    bool Step() override {
        if (m_result == nullptr) {
            Run();
            m_row = 0;
        } else if (m_row < PQntuples(m_result.get())) {
            ++m_row;
        }
        return m_row < PQntuples(m_result.get());
    }

    // Clears the values along with the result, so a placeholder left unbound in the next use does
    // not carry over an old value.
    void Reset() override {
        m_result.reset();
        m_row = 0;
        std::fill(m_params.begin(), m_params.end(), pg::Param{});
    }

    // A cell outside the result, as before the first Step or past the last row, reads as null, so
    // the getters below return zero or an empty value for it.
    [[nodiscard]] bool IsNull(int column) const override {
        return !HasCell(column) || PQgetisnull(m_result.get(), m_row, column) != 0;
    }
    [[nodiscard]] std::int64_t Int64(int column) const override {
        return IsNull(column) ? 0 : pg::IntegerFrom(Cell(column), Length(column), Type(column));
    }
    [[nodiscard]] double Double(int column) const override {
        return IsNull(column) ? 0.0 : pg::NumberFrom(Cell(column), Length(column), Type(column));
    }
    [[nodiscard]] QString Text(int column) const override {
        return IsNull(column) ? QString() : pg::TextFrom(Cell(column), Length(column), Type(column));
    }
    [[nodiscard]] QByteArray Bytes(int column) const override {
        return IsNull(column) ? QByteArray() : pg::BytesFrom(Cell(column), Length(column), Type(column));
    }
    [[nodiscard]] int ColumnCount() const override { return m_columns; }
    // libpq gives the count as text: "3" after an update of three rows, an empty text for commands
    // that count none. Reset discards the result, so read the count before it.
    [[nodiscard]] std::int64_t AffectedRows() const override {
        if (m_result == nullptr) return 0;
        const char* tuples = PQcmdTuples(m_result.get());
        return tuples == nullptr || *tuples == '\0' ? 0 : std::strtoll(tuples, nullptr, 10);
    }

private:
    void PrepareOnServer() {
        PGconn* conn = m_session->Conn();
        m_name = m_session->NewName();
        // Recorded with the name, so that Run can tell when the name is stale and Release whether
        // it still exists.
        m_generation = m_session->Generation();
        Checked(conn, PQprepare(conn, m_name.constData(), m_text.constData(), 0, nullptr));
        // The server infers each parameter's type from where it stands; values are converted to it.
        Result described = Checked(conn, PQdescribePrepared(conn, m_name.constData()));
        const int count = PQnparams(described.get());
        m_types.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) m_types[static_cast<std::size_t>(i)] = PQparamtype(described.get(), i);
        // A statement prepared again after a reconnect keeps the values bound to it.
        if (m_params.size() != m_types.size()) m_params.assign(m_types.size(), pg::Param{});
        m_columns = PQnfields(described.get());
    }

    void Run() {
        if (m_generation != m_session->Generation()) PrepareOnServer();
        const std::size_t n = m_params.size();
        std::vector<const char*> values(n);
        std::vector<int> lengths(n);
        std::vector<int> formats(n);
        // The arrays point into m_params, which must stay unchanged until the call returns. A null
        // pointer sends SQL NULL; libpq uses the length for binary values and ignores it for text.
        for (std::size_t i = 0; i < n; ++i) {
            const pg::Param& p = m_params[i];
            values[i] = p.isNull ? nullptr : p.data.constData();
            lengths[i] = static_cast<int>(p.data.size());
            formats[i] = p.binary ? 1 : 0;
        }
        PGconn* conn = m_session->Conn();
        m_result = Checked(conn, PQexecPrepared(conn, m_name.constData(), static_cast<int>(n), values.data(),
                                                lengths.data(), formats.data(), 0));
    }

    [[nodiscard]] bool HasCell(int column) const {
        return m_result != nullptr && m_row < PQntuples(m_result.get()) && column >= 0 &&
               column < PQnfields(m_result.get());
    }
    [[nodiscard]] const char* Cell(int column) const { return PQgetvalue(m_result.get(), m_row, column); }
    [[nodiscard]] int Length(int column) const { return PQgetlength(m_result.get(), m_row, column); }
    [[nodiscard]] unsigned Type(int column) const { return PQftype(m_result.get(), column); }

    std::shared_ptr<PgSession> m_session;
    QByteArray m_text;
    QByteArray m_name;
    int m_generation = 0;
    std::vector<unsigned> m_types;
    std::vector<pg::Param> m_params;
    Result m_result;
    int m_row = 0;
    int m_columns = 0;
};

}  // namespace

// ---- settings ----

PgSettings PgSettings::FromServerName(const QString& serverName) {
    // Splits name@host:port, dropping a tail that starts with a space and a bracket:
    // "main@srv:5433 [note]" gives name main, host srv and port 5433. The last @ divides, so a
    // name may contain one.
    QString text = serverName.trimmed();
    const qsizetype bracket = text.indexOf(QStringLiteral(" ["));
    if (bracket >= 0) text = text.left(bracket).trimmed();
    PgSettings s;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    s.name = at < 0 ? QString() : text.left(at);
    QString address = at < 0 ? text : text.mid(at + 1);
    QString port;
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        if (close < 0) throw HorvikError(QStringLiteral("Invalid server address: ") + serverName);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) {
            throw HorvikError(QStringLiteral("Invalid server address: ") + serverName);
        }
        port = rest.mid(1);
        address = address.mid(1, close - 1);
    } else if (address.count(QLatin1Char(':')) == 1) {
        // A single colon separates the port. With two or more and no brackets the whole text is
        // the host, as an IPv6 address is written.
        port = address.section(QLatin1Char(':'), 1);
        address = address.section(QLatin1Char(':'), 0, 0);
    }
    s.host = address.trimmed();
    if (s.host.isEmpty()) throw HorvikError(QStringLiteral("Server address required"));
    if (!port.isEmpty()) {
        bool ok = false;
        s.port = port.toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535)
            throw HorvikError(QStringLiteral("Invalid server address: ") + serverName);
    }
    return s;
}

// Writes the form FromServerName reads. A host containing a colon gets brackets, without which its
// port could not be told apart; port 0 means none.
QString PgSettings::ServerName() const {
    QString address = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port != 0) address += QLatin1Char(':') + QString::number(port);
    return name.isEmpty() ? address : name + QLatin1Char('@') + address;
}

// ---- connection ----

PgEngine::PgEngine(PgSettings settings) : m_settings(std::move(settings)) {}

// Drops the engine's hold on its statements. Those a table still holds keep the session, and with
// it the connection, open until they go.
PgEngine::~PgEngine() { m_cache.clear(); }

std::unique_ptr<PgEngine> PgEngine::Open(const PgSettings& settings) {
    std::unique_ptr<PgEngine> engine(new PgEngine(settings));
    engine->Connect();
    return engine;
}

void PgEngine::Connect() {
    const QByteArray base = m_settings.baseParameters.toUtf8();
    const QByteArray host = m_settings.host.toUtf8();
    const QByteArray port = m_settings.port != 0 ? QByteArray::number(m_settings.port) : QByteArray();
    const QByteArray database = m_settings.database.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray timeout = QByteArray::number(kLocateTimeoutSeconds);
    // Later entries win over the parameters expanded from the first; empty entries are skipped.
    const char* keys[] = {
        "dbname",           "host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
        "application_name", nullptr};
    const char* values[] = {base.constData(),
                            host.constData(),
                            port.constData(),
                            database.constData(),
                            user.constData(),
                            password.constData(),
                            timeout.constData(),
                            "UTF8",
                            "Horvik",
                            nullptr};
    // The last argument lets libpq expand the first dbname as a connection string; the second is
    // taken as a plain database name.
    PGconn* conn = PQconnectdbParams(keys, values, base.isEmpty() ? 0 : 1);
    if (conn == nullptr) throw HorvikError(QStringLiteral("Out of memory"), kConnectFailedCode);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the connection that holds it. The password
        // code means that the server wanted a password and none was given.
        const QString text = ConnectionMessage(conn);
        const int code = PQconnectionNeedsPassword(conn) != 0 ? kPasswordNeededCode : kConnectFailedCode;
        PQfinish(conn);
        throw HorvikError(text, code);
    }
    m_session = std::make_shared<PgSession>(conn);
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    if (PQserverVersion(conn) < kOldestServerVersion) {
        throw HorvikError(QStringLiteral("Server is old version."), kOldServerCode);
    }
    // Shortest texts that read back exactly (the default from 12 on, asked for all the same).
    m_session->Exec(QStringLiteral("SET extra_float_digits = 3"));
    ApplyTimeouts();
}

int PgEngine::ServerVersion() const { return PQserverVersion(m_session->Conn()); }

bool PgEngine::IsConnectionLost() const { return PQstatus(m_session->Conn()) == CONNECTION_BAD; }

// PQreset reopens the same PGconn, so the pointer held by the session stays good. Renewed comes
// before the check because the old server session is gone either way. The new one starts with the
// server's defaults, so the settings are sent again; statements prepare themselves again at their
// next run.
void PgEngine::Reconnect() {
    PGconn* conn = m_session->Conn();
    PQreset(conn);
    m_inTransaction = false;
    m_session->Renewed();
    if (PQstatus(conn) != CONNECTION_OK) throw HorvikError(ConnectionMessage(conn), kConnectFailedCode);
    m_session->Exec(QStringLiteral("SET extra_float_digits = 3"));
    ApplyTimeouts();
}

bool PgEngine::Ping() {
    // A reconnect would lose the open transaction, so nothing is asked of the server while one
    // runs.
    if (m_inTransaction) return true;
    try {
        if (IsConnectionLost()) Reconnect();
        m_session->Exec(QStringLiteral("SELECT 1"));
        return true;
    } catch (const HorvikError&) {
        return false;
    }
}

// ---- statements ----

Statement& PgEngine::Cached(const QString& sql) {
    // Equal SQL texts share one statement, so asking for a text again resets the one an earlier
    // caller may still be stepping.
    Statement& s = *Shared(sql);
    // A cached statement handed out by reference starts each use afresh.
    s.Reset();
    return s;
}

std::shared_ptr<Statement> PgEngine::Shared(const QString& sql) {
    auto it = m_cache.find(sql);
    // The statement is prepared before it is inserted, so SQL the server refuses leaves no entry.
    // Resetting is left to the holder.
    if (it == m_cache.end()) it = m_cache.insert(sql, std::make_shared<PgStatement>(m_session, sql));
    return *it;
}

std::unique_ptr<Statement> PgEngine::Prepare(const QString& sql) {
    return std::make_unique<PgStatement>(m_session, sql);
}

void PgEngine::Execute(const QString& sql) { m_session->Exec(sql); }

// ---- transactions ----

void PgEngine::Begin() {
    if (m_inTransaction) throw HorvikError(QStringLiteral("cannot start a transaction within a transaction"));
    try {
        // Writers queue here, for at most the request time-out, as on the embedded engine's BEGIN IMMEDIATE.
        m_session->Exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock));
    } catch (const HorvikError&) {
        // When the wait for the lock fails, BEGIN has already taken effect and the session sits in
        // a failed transaction. PQexec is called directly so that a failing ROLLBACK cannot
        // replace the error being rethrown.
        if (PQtransactionStatus(m_session->Conn()) != PQTRANS_IDLE) {
            Result ignored(PQexec(m_session->Conn(), "ROLLBACK"));
        }
        throw;
    }
    m_inTransaction = true;
}

void PgEngine::Commit() {
    PGconn* conn = m_session->Conn();
    if (PQtransactionStatus(conn) == PQTRANS_INERROR) {
        // The server would answer COMMIT with a silent rollback; the caller must not think it wrote.
        Rollback();
        throw HorvikError(QStringLiteral("The transaction was rolled back after an earlier error."),
                          pg::SqlStateNumber("25P02"));
    }
    try {
        m_session->Exec(QStringLiteral("COMMIT"));
    } catch (const HorvikError&) {
        // A COMMIT refused by a deferred constraint ends the transaction and leaves the session
        // idle. On a lost connection the flag stays set until Rollback or Reconnect clears it.
        m_inTransaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
        throw;
    }
    m_inTransaction = false;
    m_timeoutsUndone = false;
    m_session->ReleaseNow();
}

void PgEngine::Rollback() {
    // Cleared first, so the engine counts as outside a transaction even when ROLLBACK throws. On
    // an idle or lost session no ROLLBACK is sent.
    m_inTransaction = false;
    const PGTransactionStatusType status = PQtransactionStatus(m_session->Conn());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) m_session->Exec(QStringLiteral("ROLLBACK"));
    // Must follow the ROLLBACK: settings made on an idle session last, and ApplyTimeouts then
    // clears the flag.
    if (m_timeoutsUndone) ApplyTimeouts();
    m_session->ReleaseNow();
}

void PgEngine::SetLockTimeout(int seconds) {
    // At least one second, because PostgreSQL takes a time-out of 0 as no limit.
    m_timeoutSeconds = std::max(1, seconds);
    ApplyTimeouts();
}

void PgEngine::ApplyTimeouts() {
    // A lost session takes them again when it reconnects.
    if (IsConnectionLost()) return;
    const PGTransactionStatusType status = PQtransactionStatus(m_session->Conn());
    // A SET inside a transaction is undone by its rollback, and a failed one takes no SET at all.
    m_timeoutsUndone = status != PQTRANS_IDLE;
    if (status == PQTRANS_INERROR) return;
    // The statement limit sits a second above the lock wait, so that a wait for a lock ends as one.
    const long long lockMs = static_cast<long long>(m_timeoutSeconds) * 1000;
    // Numbers without a unit are milliseconds: 5 seconds give a lock wait of 5000 and a statement
    // limit of 6000.
    m_session->Exec(QStringLiteral("SET lock_timeout = %1; SET statement_timeout = %2").arg(lockMs).arg(lockMs + 1000));
}

// ---- tables ----

QStringList PgEngine::TablesNamed(const QString& table) {
    // Returns the names as stored. Quoted names keep their case in PostgreSQL, so Log and LOG may
    // both exist and both come back. Kinds r and p are ordinary and partitioned tables.
    Statement& s = Cached(
        QStringLiteral(
            "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND ") +
        NoCaseColumn(QStringLiteral("c.relname::text")) + QStringLiteral(" = ") + NoCaseParameter());
    s.Bind(1, Value(table));
    QStringList names;
    while (s.Step()) names << s.Text(0);
    s.Reset();
    return names;
}

bool PgEngine::TableExists(const QString& table) { return !TablesNamed(table).isEmpty(); }

QStringList PgEngine::ListTables() {
    // The C collation sorts by bytes, so capitals come before small letters whatever the locale.
    Statement& s = Cached(QStringLiteral(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.relname COLLATE \"C\""));
    QStringList names;
    while (s.Step()) names << s.Text(0);
    s.Reset();
    return names;
}

QString PgEngine::ColumnType(const FieldDef& field) const {
    // There is no default case, so a compiler can warn about a kind left out; the return after the
    // switch covers other values. Dates and times are stored as doubles, money and enums as whole
    // numbers.
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo:
            return QStringLiteral("text");
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Boolean:
        case FieldKind::Enum:
        case FieldKind::Money:
            return QStringLiteral("bigint");
        case FieldKind::Float:
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return QStringLiteral("double precision");
        case FieldKind::Blob:
            return QStringLiteral("bytea");
    }
    return QStringLiteral("bytea");
}

QString PgEngine::ColumnDefinition(const FieldDef& field) const {
    QString clause = Engine::ColumnDefinition(field);
    // Byte order whatever the database's locale, as the embedded engine sorts and compares texts.
    if (ColumnType(field) == QStringLiteral("text")) clause += QStringLiteral(" COLLATE \"C\"");
    return clause;
}

// Builds one batch: drop the tables whose names match in any case, create the new one, then its
// indexes. Dropping a table removes its own indexes, so those still in the way belong to other
// tables.
void PgEngine::CreateTable(const TableDef& def) {
    const QStringList existing = TablesNamed(def.TableName());
    // Statements that name the table go stale when it is replaced.
    m_cache.clear();
    QStringList batch;
    for (const QString& name : existing) batch << QStringLiteral("DROP TABLE ") + Quote(name);
    QStringList columns;
    for (const FieldDef& f : def.Fields()) columns << ColumnDefinition(f);
    const QString table = Quote(def.TableName());
    batch << QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                 QLatin1Char(')');
    for (const IndexDef& ix : def.Indexes()) {
        QStringList parts;
        for (const QString& f : ix.fields) {
            // Takes the column's name from the field definition, not from the index's list,
            // because a quoted name must match the created column in case.
            QString part = Quote(def.Field(def.FieldIndex(f)).name);
            if (ix.IsCaseInsensitive() && def.Field(def.FieldIndex(f)).IsText()) part = NoCaseColumn(part);
            if (ix.IsDescending()) part += QStringLiteral(" DESC");
            parts << part;
        }
        // Index names belong to the schema, not the table: the table's name makes them unique, and a
        // namesake left on a table renamed aside (a restructure's old copy) gives way.
        const QString index = Quote(pg::ObjectName(def.TableName() + QLatin1Char('.') + ix.name));
        batch << QStringLiteral("DROP INDEX IF EXISTS ") + index;
        batch << QStringLiteral("CREATE ") + (ix.IsUnique() ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + index + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
                     parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // One batch is one implicit transaction: a failure leaves no half-made table.
    Execute(batch.join(QStringLiteral("; ")));
}

void PgEngine::DropTable(const QString& table) {
    const QStringList existing = TablesNamed(table);
    m_cache.clear();
    // Dropping a table that does not exist is no error, though the cache has been emptied by then.
    if (existing.isEmpty()) return;
    QStringList batch;
    for (const QString& name : existing) batch << QStringLiteral("DROP TABLE ") + Quote(name);
    Execute(batch.join(QStringLiteral("; ")));
}

// ---- time ----

std::optional<QDateTime> PgEngine::ServerUtcTime() {
    try {
        // The epoch does not depend on the session's time zone or date style.
        Statement& s = Cached(QStringLiteral("SELECT extract(epoch FROM clock_timestamp())"));
        std::optional<QDateTime> out;
        if (s.Step()) {
            // Seconds with a fraction become whole milliseconds: 1.2346 gives 1235.
            // clock_timestamp moves on inside a transaction, where now() would stand still at its
            // start.
            out = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(s.Double(0) * 1000.0)), Qt::UTC);
        }
        s.Reset();
        return out;
    } catch (const HorvikError&) {
        return std::nullopt;
    }
}

}  // namespace horvik
