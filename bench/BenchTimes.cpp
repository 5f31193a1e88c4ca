/*
 * Fills and opens the databases the benchmarks run on, and reads the inbox straight through SQLite
 * as a yardstick for the mail list. Employees come first, because AddEmployees returns the links
 * that FillTimeRecords and FillInbox put into their records. PreparedOffice checks a folder's
 * record counts and calls the fill callback only when they differ or the folder fails to open.
 * RawInboxSelect has a connection of its own to the same file, so it sees only what the filling
 * functions have committed.
 */
#include "BenchTimes.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QDir>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

#include <iterator>

namespace horvik::bench {

// The list of employees must not be empty: both the day and the employee of a record come from
// dividing by its size.
void FillTimeRecords(Database& db, const Tdb& times, const std::vector<QString>& employees, int count,
                     DateTime start, int noteEvery) {
    const TableDef& def = times.Def();
    // Must match the array values below entry for entry, since the columns are named from this
    // list and the values bound by position.
    const int fields[] = {Times::Link,  Times::UpdLoc, Times::UpdDate, Times::UpdWS,   Times::AddLoc, Times::AddDate,
                          Times::AddWS, Times::Emp,    Times::InDate,  Times::OutDate, Times::TimeHT, Times::Notes};
    QStringList columns;
    QStringList params;
    for (int f : fields) {
        columns << Engine::Quote(def.Field(f).name);
        params << QStringLiteral("?");
    }
    std::unique_ptr<Statement> insert =
        db.Db().Prepare(QStringLiteral("INSERT INTO ") + Engine::Quote(def.TableName()) + QStringLiteral(" (") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const int perDay = static_cast<int>(employees.size());
    Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        // Integer division moves to the next day after a full round of employees: with 200 of
        // them, i = 399 is employee 199 on day 1 and i = 400 is employee 0 on day 2.
        const DateTime in = start.AddDays(static_cast<double>(i / perDay));
        // Testing noteEvery first keeps a zero out of the remainder; with 10, records 0, 10, 20
        // and so on get the note.
        const bool noted = noteEvery > 0 && i % noteEvery == 0;
        const Value values[] = {Link::Make(0, static_cast<std::uint32_t>(i + 1)),
                                0,
                                in.AddDays(0.5),
                                QStringLiteral("BENCH"),
                                0,
                                in.AddDays(0.5),
                                QStringLiteral("BENCH"),
                                employees[static_cast<std::size_t>(i % perDay)],
                                in,
                                in.AddDays(8.0 / 24.0),
                                0,
                                noted ? QStringLiteral("Corrected by the manager") : QString()};
        // SQLite accepts new values only on a statement that has been reset, and it numbers
        // parameters from 1, hence p + 1.
        insert->Reset();
        for (int p = 0; p < static_cast<int>(std::size(values)); ++p) insert->Bind(p + 1, values[p]);
        insert->Step();
    }
    insert->Reset();
    tx.Commit();
}

std::vector<QString> AddEmployees(Database& db, Tdb& per, int count, const std::function<void(Record&)>& more) {
    std::vector<QString> links;
    Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        Record r = per.NewImage();
        r.Set(Per::ID, Value(QStringLiteral("E%1").arg(i)));
        r.Set(Per::Name, Value(QStringLiteral("Employee %1").arg(i)));
        // Runs after ID and Name are set and before the insert, so the callback can replace both
        // and its changes are stored with the record.
        if (more) more(r);
        per.InsertImage(r);
        links.push_back(r.Text(Per::Link));
    }
    tx.Commit();
    return links;
}

// Each part takes references to earlier ones, so the order is fixed: database, tables, location,
// then the caches, which are loaded last.
BenchOffice::BenchOffice(const QString& folder, const QString& workstation) {
    db = std::make_unique<Database>(SqliteEngine::OpenFolder(folder), clock, nullptr);
    db->Context().workstation = workstation;
    data = std::make_unique<DataModule>(*db);
    data->OpenAll();
    location = std::make_unique<CurrentLocation>(*db, LocationFolders{});
    location->Choose();
    location->Apply();
    schema::RebuildIdCounters(*db, false);
    caches = std::make_unique<Caches>(*data, *location);
    caches->AttachCopies();
    caches->ReloadCaches();
}

// Takes the parts down in reverse. The database goes after this body and the clock it was given
// goes last, as members are destroyed in reverse order of declaration.
BenchOffice::~BenchOffice() {
    caches.reset();
    location.reset();
    data.reset();
}

BenchOffice& PreparedOffice(const QString& folder, const QString& workstation, int employees, int timeRecords,
                            const std::function<void(BenchOffice&)>& fill) {
    // The first call decides: later calls get the same office back without a look at their
    // arguments, so a program can prepare only one folder this way.
    static std::unique_ptr<BenchOffice> office;
    if (office) return *office;
    try {
        office = std::make_unique<BenchOffice>(folder, workstation);
        if (office->data->Times().RecordCount() != timeRecords || office->data->Per().RecordCount() != employees)
            office.reset();
    } catch (const HorvikError&) {
        office.reset();
    }
    if (!office) {
        std::fprintf(stderr, "building the database of %d employees and %d time records ...\n", employees,
                     timeRecords);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        office = std::make_unique<BenchOffice>(folder, workstation);
        fill(*office);
        // Closing and opening again runs the constructor over the filled tables, so the ID
        // counters and the in-memory copies are made from the new records.
        office.reset();
        office = std::make_unique<BenchOffice>(folder, workstation);
    }
    return *office;
}

void FillInbox(BenchOffice& office, const std::vector<QString>& employees, int count, int senders,
               bool someAnonymous) {
    Tdb& mail = office.data->Mail();
    Transaction tx(*office.db);
    for (int i = 0; i < count; ++i) {
        Record r = mail.NewImage();
        r.Set(Mail::To, Value(employees.front()));
        // Index 0 is the recipient, so senders start at 1: with 3 senders the indexes run 1, 2, 3,
        // 1. This needs senders of at least 1 and one employee more than that.
        r.Set(Mail::From, Value(employees[static_cast<std::size_t>(1 + i % senders)]));
        r.Set(Mail::Subject, Value(QStringLiteral("Message %1").arg(i)));
        r.Set(Mail::Priority, Value(static_cast<std::int64_t>(i % 3)));
        r.Set(Mail::Private, Value(i % 2 == 0));
        if (someAnonymous) r.Set(Mail::Anonymous, Value(i % 5 == 0));
        r.Set(Mail::Msg, Value(QStringLiteral("Please look at the hours of week %1 before Friday.").arg(i % 52)));
        mail.InsertImage(r, {}, false);
    }
    tx.Commit();
}

struct RawInboxSelect::Handles {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
};

RawInboxSelect::RawInboxSelect(const QString& folder, const QString& owner)
    : m_handles(std::make_unique<Handles>()), m_owner(owner.toUtf8()) {
    const QByteArray path = SqliteEngine::DatabaseFile(folder).toUtf8();
    sqlite3_open_v2(path.constData(), &m_handles->db, SQLITE_OPEN_READONLY, nullptr);
    // The WHERE clause fixes Read and To, so the rows come out in order of Add Date alone.
    sqlite3_prepare_v2(m_handles->db,
                       "SELECT \"Link\", \"Read\", \"Priority\", \"Add Date\", \"From\", \"To\", \"Subject\", "
                       "\"Private\", \"Anonymous\", \"Msg\" FROM \"Mail\" WHERE \"Read\" = 0 AND \"To\" = ?1 "
                       "ORDER BY \"Read\", \"To\", \"Add Date\"",
                       -1, &m_handles->select, nullptr);
}

RawInboxSelect::~RawInboxSelect() {
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(m_handles->select);
    sqlite3_close(m_handles->db);
}

std::size_t RawInboxSelect::Read() {
    sqlite3_stmt* select = m_handles->select;
    auto text = [select](int column) {
        // Copies at once, because SQLite's pointer holds only until the next step; a NULL column
        // has length 0 and becomes an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                                 sqlite3_column_bytes(select, column));
    };
    std::vector<QStringList> read;
    sqlite3_bind_text(select, 1, m_owner.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(select) == SQLITE_ROW) {
        read.push_back({text(0), QString::number(sqlite3_column_int(select, 1)),
                        QString::number(sqlite3_column_int(select, 2)),
                        QString::number(sqlite3_column_double(select, 3)), text(4), text(5), text(6),
                        QString::number(sqlite3_column_int(select, 7)), QString::number(sqlite3_column_int(select, 8)),
                        text(9)});
    }
    // Without this the next call of Read could not bind the owner again.
    sqlite3_reset(select);
    return read.size();
}

}  // namespace horvik::bench
