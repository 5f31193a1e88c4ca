#pragma once

#include "core/Clock.h"
#include "core/HorvikError.h"
#include "core/DateTime.h"
#include "core/ProgramLog.h"
#include "core/Progress.h"
#include "core/TextFormats.h"
#include "store/EnumRegistry.h"
#include "store/Hooks.h"
#include "store/engine/Engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace horvik {

class Tdb;

// Who and where the writes of this program come from: stamped into the audit fields.
struct WorkContext {
    QString workstation;
    std::uint16_t location = 0;  // the Current location's number
    QString userLink;            // the logged-in employee, empty when nobody is
};

// The main database and its tables (the data module): the engine connection, the tables in their
// opening order, the process-wide write switches, the change log writer and "now".
class Database {
public:
    static constexpr const char* kDefinitionsTable = "HorvikDefinitions";

    Database(std::unique_ptr<Engine> engine, const Clock& clock, const ProgramLog* programLog);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] Engine& Db() { return *m_engine; }
    [[nodiscard]] const Clock& TheClock() const { return m_clock; }
    [[nodiscard]] WorkContext& Context() { return m_context; }
    [[nodiscard]] const WorkContext& Context() const { return m_context; }
    [[nodiscard]] const DisplayFormats& Formats() const { return m_formats; }
    void SetFormats(DisplayFormats formats) { m_formats = std::move(formats); }
    [[nodiscard]] EnumRegistry& Enums() { return m_enums; }
    [[nodiscard]] const EnumRegistry& Enums() const { return m_enums; }
    [[nodiscard]] const ProgramLog* ProgramLogFile() const { return m_programLog; }

    // Tables of the data module, kept in the order they were added (the opening order).
    Tdb& AddTable(std::unique_ptr<Tdb> table);
    [[nodiscard]] Tdb* FindTable(const QString& name) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Tdb>>& Tables() const { return m_tables; }

    // Process-wide switches, all on in normal work.
    bool auditStamping = true;
    bool copySync = true;
    bool changeLog = true;

    // Appends an entry to the Log table, or to the program log file while the Log table is not open.
    void WriteLogEntry(int code, const QString& fileId, const QString& key, const QString& data);

    // The program's "now": the server's clock when the engine has one and server time is used, else
    // the workstation's; local time unless utc is asked for.
    [[nodiscard]] DateTime CurrentTime(bool utc = false);
    void SetUseServerTime(bool use) { m_useServerTime = use; }

    // Told once when the server connection is found lost, before the reconnect attempts (the message
    // window); it may throw to give up. The attempts go on for about a minute, then the loss is reported.
    std::function<void()> connectionLost;
    // Reconnects when the server connection was lost; a no-op otherwise.
    void EnsureConnected();
    // Whether the database answers now, tried once without the reconnect window (the time clock asks
    // before a punch while it may queue punches).
    [[nodiscard]] bool IsReachable() { return m_engine->InTransaction() || m_engine->Ping(); }
    // Runs a read again once after the connection was found lost outside a transaction.
    template <typename Read>
    auto Retrying(Read read) -> decltype(read()) {
        try {
            return read();
        } catch (const HorvikError&) {
            if (InTransaction() || !m_engine->IsConnectionLost()) throw;
        }
        EnsureConnected();
        return read();
    }

    // The progress window of long work inside the store (restructure handlers).
    [[nodiscard]] Progress& TheProgress() { return m_progress != nullptr ? *m_progress : m_noProgress; }
    void SetProgress(Progress* progress) { m_progress = progress; }

    // Hooks called after a record was written or deleted outside an in-memory copy.
    std::function<void(Tdb&, const Record&)> recordChanged;
    std::function<void(Tdb&, const Value& key)> recordDeleted;
    void SetInfoEvaluator(InfoExpressionEvaluator* evaluator) { m_infoEvaluator = evaluator; }
    void SetRelations(RelationResolver* relations) { m_relations = relations; }
    [[nodiscard]] InfoExpressionEvaluator* InfoEvaluator() const { return m_infoEvaluator; }
    [[nodiscard]] RelationResolver* Relations() const { return m_relations; }

    // The stored definition of a table, as the last create or restructure wrote it.
    [[nodiscard]] std::optional<TableDef> StoredDefinition(const QString& table);
    void StoreDefinition(const TableDef& def);
    // Called by OpenChecked when a table's stored definition differs from its code definition.
    std::function<void(Tdb&, const TableDef& stored)> restructure;

    // The clock-checking form of CurrentTime: when the server's clock differs from the workstation's by
    // more than 10 seconds, the workstation's clock is set (where the process may; else skipped and
    // logged). Returns local "now".
    DateTime CheckedCurrentTime(ClockSetter* setter);
    [[nodiscard]] std::int64_t LastClockCheckMs() const { return m_lastClockCheckMs; }

    // Transactions: an outer one is joined by inner calls. Used through the Transaction guard.
    [[nodiscard]] bool InTransaction() const { return m_engine->InTransaction(); }

    // Link counters handed out inside the running transaction, written to the ID table at commit.
    // "floored" tells that the table's last link of this location was already taken into account.
    struct CounterState {
        std::uint32_t next = 1;
        bool floored = false;
    };
    [[nodiscard]] CounterState* Counter(const QString& table);
    void SetCounter(const QString& table, CounterState state);
    // The counter a field of the ID record holds (1 when the field or the record is missing), as read in
    // the running transaction; the commit then knows the record is there to be updated.
    [[nodiscard]] std::uint32_t StoredCounter(const QString& counterField);
    // Drops the counters of the running transaction, after the ID record was rewritten.
    void ForgetCounters() {
        m_counters.clear();
        m_idRecordSeen = false;
        ForgetRememberedCounters();
    }
    // What this connection can tell of the database at a moment: the engine's data version and the
    // rows it had changed itself. Two equal marks mean that nothing was committed in between.
    struct ChangeMark {
        std::int64_t dataVersion = 0;
        std::int64_t ownChanges = 0;
        bool operator==(const ChangeMark&) const = default;
    };
    // Runs a read in one snapshot of the database and gives the mark of that snapshot; none inside a
    // write transaction or when the engine cannot tell.
    std::optional<ChangeMark> MarkedRead(const std::function<void()>& read);
    // Inside a write transaction: nothing was committed between the mark and the transaction's start,
    // so what was read then is what is stored now.
    [[nodiscard]] bool UnchangedSince(const std::optional<ChangeMark>& mark) const {
        return mark && m_transactionStart && *mark == *m_transactionStart;
    }
    // The counters the last committed transaction left, while the engine tells that nothing but those
    // transactions wrote since: the ID record and the link floors are then not read again.
    [[nodiscard]] const CounterState* RememberedCounter(const QString& table) const;
    // For writes that may move links or counters past the write path (direct posts, a table reopened).
    void ForgetRememberedCounters() {
        m_counterUpdates.clear();
        m_remembered.clear();
        m_rememberedMark.reset();
        m_transactionStart.reset();
    }
    // Work to do once the outermost transaction has committed (keeping in-memory copies in step).
    void AfterCommit(std::function<void()> work);

private:
    friend class Transaction;
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // Returns whether the ID record is there now.
    bool FlushCounters();
    [[nodiscard]] DateTime LocalOf(const QDateTime& utc);

    std::unique_ptr<Engine> m_engine;
    const Clock& m_clock;
    const ProgramLog* m_programLog;
    WorkContext m_context;
    DisplayFormats m_formats;
    EnumRegistry m_enums;
    std::vector<std::unique_ptr<Tdb>> m_tables;
    bool m_useServerTime = true;
    InfoExpressionEvaluator* m_infoEvaluator = nullptr;
    RelationResolver* m_relations = nullptr;
    std::map<QString, CounterState> m_counters;
    bool m_idRecordSeen = false;  // the running transaction read the ID record
    std::map<QString, CounterState> m_remembered;
    // The statement that writes each table's counter, made at its first commit; none where the ID
    // record has no field for the table. Made again when a table is reopened.
    std::map<QString, QString> m_counterUpdates;
    bool m_idRecordRemembered = false;
    // The mark when the remembered counters were flushed; the mark the running transaction began with.
    std::optional<ChangeMark> m_rememberedMark;
    std::optional<ChangeMark> m_transactionStart;
    std::vector<std::function<void()>> m_afterCommit;
    std::int64_t m_lastClockCheckMs = 0;
    std::optional<std::int64_t> m_offsetHour;  // the hour since the epoch whose offset m_offsetMs holds
    std::int64_t m_offsetMs = 0;
    Progress* m_progress = nullptr;
    NoProgress m_noProgress;
};

// Starts a transaction unless one is active; rolls it back unless committed. A guard that joined an
// outer transaction leaves commit and rollback to the outer owner.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    [[nodiscard]] bool Owns() const { return m_owner; }

private:
    Database& m_db;
    bool m_owner;
    bool m_done = false;
};

}  // namespace horvik
