/*
 * Keeps in-memory copies of small tables and brings them up to date. The constructor creates the
 * copies, AttachCopies then gives them their structure, and after that ReloadCaches fills them and
 * RefreshCaches fetches what changed. m_state carries the times that bound the next refresh: a
 * database time for comparing stamps and a monotonic count that shows how much time really passed.
 * Deleted records leave no row to fetch, so they are taken from the log.
 */
#include "store/Caches.h"

#include "core/Clock.h"
#include "core/LogCodes.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"

namespace horvik {

Caches::Caches(DataModule& data, CurrentLocation& location, ClockSetter* clockSetter)
    : m_data(data), m_db(data.Db()), m_location(location), m_clockSetter(clockSetter) {
    m_per = &AddCopy(QStringLiteral("PerMem"), data.Per(), true);
    m_dept = &AddCopy(QStringLiteral("DeptMem"), data.Dept(), true);
    m_acct = &AddCopy(QStringLiteral("AcctMem"), data.Acct(), true);
    m_in = &AddCopy(QStringLiteral("InMem"), data.In(), true);
    m_sp = &AddCopy(QStringLiteral("SPMem"), data.Sp(), true);
    m_loc = &AddCopy(QStringLiteral("LocMem"), data.Loc(), true);
    m_est = &AddCopy(QStringLiteral("EstMem"), data.Est(), true);
    // Filled from the report definitions, not from User itself.
    m_reso = &AddCopy(QStringLiteral("ResoMem"), data.User(), false);
}

Caches::~Caches() {
    for (Copy& c : m_copies) {
        // The table may point to a different copy by now; only a pointer to this object's copy is
        // cleared, so that the table is not left with a dangling one.
        if (c.table->ownCopy == c.copy.get()) c.table->ownCopy = nullptr;
    }
}

MemTable& Caches::AddCopy(const QString& name, Tdb& table, bool ownCopy) {
    // The MemTable lives behind a unique_ptr, so the reference returned here and the member
    // pointers made from it stay valid when the vector grows and moves its elements.
    m_copies.push_back(Copy{std::make_unique<MemTable>(name), &table, ownCopy});
    MemTable& copy = *m_copies.back().copy;
    copy.SetHooks(&m_hooks);
    return copy;
}

void Caches::AttachCopies() {
    for (Copy& c : m_copies) {
        c.copy->AttachCopy(*c.table);
        if (c.ownCopy) c.table->ownCopy = c.copy.get();
    }
}

MemTable* Caches::FindMemTable(const QString& tableName) const {
    const QString name = tableName + QStringLiteral("MEM");
    for (const Copy& c : m_copies) {
        if (c.copy->Name().compare(name, Qt::CaseInsensitive) == 0) return c.copy.get();
    }
    return nullptr;
}

DateTime Caches::ConfiguredLastSync() const { return m_location.Configuration().Date(Loc::LastSync); }

void Caches::ReloadCaches() {
    // A location record that is gone leaves the new-location defaults in the configuration record.
    (void)m_location.Load();
    const std::int64_t nowMs = m_db.TheClock().MonotonicMs();
    m_state.lastRefreshMs = nowMs;
    m_state.lastFullReloadMs = nowMs;
    m_state.lastRefresh = m_db.CheckedCurrentTime(m_clockSetter);
    if (claimAutoWorkstation) claimAutoWorkstation();
    // InMem is missing from the list because ReloadClockedInList loads it and then notifies;
    // ResoMem is not filled here at all.
    for (MemTable* copy : {m_per, m_dept, m_acct, m_sp, m_loc, m_est}) (void)copy->LoadCopy();
    ReloadClockedInList();
    m_state.lastSync = ConfiguredLastSync();
}

void Caches::RefreshCaches() {
    if (!m_location.Load()) {
        if (claimAutoWorkstation) claimAutoWorkstation();
        ReloadCaches();
        return;
    }
    if (claimAutoWorkstation) claimAutoWorkstation();
    // Imported changed data keeps its own stamps, which may lie before the last refresh.
    if (ConfiguredLastSync() > m_state.lastSync) {
        ReloadCaches();
        return;
    }

    // Taken before the copies are read: a change stamped while they are being read is then not
    // older than lastRefresh, and the next refresh picks it up.
    const DateTime now = m_db.CheckedCurrentTime(m_clockSetter);
    const std::int64_t nowMs = m_db.TheClock().MonotonicMs();
    const std::int64_t elapsedMs = nowMs - m_state.lastRefreshMs;
    m_state.lastRefreshMs = nowMs;
    // A clock set back since the last refresh would hide the changes stamped in between; the
    // monotonic count still knows how long ago the last refresh was.
    DateTime since = m_state.lastRefresh;
    // Last refresh at 10:00:00, 60000 ms gone, clock set back five minutes: now is 9:56:00,
    // byElapsed is 9:55:00, and since becomes 9:55:00. With a steady clock the two times nearly
    // agree.
    const DateTime byElapsed = now.AddSeconds(-static_cast<double>(elapsedMs) / 1000.0);
    if (byElapsed < since) since = byElapsed;

    const std::pair<MemTable*, Tdb*> order[] = {{m_per, &m_data.Per()},   {m_dept, &m_data.Dept()},
                                                {m_acct, &m_data.Acct()}, {m_sp, &m_data.Sp()},
                                                {m_est, &m_data.Est()},   {m_loc, &m_data.Loc()}};
    for (const auto& [copy, table] : order) (void)copy->RefreshCopy(*table, since);
    ReloadClockedInList();
    RemoveDeletedRecords(since);
    // Set last: if a step above throws, the next refresh still reaches back to the older time.
    m_state.lastRefresh = now;
}

void Caches::ReloadClockedInList() {
    (void)m_in->LoadCopy();
    if (clockedInListLoaded) clockedInListLoaded();
}

void Caches::RemoveDeletedRecords(DateTime since) {
    Tdb& log = m_data.Log();
    const Query deletes = Query()
                              .Where(LogTable::UpdDate, CompareOp::GreaterOrEqual, Value(since))
                              .Equals(LogTable::Code, static_cast<int>(LogCode::DeleteRecord))
                              .ByIndex(QStringLiteral("Updated"));
    for (const Record& entry : log.Select(deletes)) {
        // An entry for a table without a copy finds nothing and is passed over.
        MemTable* copy = FindMemTable(entry.Text(LogTable::FileID));
        // The copy reads the key as its key field's kind: Loc's is a number.
        if (copy != nullptr && copy->IsOpen()) copy->RemoveCopyRecord(entry.Get(LogTable::Key));
    }
}

}  // namespace horvik
