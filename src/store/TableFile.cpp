/*
 * Exports one table with its definition to a SQLite file of its own, reads such a file back, and
 * builds one record by record. Write takes the stored definition, lets CreateFileTables lay out
 * the file, then fills it through CopyRows or CopyAttached. A TableFile opens the result read-only
 * and checks it in its constructor; Scan, Verify and ReplaceInto then work from the m_db and m_def
 * set there. TableFileWriter fills a part file through Add, and Commit, the last call, gives it
 * its final name. SQLite failures are turned into HorvikError.
 */
#include "store/TableFile.h"

#include "core/HorvikError.h"
#include "store/Database.h"
#include "store/engine/Engine.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <optional>

namespace horvik {

namespace {

const QString kDefinitions = QString::fromLatin1(Database::kDefinitionsTable);
// The name the source connection gives the file while it copies into it.
const QString kCopySchema = QStringLiteral("hvt_copy");

// Takes the connection's own message, which is more precise than the text for the code, so it must
// run while db is still open. Without a connection the general text for rc has to do.
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc) {
    QString text = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw HorvikError(text, rc);
}

void Exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString text = error != nullptr ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw HorvikError(text, rc);
    }
}

// A statement on a table file's own connection.
class Stmt {
public:
    // A failed prepare leaves no statement behind, so throwing here, where the destructor will not
    // run, leaks nothing.
    Stmt(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK) ThrowSqlite(db, rc);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    [[nodiscard]] sqlite3_stmt* Get() const { return m_stmt; }
    // Parameter positions count from 1, while the columns in Text and Bytes count from 0.
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone on return. A
    // null QString is bound as empty text, not as NULL.
    void BindText(int position, const QString& text) const {
        const QByteArray utf8 = text.toUtf8();
        Check(sqlite3_bind_text64(m_stmt, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void Check(int rc) const {
        if (rc != SQLITE_OK) ThrowSqlite(m_db, rc);
    }
    // True while a row is available.
    bool Step() const {
        // Any result other than a row or the end is an error and throws, so a loop over Step
        // cannot mistake a failure for the end of the data.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        ThrowSqlite(m_db, rc);
    }
    void Reset() const { sqlite3_reset(m_stmt); }
    [[nodiscard]] QString Text(int column) const {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then counts the bytes of the converted form. NULL gives a null
        // QString.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return p == nullptr ? QString() : QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    [[nodiscard]] QByteArray Bytes(int column) const {
        // SQLite returns a null pointer for a blob of length zero too, so NULL and an empty blob
        // look alike here; a caller that must tell them apart checks the column type first.
        const void* p = sqlite3_column_blob(m_stmt, column);
        return p == nullptr ? QByteArray()
                            : QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// sqlite3_close_v2 accepts null and, if a statement is still open, puts off the real close until
// that statement is finalized.
struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Connection OpenFile(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    // SQLite usually hands back a connection even when opening fails, and it must be closed all
    // the same. Owning it before the check does that, after ThrowSqlite has read its message.
    Connection c(db);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc);
    return c;
}

// The storage class of a field kind; the same as the main database's, so rows copy unchanged.
QString StorageType(FieldKind kind) {
    // Must agree with the bind calls in CopyRows and TableFileWriter::Add: Money is an integer
    // count of units, dates and times are floating-point day numbers.
    switch (kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo:
            return QStringLiteral("TEXT");
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Boolean:
        case FieldKind::Enum:
        case FieldKind::Money:
            return QStringLiteral("INTEGER");
        case FieldKind::Float:
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return QStringLiteral("REAL");
        case FieldKind::Blob:
            return QStringLiteral("BLOB");
    }
    // Reached just for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return QStringLiteral("BLOB");
}

// Lists the fields in definition order, so a column's position in the result equals its index in
// def. Quoting is needed for names with a space, such as "Add Loc".
QString ColumnList(const TableDef& def, const QString& prefix = QString()) {
    QStringList columns;
    for (const FieldDef& f : def.Fields()) columns << prefix + Engine::Quote(f.name);
    return columns.join(QStringLiteral(", "));
}

// A count of 3 gives "?, ?, ?".
QString Placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The source table's own CREATE statement when its columns are the definition's fields in their order;
// a copy made under the same declarations lets the engine move whole records without decoding them.
std::optional<QString> SameShapeCreate(sqlite3* source, const TableDef& def) {
    // Names must match exactly, in case and in order, because CopyAttached selects with * and so
    // pairs columns by position. No result is not an error: Write then falls back to CopyRows.
    QStringList columns;
    Stmt info(source, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
    info.BindText(1, def.TableName());
    while (info.Step()) columns << info.Text(0);
    QStringList fields;
    for (const FieldDef& f : def.Fields()) fields << f.name;
    if (columns != fields) return std::nullopt;
    // The name is compared with case here, so a table created under a different spelling yields no
    // row and also takes the slower route.
    Stmt create(source, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"));
    create.BindText(1, def.TableName());
    if (!create.Step()) return std::nullopt;
    return create.Text(0);
}

// Expects a new, empty file. The definition row is written before the table itself, and the
// connection is left open for the caller to fill the table.
void CreateFileTables(sqlite3* file, const TableDef& def, const std::optional<QString>& createSql) {
    // Without a journal there is no rollback, and without syncing a crash can leave the file
    // broken. That is acceptable because a failed file is deleted, not repaired. The application
    // id is what the TableFile constructor looks for.
    Exec(file, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA application_id=%1; "
                              "PRAGMA user_version=%2")
                   .arg(TableFile::kApplicationId)
                   .arg(TableFile::kFormatVersion));
    Exec(file, QStringLiteral("CREATE TABLE ") + Engine::Quote(kDefinitions) +
                   QStringLiteral(" (\"TableKey\" TEXT PRIMARY KEY, \"TableName\" TEXT, \"Version\" TEXT, "
                                  "\"Definition\" TEXT)"));
    Stmt ins(file,
             QStringLiteral("INSERT INTO ") + Engine::Quote(kDefinitions) + QStringLiteral(" VALUES (?, ?, ?, ?)"));
    // The key is the name in upper case, so "Punch" is filed under "PUNCH"; the next column keeps
    // the spelling that the reader uses to find the table.
    ins.BindText(1, def.TableName().toUpper());
    ins.BindText(2, def.TableName());
    ins.BindText(3, def.VersionStamp());
    ins.BindText(4, def.Serialize());
    ins.Step();
    // The source's statement names no schema, so run on this connection it creates the table in
    // the new file.
    if (createSql) {
        Exec(file, *createSql);
        return;
    }
    // Columns are declared in definition order, which the INSERT statements without column names
    // rely on. Keys and indexes are left out; they travel in the serialized definition.
    QStringList columns;
    for (const FieldDef& f : def.Fields()) columns << Engine::Quote(f.name) + QLatin1Char(' ') + StorageType(f.kind);
    Exec(file, QStringLiteral("CREATE TABLE ") + Engine::Quote(def.TableName()) + QStringLiteral(" (") +
                   columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

// Both sides SQLite, the same table shape and no transaction open: the source connection attaches the
// file and copies in one statement that moves the records as they are stored.
// The condition of a range of UpdDate, with two parameters; empty without a range.
QString RangeCondition(const std::optional<TableFile::UpdatedRange>& updated) {
    // The range is half open: from 100 to before 101 takes 100.0 and 100.75 but not 101.0, so
    // adjoining ranges neither overlap nor leave a gap. A row whose UpdDate is NULL satisfies
    // neither comparison and is left out.
    if (!updated) return QString();
    const QString field = Engine::Quote(QStringLiteral("UpdDate"));
    return QStringLiteral(" WHERE ") + field + QStringLiteral(" >= ? AND ") + field + QStringLiteral(" < ?");
}

std::int64_t CopyAttached(sqlite3* source, const TableDef& def, const QString& path,
                          const std::optional<TableFile::UpdatedRange>& updated) {
    {
        // The path is bound as a parameter, so quotes in it need no escaping. The inner block
        // finalizes the statement before the copy starts.
        Stmt attach(source, QStringLiteral("ATTACH DATABASE ? AS ") + Engine::Quote(kCopySchema));
        attach.BindText(1, path);
        attach.Step();
    }
    // Detaches on every way out, exceptions included. It is declared before the copy statement so
    // that it is destroyed after it: SQLite refuses to detach a database that a statement is still
    // using.
    struct Detach {
        sqlite3* db;
        ~Detach() { sqlite3_exec(db, "DETACH DATABASE hvt_copy", nullptr, nullptr, nullptr); }
    } detach{source};
    const QString schema = Engine::Quote(kCopySchema);
    // These settings belong to a connection, not to the file, so those made by CreateFileTables on
    // its own connection have to be made again for the attached schema.
    Exec(source, QStringLiteral("PRAGMA %1.journal_mode=OFF; PRAGMA %1.synchronous=OFF").arg(schema));
    Stmt copy(source, QStringLiteral("INSERT INTO ") + schema + QLatin1Char('.') + Engine::Quote(def.TableName()) +
                          QStringLiteral(" SELECT * FROM main.") + Engine::Quote(def.TableName()) +
                          RangeCondition(updated));
    if (updated) {
        // RangeCondition adds the two parameters just when a range is given, and they are bound in
        // its order: the lower bound, then the upper.
        copy.Check(sqlite3_bind_double(copy.Get(), 1, Value(updated->from).ToNumber()));
        copy.Check(sqlite3_bind_double(copy.Get(), 2, Value(updated->before).ToNumber()));
    }
    copy.Step();
    return sqlite3_changes64(source);
}

// Any other engine, or a source inside a transaction: row by row through the engine's statements.
std::int64_t CopyRows(Engine& source, sqlite3* file, const TableDef& def,
                      const std::optional<TableFile::UpdatedRange>& updated) {
    std::unique_ptr<Statement> read =
        source.Prepare(QStringLiteral("SELECT ") + ColumnList(def) + QStringLiteral(" FROM ") +
                       Engine::Quote(def.TableName()) + RangeCondition(updated));
    if (updated) {
        read->Bind(1, Value(updated->from));
        read->Bind(2, Value(updated->before));
    }
    // One transaction around the loop spares SQLite a separate commit for every row.
    Exec(file, QStringLiteral("BEGIN"));
    Stmt insert(file, QStringLiteral("INSERT INTO ") + Engine::Quote(def.TableName()) + QStringLiteral(" VALUES (") +
                          Placeholders(def.FieldCount()) + QLatin1Char(')'));
    sqlite3_stmt* s = insert.Get();
    std::int64_t count = 0;
    while (read->Step()) {
        for (int i = 0; i < def.FieldCount(); ++i) {
            const int p = i + 1;
            if (read->IsNull(i)) {
                // Bindings survive a reset, so a NULL must be bound explicitly; otherwise the
                // value of the previous row would be written again.
                insert.Check(sqlite3_bind_null(s, p));
                continue;
            }
            // The kind decides how a value is read and bound, so Money passes as its integer and
            // dates as their doubles, with no conversion in between.
            switch (def.Field(i).kind) {
                case FieldKind::Link:
                case FieldKind::Text:
                case FieldKind::Memo:
                    insert.BindText(p, read->Text(i));
                    break;
                case FieldKind::Word:
                case FieldKind::Integer:
                case FieldKind::Boolean:
                case FieldKind::Enum:
                case FieldKind::Money:
                    insert.Check(sqlite3_bind_int64(s, p, read->Int64(i)));
                    break;
                case FieldKind::Float:
                case FieldKind::DateTime:
                case FieldKind::Date:
                case FieldKind::Time:
                    insert.Check(sqlite3_bind_double(s, p, read->Double(i)));
                    break;
                case FieldKind::Blob: {
                    const QByteArray bytes = read->Bytes(i);
                    insert.Check(sqlite3_bind_blob64(s, p, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                                     SQLITE_TRANSIENT));
                    break;
                }
            }
        }
        insert.Step();
        // SQLite rejects new bindings on a statement that has been stepped and not yet reset.
        insert.Reset();
        ++count;
    }
    Exec(file, QStringLiteral("COMMIT"));
    return count;
}

}  // namespace

QString TableFile::FileNameOf(const QString& tableName) { return tableName + QString::fromLatin1(kExtension); }

std::int64_t TableFile::Write(Database& source, const QString& tableName, const QString& path) {
    return Write(source, tableName, path, std::nullopt);
}

// Returns the number of records copied. The definition is looked up before the old file is
// removed, so a table without one leaves an existing file untouched.
std::int64_t TableFile::Write(Database& source, const QString& tableName, const QString& path,
                              const std::optional<UpdatedRange>& updated) {
    std::optional<TableDef> def = source.StoredDefinition(tableName);
    if (!def)
        throw HorvikError(QStringLiteral("The table ") + tableName + QStringLiteral(" has no stored definition."));
    // Opening with SQLITE_OPEN_CREATE would reuse an existing file, and creating the tables in it
    // would then fail.
    QFile::remove(path);
    try {
        auto* sqlite = dynamic_cast<SqliteEngine*>(&source.Db());
        std::optional<QString> createSql;
        // Inside a transaction the attached copy would become part of it and stay uncommitted
        // until it ended, so the row copy is used instead. An engine other than SQLite has no
        // connection to attach to.
        if (sqlite != nullptr && !source.InTransaction()) createSql = SameShapeCreate(sqlite->Handle(), *def);
        const bool attached = createSql.has_value();
        std::int64_t count = 0;
        {
            Connection file = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            CreateFileTables(file.get(), *def, createSql);
            if (!attached) count = CopyRows(source.Db(), file.get(), *def, updated);
            // Closed by hand so that the result can be checked. Plain sqlite3_close reports a
            // statement left open, where sqlite3_close_v2 would hide it.
            const int rc = sqlite3_close(file.release());
            if (rc != SQLITE_OK) throw HorvikError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
        }
        // Runs after the block above has closed the file, so the source connection finds the
        // tables complete and no other connection of this function holds the file.
        if (attached) count = CopyAttached(sqlite->Handle(), *def, path, updated);
        return count;
    } catch (const HorvikError& e) {
        // By now unwinding has closed the file's connection, so the partial file can be deleted
        // even where open files cannot be. The error code is passed on with the longer message.
        QFile::remove(path);
        throw HorvikError(QFileInfo(path).fileName() + QStringLiteral(" could not be written: ") + e.Text(), e.Code());
    }
}

// Checks go from cheap to specific: file present, application id, exactly one definition,
// definition not empty, columns as defined. The connection stays open for the object's lifetime.
TableFile::TableFile(const QString& path) : m_path(path) {
    // Why the file is refused; engine errors on the way are reasons too.
    struct Refusal {
        QString reason;
    };
    try {
        if (!QFileInfo(path).isFile()) throw Refusal{QStringLiteral("The file is missing.")};
        Connection c = OpenFile(path, SQLITE_OPEN_READONLY);
        m_db = c.release();
        // SQLite does not read the file when opening it, so a file that is no database at all
        // fails here, with an engine error that the second catch turns into a refusal.
        Stmt id(m_db, QStringLiteral("PRAGMA application_id"));
        if (!id.Step() || sqlite3_column_int(id.Get(), 0) != kApplicationId) {
            throw Refusal{QStringLiteral("It was not written by Horvik.")};
        }
        Stmt defs(m_db, QStringLiteral("SELECT \"TableName\", \"Definition\" FROM ") + Engine::Quote(kDefinitions));
        if (!defs.Step()) throw Refusal{QStringLiteral("It holds no table definition.")};
        const QString name = defs.Text(0);
        const QString text = defs.Text(1);
        // Name and definition were copied out first, because stepping again invalidates the column
        // values of the previous row.
        if (defs.Step()) throw Refusal{QStringLiteral("It holds more than one table definition.")};
        m_def = TableDef::Deserialize(name, text);
        if (name.isEmpty() || m_def.FieldCount() == 0) throw Refusal{QStringLiteral("Its table definition is empty.")};

        QStringList columns;
        Stmt info(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.BindText(1, name);
        while (info.Step()) columns << info.Text(0);
        QStringList fields;
        for (const FieldDef& f : m_def.Fields()) fields << f.name;
        // Order counts but case does not: columns "link, name" match fields "Link, Name", while
        // "Name, Link" is refused. Scan and ReplaceInto select by these field names, so a missing
        // one has to be found here.
        if (columns.join(QLatin1Char('\n')).compare(fields.join(QLatin1Char('\n')), Qt::CaseInsensitive) != 0) {
            throw Refusal{QStringLiteral("Its records do not match its table definition.")};
        }
        return;
    } catch (const Refusal& r) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here. The statements in the try block are already finalized at this point.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        Fail(r.reason);
    } catch (const HorvikError& e) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        Fail(e.Text());
    }
}

TableFile::~TableFile() { sqlite3_close_v2(m_db); }

// Does not return. In the constructor it is called after cleaning up, since it needs no more than
// m_path.
void TableFile::Fail(const QString& reason) const {
    throw HorvikError(QFileInfo(m_path).fileName() + QStringLiteral(" is not a table file. ") + reason);
}

std::int64_t TableFile::RecordCount() const {
    Stmt s(m_db, QStringLiteral("SELECT COUNT(*) FROM ") + Engine::Quote(m_def.TableName()));
    return s.Step() ? sqlite3_column_int64(s.Get(), 0) : 0;
}

// Reads through the whole database, which the constructor does not do, so it is a separate call
// for when the cost is worth it.
void TableFile::Verify() const {
    try {
        Stmt check(m_db, QStringLiteral("PRAGMA quick_check"));
        QStringList problems;
        while (check.Step()) {
            const QString line = check.Text(0);
            // quick_check returns a single row "ok" for a sound file and otherwise a row for each
            // problem found.
            if (line != QStringLiteral("ok")) problems << line;
        }
        // Caught just below, so problems found by the check and errors raised while reading get
        // the same "is damaged" wording.
        if (!problems.isEmpty()) throw HorvikError(problems.join(QStringLiteral("; ")));
    } catch (const HorvikError& e) {
        throw HorvikError(QFileInfo(m_path).fileName() + QStringLiteral(" is damaged: ") + e.Text(), e.Code());
    }
}

// Hands over the records one at a time, so the table is not held in memory as a whole. The visitor
// returns false to stop early. No order is requested, so callers must not count on one.
void TableFile::Scan(const std::function<bool(const Record&)>& visit) const {
    Stmt s(m_db,
           QStringLiteral("SELECT ") + ColumnList(m_def) + QStringLiteral(" FROM ") + Engine::Quote(m_def.TableName()));
    sqlite3_stmt* st = s.Get();
    while (s.Step()) {
        Record r(&m_def);
        for (int i = 0; i < m_def.FieldCount(); ++i) {
            // A NULL column is not set, so the field keeps what a newly made Record holds.
            if (sqlite3_column_type(st, i) == SQLITE_NULL) continue;
            switch (m_def.Field(i).kind) {
                case FieldKind::Link:
                case FieldKind::Text:
                case FieldKind::Memo:
                    r.Set(i, Value(s.Text(i)));
                    break;
                case FieldKind::Word:
                case FieldKind::Integer:
                case FieldKind::Enum:
                    r.Set(i, Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i))));
                    break;
                case FieldKind::Boolean:
                    // Any number other than zero counts as true, though TableFileWriter::Add
                    // writes just 0 and 1.
                    r.Set(i, Value(sqlite3_column_int64(st, i) != 0));
                    break;
                case FieldKind::Float:
                    r.Set(i, Value(sqlite3_column_double(st, i)));
                    break;
                case FieldKind::Money:
                    r.Set(i, Value(Money::FromUnits(sqlite3_column_int64(st, i))));
                    break;
                case FieldKind::DateTime:
                case FieldKind::Date:
                case FieldKind::Time:
                    r.Set(i, Value(DateTime(sqlite3_column_double(st, i))));
                    break;
                case FieldKind::Blob:
                    r.Set(i, Value(s.Bytes(i)));
                    break;
            }
        }
        if (!visit(r)) break;
    }
}

// Table, rows and definition are written under one transaction. Commit is the last step, so an
// exception on the way leaves before it is reached.
void TableFile::ReplaceInto(Database& target) const {
    Transaction tx(target);
    Engine& engine = target.Db();
    engine.CreateTable(m_def);
    // INSERT and the SELECT below use the same column list, so values pair up by name even if the
    // target's columns stand in another order.
    std::unique_ptr<Statement> insert = engine.Prepare(
        QStringLiteral("INSERT INTO ") + Engine::Quote(m_def.TableName()) + QStringLiteral(" (") + ColumnList(m_def) +
        QStringLiteral(") VALUES (") + Placeholders(m_def.FieldCount()) + QLatin1Char(')'));
    Stmt read(m_db, QStringLiteral("SELECT ") + ColumnList(m_def) + QStringLiteral(" FROM ") +
                        Engine::Quote(m_def.TableName()));
    sqlite3_stmt* st = read.Get();
    // Values move by their storage class, so what the file holds arrives unchanged, nulls included.
    while (read.Step()) {
        for (int i = 0; i < m_def.FieldCount(); ++i) {
            Value v;
            // Goes by what SQLite holds in the column, not by the field kind as Scan does: a Money
            // field stored as 12500 is bound as the integer 12500 and never becomes a Money value.
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    v = Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
                    break;
                case SQLITE_FLOAT:
                    v = Value(sqlite3_column_double(st, i));
                    break;
                case SQLITE_TEXT:
                    v = Value(read.Text(i));
                    break;
                case SQLITE_BLOB:
                    v = Value(read.Bytes(i));
                    break;
                default:
                    v = Value::Null();
                    break;
            }
            insert->Bind(i + 1, v);
        }
        insert->Step();
        insert->Reset();
    }
    target.StoreDefinition(m_def);
    tx.Commit();
}

// Opens the part file and prepares one INSERT that Add reuses. m_partPath is built from m_path
// because path has been moved from by then, so m_path must be declared before it in the class.
TableFileWriter::TableFileWriter(QString path, const TableDef& def)
    : m_path(std::move(path)), m_partPath(m_path + QStringLiteral(".part")), m_def(def) {
    // Clears a part file left by a run that ended early; its tables would make CreateFileTables
    // fail.
    QFile::remove(m_partPath);
    try {
        Connection file = OpenFile(m_partPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        m_db = file.release();
        CreateFileTables(m_db, def, std::nullopt);
        // Stays open across the Add calls until Commit ends it.
        Exec(m_db, QStringLiteral("BEGIN"));
        const QByteArray sql = (QStringLiteral("INSERT INTO ") + Engine::Quote(def.TableName()) +
                                QStringLiteral(" VALUES (") + Placeholders(def.FieldCount()) + QLatin1Char(')'))
                                   .toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &m_insert, nullptr);
        if (rc != SQLITE_OK) ThrowSqlite(m_db, rc);
    } catch (const HorvikError& e) {
        Fail(e.Text());
    }
}

// Without a successful Commit this discards the work and the target path gets no new file. After
// one, both handles are null and the part file has been renamed, so nothing is left to do.
TableFileWriter::~TableFileWriter() {
    sqlite3_finalize(m_insert);
    sqlite3_close_v2(m_db);
    QFile::remove(m_partPath);
}

void TableFileWriter::Fail(const QString& reason) const {
    throw HorvikError(QFileInfo(m_path).fileName() + QStringLiteral(" could not be written: ") + reason);
}

// Fields are taken by position, so the record must follow the layout of m_def. Must not be called
// after Commit, which finalizes the statement.
void TableFileWriter::Add(const Record& record) {
    const auto check = [this](int rc) {
        if (rc != SQLITE_OK) Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    };
    for (int i = 0; i < m_def.FieldCount(); ++i) {
        const int p = i + 1;
        const Value& v = record.Get(i);
        // Each parameter is bound anew for each record, so nothing carries over from the one
        // before. There is no branch for nulls: a null value is stored as whatever its conversion
        // yields.
        switch (m_def.Field(i).kind) {
            case FieldKind::Link:
            case FieldKind::Text:
            case FieldKind::Memo: {
                const QByteArray utf8 = v.ToString().toUtf8();
                check(sqlite3_bind_text64(m_insert, p, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                          SQLITE_TRANSIENT, SQLITE_UTF8));
                break;
            }
            case FieldKind::Word:
            case FieldKind::Integer:
            case FieldKind::Enum:
                check(sqlite3_bind_int64(m_insert, p, v.ToInteger()));
                break;
            case FieldKind::Boolean:
                check(sqlite3_bind_int64(m_insert, p, v.ToBool() ? 1 : 0));
                break;
            case FieldKind::Money:
                check(sqlite3_bind_int64(m_insert, p, v.ToMoney().Units()));
                break;
            case FieldKind::Float:
                check(sqlite3_bind_double(m_insert, p, v.ToNumber()));
                break;
            case FieldKind::DateTime:
            case FieldKind::Date:
            case FieldKind::Time:
                check(sqlite3_bind_double(m_insert, p, v.ToDateTime().Days()));
                break;
            case FieldKind::Blob: {
                const QByteArray bytes = v.ToBytes();
                check(sqlite3_bind_blob64(m_insert, p, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                          SQLITE_TRANSIENT));
                break;
            }
        }
    }
    if (sqlite3_step(m_insert) != SQLITE_DONE) Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // Needed before the next record can be bound. The count rises just after a successful insert.
    sqlite3_reset(m_insert);
    ++m_count;
}

void TableFileWriter::Commit() {
    try {
        Exec(m_db, QStringLiteral("COMMIT"));
        // The statement goes first, as sqlite3_close refuses a connection that still has one. Both
        // pointers are cleared so that the destructor does not release them a second time.
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        if (rc != SQLITE_OK) throw HorvikError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
    } catch (const HorvikError& e) {
        Fail(e.Text());
    }
    // QFile::rename does not overwrite, so an older file must go first. This waits until the new
    // one is committed and closed; a failure before this point leaves the older file in place.
    QFile::remove(m_path);
    if (!QFile::rename(m_partPath, m_path)) Fail(QStringLiteral("The file could not be renamed."));
}

}  // namespace horvik
