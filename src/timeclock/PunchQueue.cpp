/*
 * Keeps punches in a SQLite file, where they can be listed, changed and removed until they have
 * been dealt with. Opening checks a file with content read-only first, and creates the tables when
 * there is no content yet. The entry methods then run prepared statements on the one shared
 * connection, with values bound by position, and SQLite's errors come out as HorvikError.
 * kColumns, EntryOf, BindValues and the INSERT and UPDATE texts share one column order and have to
 * change together. The SQL texts write the states as numbers, 0 for waiting and 1 for refused.
 */
#include "timeclock/PunchQueue.h"

#include "core/HorvikError.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace horvik {

namespace {

constexpr const char* kFormatName = "Horvik punch queue";
constexpr int kFormatVersion = 1;

// EntryOf reads these by position, from 0 for Seq to 20 for Reason, so a column put in the middle
// shifts the numbers there.
constexpr const char* kColumns =
    "Seq, Id, Workstation, PunchMs, StartMs, ClockChecked, Employee, Action, PauseType, Job, Phase, Dept, "
    "NewNotes, OldNotes, Item, Production, LunchMinutes, LunchStartMs, OutTyped, State, Reason";

// One prepared statement, finalized on every way out.
class Stmt {
public:
    // A failed prepare leaves m_stmt null, so throwing here, which skips the destructor, leaves no
    // statement behind.
    Stmt(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
            Fail();
        }
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Positions count from 1, while the columns of Text, Int and Double count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when Bind
    // returns and the statement runs later.
    Stmt& Bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, std::int64_t value) {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    Stmt& Bind(int i, double value) {
        sqlite3_bind_double(m_stmt, i, value);
        return *this;
    }
    // True while a row is ready to be read, false once the statement has finished. The INSERT,
    // UPDATE and DELETE statements here do their whole work in one call and give false.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    [[nodiscard]] QString Text(int c) const {
        // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
        // bytes of that same text. A NULL column gives a null QString.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return bytes == nullptr ? QString() : QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, c));
    }
    [[nodiscard]] std::int64_t Int(int c) const { return sqlite3_column_int64(m_stmt, c); }
    [[nodiscard]] double Double(int c) const { return sqlite3_column_double(m_stmt, c); }

private:
    [[noreturn]] void Fail() const { throw HorvikError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Reads the current row, so the statement's last Step must have returned true.
QueuedPunch EntryOf(const Stmt& s) {
    QueuedPunch e;
    e.sequence = s.Int(0);
    e.id = s.Text(1);
    e.workstation = s.Text(2);
    e.punchTime = FromTotalMs(s.Int(3));
    e.startTime = FromTotalMs(s.Int(4));
    e.clockChecked = s.Int(5) != 0;
    e.employee = s.Text(6);
    e.action = static_cast<PunchAction>(s.Int(7));
    e.pauseType = static_cast<PauseType>(s.Int(8));
    e.job = s.Text(9);
    e.phase = s.Text(10);
    e.department = s.Text(11);
    e.newNotes = s.Text(12);
    e.oldNotes = s.Text(13);
    e.item = s.Text(14);
    e.production = s.Double(15);
    e.lunchMinutes = static_cast<int>(s.Int(16));
    const std::int64_t lunch = s.Int(17);
    // 0 in the column means that there is no lunch start; BindValues writes it that way for a zero
    // DateTime.
    e.lunchStart = lunch == 0 ? DateTime() : FromTotalMs(lunch);
    e.outTimeTyped = s.Int(18) != 0;
    e.state = static_cast<QueuedPunch::State>(s.Int(19));
    e.reason = s.Text(20);
    return e;
}

// Binds the entry's values after position "from", in the order of kColumns after Seq and Id; returns
// the last position bound.
int BindValues(Stmt& s, const QueuedPunch& e, int from) {
    // Append passes 1, because the id takes position 1, and gets positions 2 to 20 filled. Update
    // passes 0, gets 1 to 19 filled and binds the id at 20.
    int i = from;
    s.Bind(++i, e.workstation);
    s.Bind(++i, TotalMs(e.punchTime));
    s.Bind(++i, TotalMs(e.startTime));
    // The explicit int64 chooses the overload: a plain int converts equally well to int64 and to
    // double, and the call would be ambiguous.
    s.Bind(++i, std::int64_t{e.clockChecked ? 1 : 0});
    s.Bind(++i, e.employee);
    s.Bind(++i, std::int64_t{static_cast<int>(e.action)});
    s.Bind(++i, std::int64_t{static_cast<int>(e.pauseType)});
    s.Bind(++i, e.job);
    s.Bind(++i, e.phase);
    s.Bind(++i, e.department);
    s.Bind(++i, e.newNotes);
    s.Bind(++i, e.oldNotes);
    s.Bind(++i, e.item);
    s.Bind(++i, e.production);
    s.Bind(++i, std::int64_t{e.lunchMinutes});
    s.Bind(++i, e.lunchStart.IsZero() ? std::int64_t{0} : TotalMs(e.lunchStart));
    s.Bind(++i, std::int64_t{e.outTimeTyped ? 1 : 0});
    s.Bind(++i, std::int64_t{static_cast<int>(e.state)});
    s.Bind(++i, e.reason);
    return i;
}

// Whether an existing SQLite file is one of our queues, read without writing anything to it.
bool IsOurQueue(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    bool ours = false;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        try {
            // A missing table makes the prepare throw, which counts as not ours, and so does
            // another version number. The statement ends with the try block, before the close
            // below, because sqlite3_close refuses a connection that still has statements.
            Stmt s(db, QStringLiteral("SELECT Format, Version FROM HorvikPunchQueue"));
            ours = s.Step() && s.Text(0) == QLatin1String(kFormatName) && s.Int(1) == kFormatVersion;
        } catch (const HorvikError&) {
            ours = false;
        }
    }
    // This also runs after a failed open, since SQLite usually hands out a handle even then.
    // Closing a null handle does nothing.
    sqlite3_close(db);
    return ours;
}

}  // namespace

QString ActionWord(PunchAction action) {
    switch (action) {
        case PunchAction::ClockIn:
            return QStringLiteral("in");
        case PunchAction::ClockOut:
            return QStringLiteral("out");
        case PunchAction::Switch:
            return QStringLiteral("switch");
        case PunchAction::Pause:
            return QStringLiteral("pause");
        case PunchAction::Resume:
            return QStringLiteral("resume");
        case PunchAction::LogIn:
        case PunchAction::LogOut:
            break;
    }
    return QString();
}

QString NewQueueEntryId() {
    // sodium_init gives 1 when the library was already set up, which is fine, and a negative
    // number on failure. The static runs it once and keeps the answer, so after a failure later
    // calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw HorvikError(QStringLiteral("The system's random generator is not available."));
    std::array<unsigned char, 16> bits{};
    randombytes_buf(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bits.data()), static_cast<qsizetype>(bits.size())).toHex());
}

PunchQueue::PunchQueue(const QString& path) : m_path(path) {
    const QFileInfo info(path);
    // An empty file counts as new and gets the tables, like a missing one.
    const bool existing = info.exists() && info.size() > 0;
    // The check comes before the file is opened for writing, because switching the journal mode
    // below would already change a foreign database.
    if (existing && !IsOurQueue(path)) throw HorvikError(QString::fromLatin1(kNotAQueueText).arg(path));
    QDir().mkpath(info.absolutePath());
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw HorvikError(text);
    }
    // A lock held by another connection is waited for up to 10 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 10'000);
    // The destructor does not run when a constructor throws, so the connection is closed in the
    // catch. Closing also rolls back a transaction that is still open.
    try {
        // Every append is on the disk when it returns (one sync of the write-ahead log); an append cut
        // short by a crash never reached the log's commit and is not read back.
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        if (!existing) {
            // Two programs may find the file missing at the same moment. BEGIN IMMEDIATE lets one
            // write at a time, and the NOT EXISTS conditions make the second one keep the tables
            // and the single header row it finds.
            Execute("BEGIN IMMEDIATE");
            Execute("CREATE TABLE IF NOT EXISTS HorvikPunchQueue (Format TEXT NOT NULL, Version INTEGER NOT NULL)");
            // AUTOINCREMENT does not give the number of a removed entry to a new one, so Seq keeps
            // telling the order of appending. UNIQUE makes a second append with the same Id fail.
            Execute(
                "CREATE TABLE IF NOT EXISTS Entries (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Id TEXT NOT NULL UNIQUE, "
                "Workstation TEXT, PunchMs INTEGER, StartMs INTEGER, ClockChecked INTEGER, Employee TEXT, "
                "Action INTEGER, PauseType INTEGER, Job TEXT, Phase TEXT, Dept TEXT, NewNotes TEXT, OldNotes TEXT, "
                "Item TEXT, Production REAL, LunchMinutes INTEGER, LunchStartMs INTEGER, OutTyped INTEGER, "
                "State INTEGER, Reason TEXT)");
            Stmt header(m_db, QStringLiteral("INSERT INTO HorvikPunchQueue (Format, Version) SELECT ?, ? WHERE NOT "
                                             "EXISTS (SELECT 1 FROM HorvikPunchQueue)"));
            header.Bind(1, QString::fromLatin1(kFormatName)).Bind(2, std::int64_t{kFormatVersion});
            (void)header.Step();
            Execute("COMMIT");
        }
    } catch (const HorvikError&) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

// The statements are locals of the methods, so none is left to hold the connection open here.
PunchQueue::~PunchQueue() { sqlite3_close(m_db); }

void PunchQueue::Execute(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases it.
        const QString text = QString::fromUtf8(error != nullptr ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw HorvikError(text);
    }
}

QueuedPunch PunchQueue::Append(QueuedPunch entry) {
    if (entry.id.isEmpty()) entry.id = NewQueueEntryId();
    Stmt s(m_db, QStringLiteral("INSERT INTO Entries (Id, Workstation, PunchMs, StartMs, ClockChecked, Employee, "
                                "Action, PauseType, Job, Phase, Dept, NewNotes, OldNotes, Item, Production, "
                                "LunchMinutes, LunchStartMs, OutTyped, State, Reason) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    s.Bind(1, entry.id);
    (void)BindValues(s, entry, 1);
    (void)s.Step();
    // Seq is the INTEGER PRIMARY KEY and therefore the rowid of the row just inserted.
    entry.sequence = sqlite3_last_insert_rowid(m_db);
    return entry;
}

std::vector<QueuedPunch> PunchQueue::Entries(bool waitingOnly) const {
    // Seq decides between punches of the same millisecond, so two entries at 5000 come back in the
    // order they were appended.
    Stmt s(m_db, QStringLiteral("SELECT ") + QString::fromLatin1(kColumns) + QStringLiteral(" FROM Entries") +
                     (waitingOnly ? QStringLiteral(" WHERE State = 0") : QString()) +
                     QStringLiteral(" ORDER BY PunchMs, Seq"));
    std::vector<QueuedPunch> entries;
    while (s.Step()) entries.push_back(EntryOf(s));
    return entries;
}

std::optional<QueuedPunch> PunchQueue::Find(const QString& id) const {
    Stmt s(m_db, QStringLiteral("SELECT ") + QString::fromLatin1(kColumns) + QStringLiteral(" FROM Entries WHERE Id = ?"));
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    return EntryOf(s);
}

int PunchQueue::WaitingCount() const {
    Stmt s(m_db, QStringLiteral("SELECT COUNT(*) FROM Entries WHERE State = 0"));
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

int PunchQueue::Count() const {
    Stmt s(m_db, QStringLiteral("SELECT COUNT(*) FROM Entries"));
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

bool PunchQueue::HasWaiting(const QString& employee) const {
    Stmt s(m_db, QStringLiteral("SELECT 1 FROM Entries WHERE State = 0 AND Employee = ? LIMIT 1"));
    s.Bind(1, employee);
    return s.Step();
}

// An id that is not in the queue changes nothing and raises no error; the same holds for Update
// and Remove.
void PunchQueue::SetState(const QString& id, QueuedPunch::State state, const QString& reason) {
    Stmt s(m_db, QStringLiteral("UPDATE Entries SET State = ?, Reason = ? WHERE Id = ?"));
    s.Bind(1, std::int64_t{static_cast<int>(state)}).Bind(2, reason).Bind(3, id);
    (void)s.Step();
}

// Rewrites the values, state and reason included, and leaves Id and Seq alone, so a changed
// entry.sequence is not stored. A changed punchTime moves the entry to another place in Entries.
void PunchQueue::Update(const QueuedPunch& entry) {
    Stmt s(m_db, QStringLiteral("UPDATE Entries SET Workstation = ?, PunchMs = ?, StartMs = ?, ClockChecked = ?, "
                                "Employee = ?, Action = ?, PauseType = ?, Job = ?, Phase = ?, Dept = ?, NewNotes = ?, "
                                "OldNotes = ?, Item = ?, Production = ?, LunchMinutes = ?, LunchStartMs = ?, "
                                "OutTyped = ?, State = ?, Reason = ? WHERE Id = ?"));
    const int last = BindValues(s, entry, 0);
    s.Bind(last + 1, entry.id);
    (void)s.Step();
}

bool PunchQueue::HasRefusedBefore(const QueuedPunch& entry) const {
    // "Before" follows the order of Entries. For an entry at 5000 with Seq 7, a refused one at
    // 4000 counts, and so does one at 5000 with Seq 3, but not one at 5000 with Seq 9.
    Stmt s(m_db, QStringLiteral("SELECT 1 FROM Entries WHERE State = 1 AND Employee = ? AND Id <> ? AND (PunchMs < ? "
                                "OR (PunchMs = ? AND Seq < ?)) LIMIT 1"));
    const std::int64_t ms = TotalMs(entry.punchTime);
    s.Bind(1, entry.employee).Bind(2, entry.id).Bind(3, ms).Bind(4, ms).Bind(5, entry.sequence);
    return s.Step();
}

void PunchQueue::Remove(const std::vector<QString>& ids) {
    if (ids.empty()) return;
    // BEGIN stands outside the try, because when it fails there is no transaction to roll back.
    // After that the ids go together or, on an error, none of them goes.
    Execute("BEGIN IMMEDIATE");
    try {
        for (const QString& id : ids) Remove(id);
        Execute("COMMIT");
    } catch (const HorvikError&) {
        Execute("ROLLBACK");
        throw;
    }
}

void PunchQueue::Remove(const QString& id) {
    Stmt s(m_db, QStringLiteral("DELETE FROM Entries WHERE Id = ?"));
    s.Bind(1, id);
    (void)s.Step();
}

}  // namespace horvik
