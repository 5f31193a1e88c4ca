/*
 * Runs SQL for the store over a single SQLite connection. OpenFile connects, applies the settings
 * and hands back an engine that owns the connection; after that, statements come from the engine's
 * cache or from Prepare, and scripts without results go through Execute. Values are bound, stepped
 * and read through SqliteStatement, and the transaction calls use the same cached statements.
 * SQLite failures are raised as HorvikError with the result code. Cached statements depend on the
 * connection and on the tables they name, so the cache is emptied before the connection closes or
 * a table is replaced.
 */
#include "store/engine/sqlite/SqliteEngine.h"

#include "core/HorvikError.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

namespace horvik {

namespace {

// The failures a person can act on name the file and what to do; the others keep the engine's text.
QString StorageText(int rc, const QString& path, const QString& engineText) {
    const QString file = QDir::toNativeSeparators(path);
    // Extended result codes keep the primary code in their low byte: SQLITE_READONLY_DBMOVED is
    // 1032, and 1032 & 0xff is 8, SQLITE_READONLY.
    switch (rc & 0xff) {
        case SQLITE_READONLY:
            return SqliteEngine::ReadOnlyText(path);
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return file + QStringLiteral(" is not a Horvik database or is damaged; restore a backup.");
        default:
            return engineText;
    }
}

// The name belongs to the connection, so it is copied here. A database in memory has no file and
// gives an empty text.
QString FileOf(sqlite3* db) {
    const char* name = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc) {
    // The message is the connection's latest one and has to be read before another call on it
    // replaces the text. Without a connection only the general text of the code is available.
    QString text = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw HorvikError(StorageText(rc, FileOf(db), text), rc);
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, const QString& sql) : m_db(db) {
        QByteArray utf8 = sql.toUtf8();
        // Only the first statement of the text is compiled, as the tail is not asked for; scripts
        // of several belong in Execute. The persistent flag tells SQLite that the statement will
        // be kept and reused. On failure m_stmt stays null, so throwing from the constructor leaks
        // nothing.
        int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                    &m_stmt, nullptr);
        if (rc != SQLITE_OK) ThrowSqlite(db, rc);
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Positions count from 1. Empty and Null are both stored as NULL, Money as its whole number of
    // units and DateTime as a floating-point number; ColumnType declares the columns to match.
    void Bind(int position, const Value& value) override {
        int rc = SQLITE_OK;
        switch (value.Kind()) {
            case ValueKind::Empty:
            case ValueKind::Null: rc = sqlite3_bind_null(m_stmt, position); break;
            case ValueKind::Integer: rc = sqlite3_bind_int64(m_stmt, position, value.ToInteger()); break;
            case ValueKind::Boolean: rc = sqlite3_bind_int(m_stmt, position, value.ToBool() ? 1 : 0); break;
            case ValueKind::Money: rc = sqlite3_bind_int64(m_stmt, position, value.ToMoney().Units()); break;
            case ValueKind::Number:
            case ValueKind::DateTime: rc = sqlite3_bind_double(m_stmt, position, value.ToNumber()); break;
            case ValueKind::String: {
                // The buffer ends with this block, before the statement runs, so SQLITE_TRANSIENT
                // makes SQLite take its own copy. The bytes below are handled the same way.
                QByteArray utf8 = value.ToString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case ValueKind::Bytes: {
                QByteArray bytes = value.ToBytes();
                rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) ThrowSqlite(m_db, rc);
    }

    bool Step() override {
        // SQLite's value pointers die when the row moves on, so the remembered cell is forgotten
        // first.
        m_cellColumn = -1;
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            // SQLite's change counter keeps the figure of the last write, so after a read it would
            // report rows this statement never touched; a read therefore counts 0.
            m_changes = sqlite3_stmt_readonly(m_stmt) != 0 ? 0 : sqlite3_changes64(m_db);
            return false;
        }
        // Resetting makes the statement usable again and releases what it held; the error text
        // stays on the connection for ThrowSqlite.
        sqlite3_reset(m_stmt);
        ThrowSqlite(m_db, rc);
    }

    void Reset() override {
        m_cellColumn = -1;
        // The result is ignored because it only repeats the failure of the last Step, which has
        // been thrown already.
        sqlite3_reset(m_stmt);
        // sqlite3_reset keeps the bindings; without this, a parameter not bound in the next use
        // would silently carry its old value.
        sqlite3_clear_bindings(m_stmt);
    }

    [[nodiscard]] bool IsNull(int column) const override { return sqlite3_value_type(Cell(column)) == SQLITE_NULL; }
    [[nodiscard]] std::int64_t Int64(int column) const override { return sqlite3_value_int64(Cell(column)); }
    [[nodiscard]] double Double(int column) const override { return sqlite3_value_double(Cell(column)); }
    [[nodiscard]] QString Text(int column) const override {
        // The text is asked for before its length, since the call may convert the cell: an integer
        // 120 becomes "120", and only then is the length 3.
        sqlite3_value* cell = Cell(column);
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return p == nullptr ? QString() : QString::fromUtf8(p, sqlite3_value_bytes(cell));
    }
    // The view points into SQLite's memory for the current row, so copy it before the next Step or
    // Reset, or before reading the same cell as another type. NULL gives an empty view, not
    // nullopt.
    [[nodiscard]] std::optional<QByteArrayView> Utf8(int column) const override {
        sqlite3_value* cell = Cell(column);
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return QByteArrayView(p, p == nullptr ? 0 : sqlite3_value_bytes(cell));
    }
    [[nodiscard]] QByteArray Bytes(int column) const override {
        sqlite3_value* cell = Cell(column);
        // SQLite returns a null pointer for NULL and for a blob of length zero, so both come back
        // empty; IsNull tells them apart.
        const void* p = sqlite3_value_blob(cell);
        return p == nullptr ? QByteArray() : QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(cell));
    }
    [[nodiscard]] int ColumnCount() const override { return sqlite3_column_count(m_stmt); }
    [[nodiscard]] std::int64_t AffectedRows() const override { return m_changes; }

private:
    // A row's reader asks a column for its kind and then its value: the column is looked up once. The
    // connection is worked by one thread only, so the row's own value may be read in place.
    [[nodiscard]] sqlite3_value* Cell(int column) const {
        if (column != m_cellColumn) {
            m_cell = sqlite3_column_value(m_stmt, column);
            m_cellColumn = column;
        }
        return m_cell;
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    // Set when a run reaches its end; until then it still holds the count of the previous run.
    std::int64_t m_changes = 0;
    mutable sqlite3_value* m_cell = nullptr;
    // -1 matches no column and forces a fresh lookup. Only the last column asked for is
    // remembered.
    mutable int m_cellColumn = -1;
};

}  // namespace

QString SqliteEngine::ReadOnlyText(const QString& path) {
    return QStringLiteral("The database ") + QDir::toNativeSeparators(path) + QStringLiteral(" is read-only.");
}

QString SqliteEngine::DatabaseFile(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
}

std::unique_ptr<SqliteEngine> SqliteEngine::OpenFolder(const QString& folder, OpenMode mode) {
    auto engine = OpenFile(DatabaseFile(folder), mode);
    // OpenFile has set the absolute folder of the file; Location is to return the folder as the
    // caller wrote it.
    engine->m_folder = folder;
    return engine;
}

std::unique_ptr<SqliteEngine> SqliteEngine::OpenFile(const QString& path, OpenMode mode) {
    sqlite3* db = nullptr;
    // A connection is worked by one thread only, so its calls need no lock of their own: reading a row
    // calls the library once or twice a column.
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually hands out a connection even when opening fails, and it must still be
        // closed. The message lives in that connection, so it is copied first.
        sqlite3_close(db);
        throw HorvikError(StorageText(rc, path, text + QStringLiteral(": ") + path), rc);
    }
    // From here the engine owns the connection, so it is closed if one of the settings below
    // throws.
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, path, QFileInfo(path).absolutePath()));
    // Comes before the settings, which may themselves meet a lock held by another connection.
    engine->SetLockTimeout(10);
    // A read-only file keeps the journal mode it was written with.
    engine->Execute(QString::fromLatin1(mode == OpenMode::ReadOnly ? kReadOnlySettings : kConnectionSettings));
    return engine;
}

SqliteEngine::SqliteEngine(sqlite3* db, QString path, QString folder)
    : m_db(db), m_path(std::move(path)), m_folder(std::move(folder)) {}

SqliteEngine::~SqliteEngine() {
    // Finalizes the cached statements while the connection is still there. sqlite3_close_v2 then
    // defers the real close until statements still held through Shared or Prepare are finalized
    // too.
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

// The cache owns the statement: the reference is dead after CreateTable or DropTable, and a second
// call with the same text rewinds the statement while the first user may still be reading it.
Statement& SqliteEngine::Cached(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) it = m_cache.insert(sql, std::make_shared<SqliteStatement>(m_db, sql));
    // A cached statement handed out by reference starts each use afresh.
    Statement& s = **it;
    s.Reset();
    return s;
}

// Unlike Cached, this does not reset the statement, and the caller's share keeps it alive when the
// cache is emptied. It is still the same object Cached returns for this text.
std::shared_ptr<Statement> SqliteEngine::Shared(const QString& sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) it = m_cache.insert(sql, std::make_shared<SqliteStatement>(m_db, sql));
    return *it;
}

// Stays outside the cache, so two readers can walk the same SQL independently.
std::unique_ptr<Statement> SqliteEngine::Prepare(const QString& sql) {
    return std::make_unique<SqliteStatement>(m_db, sql);
}

void SqliteEngine::Execute(const QString& sql) {
    char* error = nullptr;
    // Runs the statements of a script in turn, stops at the first failure and discards any rows.
    // The error text is allocated by SQLite, hence the copy and the sqlite3_free.
    int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString text = error != nullptr ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw HorvikError(StorageText(rc, m_path, text), rc);
    }
}

// Prepared once: every punch begins and commits a transaction.
void SqliteEngine::Begin() {
    Statement& begin = Cached(QStringLiteral("BEGIN IMMEDIATE"));
    begin.Step();
    begin.Reset();
    // Reached only once the write lock is held; if waiting for it times out, Step throws and the
    // flag stays false.
    m_inTransaction = true;
}

void SqliteEngine::Commit() {
    Statement& commit = Cached(QStringLiteral("COMMIT"));
    // When this throws, m_inTransaction stays true until Rollback clears it.
    commit.Step();
    commit.Reset();
    m_inTransaction = false;
}

// A deferred transaction holds the snapshot of its first read and takes no write lock.
void SqliteEngine::BeginRead() {
    // m_inTransaction is left alone, so InTransaction does not report a read snapshot.
    Statement& begin = Cached(QStringLiteral("BEGIN"));
    begin.Step();
    begin.Reset();
}

void SqliteEngine::EndRead() {
    // Autocommit is on when no transaction is open, for instance after SQLite rolled back by
    // itself on an error; a COMMIT would then fail.
    if (sqlite3_get_autocommit(m_db) != 0) return;
    Statement& end = Cached(QStringLiteral("COMMIT"));
    end.Step();
    end.Reset();
}

void SqliteEngine::Rollback() {
    // Cleared first so that the flag is right even if ROLLBACK throws or SQLite has already ended
    // the transaction.
    m_inTransaction = false;
    if (sqlite3_get_autocommit(m_db) == 0) Execute(QStringLiteral("ROLLBACK"));
}

// SQLite counts in milliseconds, so 10 becomes 10000; zero or less turns waiting off.
void SqliteEngine::SetLockTimeout(int seconds) { sqlite3_busy_timeout(m_db, seconds * 1000); }

std::optional<std::int64_t> SqliteEngine::DataVersion() {
    // The number changes when another connection commits to the file, not on this connection's own
    // commits; OwnChanges covers those. Only a comparison of two readings means anything.
    Statement& s = Cached(QStringLiteral("PRAGMA data_version"));
    const std::int64_t version = s.Step() ? s.Int64(0) : 0;
    s.Reset();
    return version;
}

std::int64_t SqliteEngine::OwnChanges() const { return sqlite3_total_changes64(m_db); }

bool SqliteEngine::TableExists(const QString& table) {
    Statement& s = Cached(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    s.Bind(1, Value(table));
    bool found = s.Step();
    // A found row leaves the statement in mid-read; the reset ends that read and its hold on the
    // database.
    s.Reset();
    return found;
}

QStringList SqliteEngine::ListTables() {
    QStringList names;
    Statement& s = Cached(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (s.Step()) names << s.Text(0);
    s.Reset();
    return names;
}

QString SqliteEngine::ColumnType(const FieldDef& field) const {
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo: return QStringLiteral("TEXT");
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Boolean:
        case FieldKind::Enum:
        case FieldKind::Money: return QStringLiteral("INTEGER");
        case FieldKind::Float:
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time: return QStringLiteral("REAL");
        case FieldKind::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

void SqliteEngine::CreateTable(const TableDef& def) {
    // Statements that name the table go stale when it is replaced.
    m_cache.clear();
    // An existing table of this name is lost with its rows.
    DropTable(def.TableName());
    // Serves the primary key and the indexes alike. COLLATE has to stand before DESC, and a
    // descending index applies DESC to each of its fields.
    auto indexColumns = [&def](const IndexDef& ix) {
        QStringList parts;
        for (const QString& f : ix.fields) {
            QString part = Quote(f);
            if (ix.IsCaseInsensitive() && def.Field(def.FieldIndex(f)).IsText()) part += QStringLiteral(" COLLATE NOCASE");
            if (ix.IsDescending()) part += QStringLiteral(" DESC");
            parts << part;
        }
        return parts.join(QStringLiteral(", "));
    };
    // The table itself becomes the tree of a unique key; the rows, unlike rowid tables, then come in key
    // order when no order is asked for.
    const IndexDef* clustered = nullptr;
    if (def.KeyOrdered()) {
        // With several unique keys the last one wins; with none, the table stays an ordinary rowid
        // table.
        for (const IndexDef& ix : def.Indexes()) {
            if (ix.IsKey() && ix.IsUnique()) clustered = &ix;
        }
    }
    QStringList columns;
    for (const FieldDef& f : def.Fields()) columns << Quote(f.name) + QLatin1Char(' ') + ColumnType(f);
    if (clustered != nullptr) columns << QStringLiteral("PRIMARY KEY (") + indexColumns(*clustered) + QLatin1Char(')');
    Execute(QStringLiteral("CREATE TABLE ") + Quote(def.TableName()) + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QLatin1Char(')') +
            (clustered != nullptr ? QStringLiteral(" WITHOUT ROWID") : QString()));
    for (const IndexDef& ix : def.Indexes()) {
        // The clustered key is already the table itself, so a separate index would only store it
        // twice.
        if (&ix == clustered || !def.Built(ix)) continue;
        // Index names are shared by the whole database in SQLite, so the table name goes in front:
        // two tables can then both have an index DateTime.
        Execute(QStringLiteral("CREATE ") + (ix.IsUnique() ? QStringLiteral("UNIQUE ") : QString()) +
                QStringLiteral("INDEX ") + Quote(def.TableName() + QLatin1Char('.') + ix.name) +
                QStringLiteral(" ON ") + Quote(def.TableName()) + QStringLiteral(" (") + indexColumns(ix) +
                QLatin1Char(')'));
    }
}

void SqliteEngine::DropTable(const QString& table) {
    // An unfinished read in a cached statement would make SQLite refuse the drop as locked.
    m_cache.clear();
    Execute(QStringLiteral("DROP TABLE IF EXISTS ") + Quote(table));
}

// An empty path or one such as ":memory:" has no file that could go away and counts as present.
// The connection itself is not tried.
bool SqliteEngine::Ping() { return m_path.isEmpty() || m_path.startsWith(QLatin1Char(':')) || QFileInfo::exists(m_path); }

}  // namespace horvik
