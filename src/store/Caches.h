#pragma once

#include "core/DateTime.h"
#include "store/MemTable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace horvik {

class ClockSetter;
class CurrentLocation;
class DataModule;
class Database;
class Tdb;

// The data module's in-memory copies of the small tables (PerMem, DeptMem, AcctMem, InMem, SPMem,
// LocMem, EstMem, and ResoMem with the structure of User) and their refresh with the changes other
// workstations made. Each copy but ResoMem is its table's own copy, so the write path keeps it in
// step. The tables must outlive this object.
class Caches {
public:
    // What the refresh remembers between its runs.
    struct RefreshState {
        DateTime lastRefresh;               // database time of the last refresh
        std::int64_t lastRefreshMs = 0;     // monotonic count at the last refresh
        std::int64_t lastFullReloadMs = 0;  // monotonic count at the last full reload
        DateTime lastSync;                  // the Current location's LastSync at the last full reload
    };

    // clockSetter sets the workstation's clock when the database's differs; null never sets it.
    Caches(DataModule& data, CurrentLocation& location, ClockSetter* clockSetter = nullptr);
    ~Caches();
    Caches(const Caches&) = delete;
    Caches& operator=(const Caches&) = delete;

    // Gives each copy its table's structure and makes it the table's own copy; the tables are open.
    void AttachCopies();

    // The copy named after the table with "MEM" appended (no case distinction), or none.
    [[nodiscard]] MemTable* FindMemTable(const QString& tableName) const;
    [[nodiscard]] MemTable& PerMem() const { return *m_per; }
    [[nodiscard]] MemTable& DeptMem() const { return *m_dept; }
    [[nodiscard]] MemTable& AcctMem() const { return *m_acct; }
    [[nodiscard]] MemTable& InMem() const { return *m_in; }
    [[nodiscard]] MemTable& SPMem() const { return *m_sp; }
    [[nodiscard]] MemTable& LocMem() const { return *m_loc; }
    [[nodiscard]] MemTable& EstMem() const { return *m_est; }
    [[nodiscard]] MemTable& ResoMem() const { return *m_reso; }

    // The process-wide notifications of every copy.
    [[nodiscard]] CopyHooks& Hooks() { return m_hooks; }

    // Renews this workstation's claim on the automatic tasks; nothing until the time clock sets it.
    std::function<void()> claimAutoWorkstation;
    // Rebuilds the clocked-in list and its totals from InMem; nothing until the time clock sets it.
    std::function<void()> clockedInListLoaded;

    // Everything afresh: the configuration record, every copy and the clocked-in list.
    void ReloadCaches();
    // Only what changed since the last refresh; a full reload when the location record is gone or
    // its LastSync moved on since the last full reload.
    void RefreshCaches();
    // Reads In into InMem in full and lets the clocked-in list follow.
    void ReloadClockedInList();

    [[nodiscard]] const RefreshState& State() const { return m_state; }

private:
    MemTable& AddCopy(const QString& name, Tdb& table, bool ownCopy);
    // Removes from the copies the records whose "Delete record" entries were logged at or after since.
    void RemoveDeletedRecords(DateTime since);
    [[nodiscard]] DateTime ConfiguredLastSync() const;

    DataModule& m_data;
    Database& m_db;
    CurrentLocation& m_location;
    ClockSetter* m_clockSetter;
    CopyHooks m_hooks;
    RefreshState m_state;

    struct Copy {
        std::unique_ptr<MemTable> copy;
        Tdb* table;
        bool ownCopy;
    };
    std::vector<Copy> m_copies;
    MemTable* m_per = nullptr;
    MemTable* m_dept = nullptr;
    MemTable* m_acct = nullptr;
    MemTable* m_in = nullptr;
    MemTable* m_sp = nullptr;
    MemTable* m_loc = nullptr;
    MemTable* m_est = nullptr;
    MemTable* m_reso = nullptr;
};

}  // namespace horvik
