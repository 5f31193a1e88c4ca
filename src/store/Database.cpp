/*
 * Runs the program's work on one engine: it keeps the tables and their stored definitions, tells
 * the time, writes log entries and wraps transactions. The outermost Transaction begins, and on
 * Commit writes the record counters gathered on the way into the ID table before the engine
 * commits; without Commit its destructor rolls back. Counters of a committed transaction are
 * remembered for the next one as long as nothing else has changed the data. Work queued with
 * AfterCommit runs once the commit has succeeded and is dropped on rollback.
 */
#include "store/Database.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "core/TextFormats.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace horvik {

namespace {

const QString kDefinitions = QString::fromLatin1(Database::kDefinitionsTable);
// A lost server is retried for about a minute before the loss is reported.
constexpr int kHeadlessReconnectAttempts = 60;
constexpr unsigned long kReconnectPauseMs = 1000;

void RequireTimeZone() {
    if (!QTimeZone::systemTimeZone().isValid()) {
        throw HorvikError(QStringLiteral("Invalid time zone settings.  Check your device time zone settings."), 0,
                          true);
    }
}

}  // namespace

Database::Database(std::unique_ptr<Engine> engine, const Clock& clock, const ProgramLog* programLog)
    : m_engine(std::move(engine)), m_clock(clock), m_programLog(programLog) {
    RequireTimeZone();
    // Two workstations meeting a new database at once queue on the write lock instead of colliding.
    Transaction tx(*this);
    m_engine->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + Engine::Quote(kDefinitions) +
                      QStringLiteral(" (\"TableKey\" TEXT PRIMARY KEY, \"TableName\" TEXT, \"Version\" TEXT, "
                                     "\"Definition\" TEXT)"));
    tx.Commit();
}

Database::~Database() {
    // Tables hold statements of the engine; they go first.
    m_tables.clear();
}

Tdb& Database::AddTable(std::unique_ptr<Tdb> table) {
    m_tables.push_back(std::move(table));
    return *m_tables.back();
}

Tdb* Database::FindTable(const QString& name) const {
    for (const auto& t : m_tables) {
        if (t->TableName().compare(name, Qt::CaseInsensitive) == 0) return t.get();
    }
    return nullptr;
}

std::optional<TableDef> Database::StoredDefinition(const QString& table) {
    Statement& s = m_engine->Cached(QStringLiteral("SELECT \"Definition\" FROM ") + Engine::Quote(kDefinitions) +
                                    QStringLiteral(" WHERE \"TableKey\" = ?"));
    s.Bind(1, Value(table.toUpper()));
    std::optional<TableDef> def;
    if (s.Step()) def = TableDef::Deserialize(table, s.Text(0));
    s.Reset();
    return def;
}

void Database::StoreDefinition(const TableDef& def) {
    // Delete and insert stand in one transaction, so a failure between them keeps the old
    // definition. Inside a caller's transaction the outer commit decides.
    Transaction tx(*this);
    Statement& del = m_engine->Cached(QStringLiteral("DELETE FROM ") + Engine::Quote(kDefinitions) +
                                      QStringLiteral(" WHERE \"TableKey\" = ?"));
    del.Bind(1, Value(def.TableName().toUpper()));
    del.Step();
    del.Reset();
    Statement& ins = m_engine->Cached(QStringLiteral("INSERT INTO ") + Engine::Quote(kDefinitions) +
                                      QStringLiteral(" (\"TableKey\", \"TableName\", \"Version\", \"Definition\") "
                                                     "VALUES (?, ?, ?, ?)"));
    ins.Bind(1, Value(def.TableName().toUpper()));
    ins.Bind(2, Value(def.TableName()));
    ins.Bind(3, Value(def.VersionStamp()));
    ins.Bind(4, Value(def.Serialize()));
    ins.Step();
    ins.Reset();
    tx.Commit();
}

void Database::WriteLogEntry(int code, const QString& fileId, const QString& key, const QString& data) {
    Tdb* log = FindTable(QStringLiteral("Log"));
    if (log == nullptr || !log->IsOpen()) {
        // Before the Log table is open, entries go to the program log; with no program log either
        // they are dropped.
        if (m_programLog != nullptr) m_programLog->WriteProgramLog(code, fileId, key, data);
        return;
    }
    Record entry = log->NewImage();
    entry.Set(LogTable::FileID, Value(fileId));
    entry.Set(LogTable::Key, Value(key));
    entry.Set(LogTable::Code, Value(code));
    entry.Set(LogTable::Data, Value(data));
    log->InsertImage(entry, {}, false);
}

DateTime Database::CurrentTime(bool utc) {
    QDateTime now;
    if (m_useServerTime) {
        if (std::optional<QDateTime> server = m_engine->ServerUtcTime()) now = *server;
    }
    // Still invalid when server time is off or the server gave none; the workstation's clock then
    // steps in.
    if (!now.isValid()) now = m_clock.NowUtc();
    if (utc) {
        QDateTime u = now.toUTC();
        return DateTime::FromParts(u.date().year(), u.date().month(), u.date().day(), u.time().hour(),
                                   u.time().minute(), u.time().second(), u.time().msec());
    }
    return LocalOf(now);
}

// The offset of the hour is found once: each conversion to local time asks the system for its zone again.
// An hour in which the offset changes is converted each time.
DateTime Database::LocalOf(const QDateTime& utc) {
    constexpr std::int64_t kMsPerHour = 3'600'000;
    const std::int64_t ms = utc.toMSecsSinceEpoch();
    // Rounds down for times before 1970 too: -1 ms belongs to hour -1, where plain division would
    // give 0.
    const std::int64_t hour = ms >= 0 ? ms / kMsPerHour : -((-ms + kMsPerHour - 1) / kMsPerHour);
    if (!m_offsetHour || *m_offsetHour != hour) {
        const int first = QDateTime::fromMSecsSinceEpoch(hour * kMsPerHour, Qt::UTC).toLocalTime().offsetFromUtc();
        const int last =
            QDateTime::fromMSecsSinceEpoch((hour + 1) * kMsPerHour - 1, Qt::UTC).toLocalTime().offsetFromUtc();
        // The hour's first and last millisecond differ in offset, so no single value fits. The
        // cache is emptied and this time converted on its own.
        if (first != last) {
            m_offsetHour.reset();
            return DateTime::FromLocal(utc.toLocalTime());
        }
        m_offsetHour = hour;
        m_offsetMs = std::int64_t{first} * 1000;
    }
    // The local clock time is read off as if it were UTC, which needs no zone lookup: 10:30 UTC
    // with an offset of 7200 s reads as 12:30.
    const QDateTime shifted = QDateTime::fromMSecsSinceEpoch(ms + m_offsetMs, Qt::UTC);
    const QDate d = shifted.date();
    const QTime t = shifted.time();
    return DateTime::FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

DateTime Database::CheckedCurrentTime(ClockSetter* setter) {
    // The zone may have changed since the last check (daylight saving, the user's settings).
    tzset();
    // An offset found under the old zone would otherwise be used until the hour is over.
    m_offsetHour.reset();
    RequireTimeZone();
    m_lastClockCheckMs = m_clock.MonotonicMs();
    std::optional<QDateTime> server = m_useServerTime ? m_engine->ServerUtcTime() : std::nullopt;
    if (!server) return DateTime::FromLocal(m_clock.NowUtc().toLocalTime());

    const QDateTime workstation = m_clock.NowUtc();
    // Positive when the workstation is behind the server. Rounding comes before the test: 10.4 s
    // becomes 10 and is left alone, 10.5 s becomes 11 and is corrected if there is a setter.
    const double diffSeconds = std::round(static_cast<double>(workstation.msecsTo(*server)) / 1000.0);
    if (std::fabs(diffSeconds) > 10.0 && setter != nullptr) {
        QString error;
        const QDateTime serverLocal = server->toLocalTime();
        if (setter->SetLocal(serverLocal, &error)) {
            WriteLogEntry(static_cast<int>(LogCode::ComputerTimeCorrected), QString(), QString(),
                          QStringLiteral("Computer time set from ") + FileDateTimeText(DateTime::FromLocal(workstation.toLocalTime())) +
                              QStringLiteral(" to ") + FileDateTimeText(DateTime::FromLocal(serverLocal)));
        } else if (m_programLog != nullptr) {
            m_programLog->WriteProgramLog(static_cast<int>(LogCode::Information), QString(), QString(),
                                          QStringLiteral("Computer time not set: ") + error);
        }
    }
    return DateTime::FromLocal(server->toLocalTime());
}

Database::CounterState* Database::Counter(const QString& table) {
    auto it = m_counters.find(table);
    return it == m_counters.end() ? nullptr : &it->second;
}

// Keyed by the table object's own name, so no case folding is needed on this path.
void Database::SetCounter(const QString& table, CounterState state) { m_counters[table] = state; }

// Gives 1 when the ID table, the field or the record is not there, and 0 for a negative stored
// value. A record found here spares FlushCounters its own query.
std::uint32_t Database::StoredCounter(const QString& counterField) {
    Tdb* ids = FindTable(QStringLiteral("ID"));
    if (ids == nullptr || !ids->IsOpen() || !ids->Def().HasField(counterField)) return 1;
    const std::optional<Record> row = ids->First(Query());
    if (!row) return 1;
    m_idRecordSeen = true;
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, row->Int(ids->Def().FieldIndex(counterField))));
}

void Database::AfterCommit(std::function<void()> work) {
    if (m_engine->InTransaction()) {
        // Queued work keeps its order; outside a transaction there is nothing to wait for and it
        // runs at once.
        m_afterCommit.push_back(std::move(work));
    } else {
        work();
    }
}

void Database::EnsureConnected() {
    if (!m_engine->IsConnectionLost()) return;
    if (connectionLost) connectionLost();
    QString last;
    // Blocks the calling thread: 60 failed tries with a 1000 ms pause after each make 60 s plus
    // the time of the tries. The last error's text goes into the exception.
    for (int attempt = 0; attempt < kHeadlessReconnectAttempts; ++attempt) {
        try {
            m_engine->Reconnect();
            return;
        } catch (const HorvikError& e) {
            last = e.Text();
        }
        QThread::msleep(kReconnectPauseMs);
    }
    throw HorvikError(QStringLiteral("Server connection lost.  ") + last);
}

void Database::BeginTransaction() {
    EnsureConnected();
    try {
        m_engine->Begin();
    } catch (const HorvikError&) {
        // A server restarted since the last request: nothing of this transaction is lost yet.
        if (!m_engine->IsConnectionLost()) throw;
        EnsureConnected();
        m_engine->Begin();
    }
    m_counters.clear();
    m_idRecordSeen = false;
    m_afterCommit.clear();
    // Another connection's commit, or a write of this one outside the write path, makes the remembered
    // counters stale; the engine's data version tells the first, the count of own changes the second.
    m_transactionStart.reset();
    if (const std::optional<std::int64_t> version = m_engine->DataVersion()) {
        m_transactionStart = ChangeMark{*version, m_engine->OwnChanges()};
    }
    // With {5, 40} remembered, {5, 40} now keeps the counters, while {6, 40} or {5, 41} drops
    // them. An engine that gives no data version remembers nothing.
    if (!m_transactionStart || m_rememberedMark != m_transactionStart) {
        m_remembered.clear();
        m_idRecordRemembered = false;
        m_rememberedMark.reset();
    }
    m_idRecordSeen = m_idRecordRemembered;
}

// Valid inside a transaction only, since BeginTransaction is what throws out stale values.
const Database::CounterState* Database::RememberedCounter(const QString& table) const {
    auto it = m_remembered.find(table);
    return it == m_remembered.end() ? nullptr : &it->second;
}

// Returns whether the ID record is known to exist, which CommitTransaction remembers. When there
// are counters but the ID table is not open, they are not written.
bool Database::FlushCounters() {
    if (m_counters.empty()) return m_idRecordSeen;
    Tdb* ids = FindTable(QStringLiteral("ID"));
    if (ids == nullptr || !ids->IsOpen()) return false;
    const QString table = Engine::Quote(ids->TableName());
    const bool hasRecord = m_idRecordSeen || ids->First(Query()).has_value();
    if (!hasRecord) {
        Statement& ins = m_engine->Cached(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (\"ID\") VALUES (?)"));
        ins.Bind(1, Value(static_cast<std::int64_t>(m_context.location)));
        ins.Step();
        ins.Reset();
    }
    // Each table's UPDATE text is built once and kept by name. An empty text is kept too and marks
    // a table with no counter field, which is then skipped without a new lookup. There is no
    // WHERE, so the ID table is taken to hold a single record.
    for (const auto& [name, state] : m_counters) {
        auto known = m_counterUpdates.find(name);
        if (known == m_counterUpdates.end()) {
            QString sql;
            Tdb* t = FindTable(name);
            const int field = t == nullptr ? -1 : ids->Def().FieldIndex(t->CounterFieldName());
            if (field >= 0) {
                sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                      Engine::Quote(ids->Def().Field(field).name) + QStringLiteral(" = ?");
            }
            known = m_counterUpdates.emplace(name, sql).first;
        }
        if (known->second.isEmpty()) continue;
        Statement& s = m_engine->Cached(known->second);
        s.Bind(1, Value(static_cast<std::int64_t>(state.next)));
        s.Step();
        s.Reset();
    }
    return true;
}

void Database::CommitTransaction() {
    // Written before the engine commits, so the counters and the records that used them are saved
    // or lost together.
    const bool idRecordThere = FlushCounters();
    m_engine->Commit();
    // Reached only after a successful commit, so remembered counters are committed ones. The mark
    // counts this transaction's own writes, the flush included: started at {5, 40} with three
    // counted changes it becomes {5, 43}, which the next begin compares.
    if (m_transactionStart) {
        for (const auto& [name, state] : m_counters) m_remembered[name] = state;
        m_idRecordRemembered = idRecordThere;
        m_rememberedMark = ChangeMark{m_transactionStart->dataVersion, m_engine->OwnChanges()};
    }
    m_transactionStart.reset();
    m_counters.clear();
    m_idRecordSeen = false;
    // Moved out first, because a queued piece of work may begin a transaction, and
    // BeginTransaction clears m_afterCommit.
    std::vector<std::function<void()>> work = std::move(m_afterCommit);
    m_afterCommit.clear();
    for (auto& w : work) w();
}

std::optional<Database::ChangeMark> Database::MarkedRead(const std::function<void()>& read) {
    std::optional<std::int64_t> version;
    // The version is fetched within the same read as the data, so the mark fits what was read. In
    // a transaction no mark is given, as the data may still be rolled back.
    if (!InTransaction()) {
        m_engine->BeginRead();
        try {
            version = m_engine->DataVersion();
            read();
        } catch (...) {
            m_engine->EndRead();
            throw;
        }
        m_engine->EndRead();
    } else {
        read();
    }
    if (!version) return std::nullopt;
    return ChangeMark{*version, m_engine->OwnChanges()};
}

void Database::RollbackTransaction() {
    m_transactionStart.reset();
    m_counters.clear();
    m_idRecordSeen = false;
    m_afterCommit.clear();
    m_engine->Rollback();
}

// Only the outermost object owns the transaction. A nested one neither commits nor rolls back, so
// its changes wait for the outer one.
Transaction::Transaction(Database& db) : m_db(db), m_owner(!db.InTransaction()) {
    if (m_owner) m_db.BeginTransaction();
}

Transaction::~Transaction() {
    if (m_owner && !m_done) {
        try {
            m_db.RollbackTransaction();
        } catch (...) {
            // A failed rollback leaves the engine to discard the transaction with the connection.
        }
    }
}

void Transaction::Commit() {
    if (m_done) return;
    if (m_owner) m_db.CommitTransaction();
    // Set last: when the commit throws, the flag stays false and the owner's destructor rolls
    // back.
    m_done = true;
}

}  // namespace horvik
