/*
 * Runs punches through the whole offline route: a punch made against in-memory copies is appended
 * to a queue file, and a later replay carries it into the database. The fixture keeps two punch
 * contexts side by side, the base fixture's online one on the tables and m_offline on the copies,
 * and both read the same test clock. A test sets up employees, jobs and open clock-ins first, then
 * calls GoOffline, which loads them into the copies, then queues punches and replays them at a
 * later hour. The cases compare replayed with online results, cut the process or the replay off at
 * awkward moments, and let other workstations change the facts in between. With
 * HORVIK_TEST_POSTGRES a further suite does this while a server is really stopped.
 */
#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "store/Caches.h"
#include "store/MemTable.h"
#include "timeclock/OfflinePunch.h"
#include "timeclock/PunchQueue.h"
#include "timeclock/PunchReplay.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "PunchFixture.h"
#include "support/EngineChoice.h"
#ifdef HORVIK_TEST_POSTGRES
#include "support/PrivateCluster.h"
#endif

namespace horvik::test {
namespace {

// A workstation that keeps punching from its copies while the database is away: the copy of In, a queue
// in its own folder, and a punch context whose punches go to the queue.
class PunchQueueTest : public PunchFixture {
protected:
    void SetUp() override {
        // The store has to be filled before the base SetUp runs, because OpenEngine chooses it
        // over the base engine when m_store has a value.
        if (kBuiltEngine == EngineKind::Postgres) {
            if (auto skip = TestStore::SkipReason(EngineKind::Postgres)) GTEST_SKIP() << *skip;
            m_store.emplace(EngineKind::Postgres);
        }
        PunchFixture::SetUp();
        Attach();
    }

    // The copies of the time clock and its queue, once the tables are open.
    void Attach() {
        // The fixture's clock stands for the server's too.
        m_db->SetUseServerTime(false);
        // The caches are built on m_data and m_location, so they can be made only after the base
        // SetUp and have to go before those two in TearDown.
        m_caches = std::make_unique<Caches>(*m_data, *m_location);
        m_caches->AttachCopies();
        m_queue = std::make_unique<PunchQueue>(m_local.File(QString::fromLatin1(kPunchQueueFileName)));
    }

    void TearDown() override {
        // The database of a server test is dropped at the end: every connection to it closes first.
        m_offline.reset();
        // From here the order runs from users to what they use: caches and contexts before the
        // data module, and that before the database. After a skipped SetUp the pointers are still
        // empty, and resetting them does nothing.
        m_caches.reset();
        m_context.reset();
        m_location.reset();
        m_data.reset();
        m_db.reset();
    }

    // A filled m_store wins over the base engine. The killed-process test calls this a second
    // time, in its child, to get a connection of its own.
    std::unique_ptr<Engine> OpenEngine() override {
        return m_store ? m_store->Open() : PunchFixture::OpenEngine();
    }

    // The offline ports read this table and the diversion is handed the same one, which is how a
    // queued punch becomes visible to the next punch on this workstation.
    [[nodiscard]] MemTable& InCopy() const { return m_caches->InMem(); }

    // The copies as the last refresh left them, and a context on them whose punches go to the queue:
    // from here on nothing of a punch reads the database.
    PunchContext& GoOffline() {
        // Loading takes in what the tables hold at this moment. Calling GoOffline again also
        // replaces rows left by earlier queued punches, which the test that loops over its cases
        // relies on.
        for (MemTable* copy : {&m_caches->PerMem(), &m_caches->AcctMem(), &m_caches->DeptMem(), &m_caches->EstMem(),
                               &m_caches->InMem()}) {
            (void)copy->LoadCopy();
        }
        // The base of the new ports is the set that looks into the copies. The ports assigned
        // below are then borrowed from the online context or replaced by answers the test
        // controls.
        const PunchPorts& tables = Context().Ports();
        PunchPorts ports = CachePorts(*m_caches);
        ports.hasRight = tables.hasRight;
        ports.currentUser = tables.currentUser;
        ports.visibleDepartments = tables.visibleDepartments;
        ports.drawPercent = tables.drawPercent;
        ports.sound = tables.sound;
        ports.scripts = tables.scripts;
        ports.now = [this] { return m_clock.NowLocal(); };
        ports.unreadMail = [](const QString&) { return 0; };
        // Stands for the person at the dialog, who names m_who. An employee missing from the
        // copies, or not offered for this purpose, gives an empty result. Somebody already clocked
        // in is therefore turned away from a second clock-in. The lambda looks at m_offline when
        // it is called, not now, as the context is created further down.
        ports.identify = [this](IdentifyPurpose purpose, const QString&) -> IdentifyResult {
            const std::optional<Record> e = m_offline->Employee(m_who);
            if (!e || !OffersEmployee(*m_offline, purpose, *e)) return {};
            return {true, m_who};
        };
        // The context comes first and the diversion second, because the diversion takes a
        // reference to the finished context. Until divert is set, punches on it would not go to
        // the queue.
        m_offline = std::make_unique<PunchContext>(*m_data, Config(), m_ui, ports);
        m_offline->Ports().divert =
            QueueDiversion(*m_offline, {*m_queue, InCopy(), QStringLiteral("WS1"), [] { return true; }});
        return *m_offline;
    }

    // The clock is set before the punch, since the punch takes its time from the now port. No
    // employee is passed along: ClockIn gets none and RunPunchDialog an empty string, so both
    // reach m_who through the identify port.
    PunchOutcome Queue(DateTime t, const QString& who, PunchAction action) {
        At(t);
        m_who = who;
        return action == PunchAction::ClockIn ? ClockIn(*m_offline) : RunPunchDialog(*m_offline, QString(), action);
    }

    // The online twin of Queue, with the same arguments, so that a test can send one punch down
    // either route.
    PunchOutcome Online(DateTime t, const QString& who, PunchAction action) {
        return action == PunchAction::ClockIn ? ClockInAt(t, who) : PunchAt(t, who, action);
    }

    // Replays through the online context at 18:00, later than the punches the tests queue. A
    // replay that stamped records with the current time instead of the queued time would show up
    // in the compared dates.
    std::vector<ReplayOutcome> Replay(PunchQueue& queue, const ReplayOptions& options = {}) {
        At(Dec(16, 18, 0));
        return ReplayQueue(Context(), queue, options);
    }

    // What a day's records say, without links and stamps.
    static QStringList Summary(const std::vector<Record>& records) {
        // The employee is left out too, so the days of two people can be compared. They must then
        // have the same pay rate, which is part of the line. The ISO format drops milliseconds.
        QStringList lines;
        for (const Record& r : records) {
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(r.Int(Times::TimeHT))
                         .arg(r.Date(Times::InDate).ToLocal().toString(Qt::ISODate),
                              r.Date(Times::OutDate).ToLocal().toString(Qt::ISODate), r.Text(Times::Job),
                              r.MoneyValue(Times::PayRate).ToString());
        }
        return lines;
    }

    // Members are destroyed from the last to the first: the offline context before the queue it
    // diverts to, and the queue before the folder that holds its file.
    std::optional<TestStore> m_store;
    TempDir m_local;
    std::unique_ptr<Caches> m_caches;
    std::unique_ptr<PunchQueue> m_queue;
    std::unique_ptr<PunchContext> m_offline;
};

// Appends the later punch first, so that the order of Entries can come from the punch time and not
// from the order of arrival.
TEST_F(PunchQueueTest, EntriesKeepEveryAnswerAndComeBackInTimeOrder) {
    QueuedPunch late;
    late.employee = QStringLiteral("000000000002");
    late.punchTime = Dec(16, 9, 0);
    late.action = PunchAction::Pause;
    late.pauseType = PauseType::Break;
    // Starting from the other entry keeps its pause type here as well; the employee, the times and
    // the action are overwritten below.
    QueuedPunch early = late;
    early.employee = QStringLiteral("000000000001");
    // The 250 milliseconds, and a start two seconds before the hour, would be lost if times were
    // stored in whole minutes.
    early.punchTime = Dec(16, 8, 0, 0, 250);
    early.startTime = Dec(16, 7, 59, 58);
    early.action = PunchAction::ClockOut;
    early.job = QStringLiteral("00000000000A");
    early.phase = QStringLiteral("00000000000B");
    early.department = QStringLiteral("00000000000C");
    early.newNotes = QStringLiteral("new \"notes\"");
    early.oldNotes = QStringLiteral("old notes");
    early.item = QStringLiteral("ITEM-7");
    early.production = 12.5;
    early.lunchMinutes = 30;
    early.lunchStart = Dec(16, 12, 0);
    early.outTimeTyped = true;
    early.clockChecked = true;
    early.workstation = QStringLiteral("WS1");
    const QString lateId = m_queue->Append(late).id;
    const QString earlyId = m_queue->Append(early).id;
    EXPECT_EQ(earlyId.size(), 32);
    EXPECT_NE(earlyId, lateId);

    // The first queue object is closed before the second opens the file, so what is compared below
    // was read back from disk.
    m_queue.reset();
    PunchQueue reopened(m_local.File(QString::fromLatin1(kPunchQueueFileName)));
    const std::vector<QueuedPunch> entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The entry appended second comes first, as 8:00 lies before 9:00.
    const QueuedPunch& e = entries[0];
    EXPECT_EQ(e.id, earlyId);
    EXPECT_EQ(entries[1].id, lateId);
    EXPECT_EQ(entries[1].pauseType, PauseType::Break);
    EXPECT_EQ(e.punchTime, early.punchTime);
    EXPECT_EQ(e.startTime, early.startTime);
    EXPECT_EQ(e.action, PunchAction::ClockOut);
    EXPECT_EQ(QStringList({e.job, e.phase, e.department, e.newNotes, e.oldNotes, e.item, e.workstation}),
              QStringList({early.job, early.phase, early.department, early.newNotes, early.oldNotes, early.item,
                           early.workstation}));
    EXPECT_EQ(e.production, 12.5);
    EXPECT_EQ(e.lunchMinutes, 30);
    EXPECT_EQ(e.lunchStart, early.lunchStart);
    EXPECT_TRUE(e.outTimeTyped);
    EXPECT_TRUE(e.clockChecked);
    EXPECT_EQ(reopened.WaitingCount(), 2);
}

// Tries two kinds of foreign file: a valid SQLite database with other contents, and plain text.
// Opening either must throw and leave its bytes as they were.
TEST_F(PunchQueueTest, AFileThatIsNotAQueueIsRefusedAndLeftAsItIs) {
    const QString foreign = m_local.File(QStringLiteral("foreign.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &db), SQLITE_OK);
    // The table has the same name as the queue's own, so finding a table called Entries is not
    // enough to accept a file.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Entries (Id TEXT); INSERT INTO Entries VALUES ('x')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QString text = m_local.File(QStringLiteral("notes.txt"));
    {
        // The file object lives in its own block, so the text is flushed and closed before the
        // first digest is taken.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
    }
    for (const QString& path : {foreign, text}) {
        SCOPED_TRACE(path.toStdString());
        auto digest = [&] {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        };
        // Taken before the attempt to open, so that even a changed header or an added table would
        // make the second digest differ.
        const QByteArray before = digest();
        try {
            PunchQueue queue(path);
            ADD_FAILURE() << "opened";
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Text(), QString::fromLatin1(kNotAQueueText).arg(path));
        }
        EXPECT_EQ(digest(), before);
        // SQLite puts these companions beside a database it writes to, so finding one would show
        // that a write had been started on the foreign file.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

// Kills a child process inside an open transaction. The entry committed before it must be the only
// one left, and the file must still open as a queue.
TEST_F(PunchQueueTest, AnAppendCutShortByACrashLeavesTheEntriesBeforeIt) {
    QueuedPunch whole;
    whole.employee = QStringLiteral("000000000001");
    whole.punchTime = Dec(16, 8, 0);
    const QString wholeId = m_queue->Append(whole).id;
    // Plain bytes taken before the fork let the child open the file without touching the parent's
    // queue object.
    const QByteArray path = m_queue->Path().toUtf8();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second append is written but never committed when the process dies.
        sqlite3* db = nullptr;
        // The child opens a connection of its own, because a SQLite connection must not be carried
        // across a fork.
        sqlite3_open(path.constData(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=FULL; BEGIN IMMEDIATE; INSERT INTO Entries (Id, PunchMs, State) VALUES "
                         "('cut', 1, 0)",
                     nullptr, nullptr, nullptr);
        // SIGKILL cannot be caught, so neither a rollback nor a close runs in the child, much as
        // in a power failure.
        raise(SIGKILL);
        // Reached only if the signal did not end the process. The normal exit status then makes
        // the WIFSIGNALED check fail in the parent.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    m_queue.reset();
    // Reading the file again makes SQLite discard what the unfinished transaction may have left,
    // so the entry 'cut' must not appear.
    PunchQueue reopened(QString::fromUtf8(path));
    const std::vector<QueuedPunch> entries = reopened.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, wholeId);
}

// Takes one employee through clock-in, lunch, resume and clock-out without the database. Each step
// depends on the row the step before left in the copy.
TEST_F(PunchQueueTest, OfflinePunchesSeeEachOtherThroughTheCopyAndShowThePassingMessage) {
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    // The hash becomes part of the employee record that the copies load, so it is within reach
    // when entries are written. The end of the test looks for it in the queue file.
    SetEmployee(ann, {{Per::Password, Value(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$secrethash"))}});
    GoOffline();
    EXPECT_EQ(Queue(Dec(16, 8, 0), ann, PunchAction::ClockIn).result, PunchResult::Stored);
    EXPECT_TRUE(Rows().empty()) << "nothing reaches the database";
    ASSERT_TRUE(m_offline->ListedRow(ann));
    EXPECT_TRUE(IsQueuedRow(*m_offline->ListedRow(ann)));
    // Clocked in as far as this workstation knows: a second clock-in is not offered.
    EXPECT_EQ(Queue(Dec(16, 8, 1), ann, PunchAction::ClockIn).result, PunchResult::Cancelled);
    // The answer has to be in place before the punch that opens the dialog.
    AnswerDialog([](PunchDialogModel& d) { d.SetPauseType(PauseType::Lunch); });
    EXPECT_EQ(Queue(Dec(16, 10, 0), ann, PunchAction::Pause).result, PunchResult::Stored);
    // A pause does not remove the row from the copy but changes its hours type, and this is what
    // the resume then finds.
    EXPECT_EQ(m_offline->ListedRow(ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));
    EXPECT_EQ(Queue(Dec(16, 10, 30), ann, PunchAction::Resume).result, PunchResult::Stored);
    EXPECT_EQ(Queue(Dec(16, 12, 0), ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_FALSE(m_offline->ListedRow(ann));
    // Four entries for five attempts: the cancelled clock-in at 8:01 was not appended.
    EXPECT_EQ(m_queue->WaitingCount(), 4);
    int passing = 0;
    // Each matching message adds one: the text must be the offline notice and the message must not
    // wait for an answer, so that a queued punch does not hold up the person at the clock.
    for (const MessageRequest& m : m_ui.Messages()) passing += m.text == QLatin1String(kSavedOfflineText) && !m.wait;
    EXPECT_EQ(passing, 4);

    QFile file(m_queue->Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched rather than the entries, as Entries would not show a column for
    // which QueuedPunch has no field.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("argon2id"));
    EXPECT_FALSE(bytes.contains("secrethash"));
}

// Sends the same day through both routes for two employees and expects equal records, with
// rounding switched on in both directions.
TEST_F(PunchQueueTest, ReplayGivesTheRecordsTheSamePunchesGiveOnline) {
    const QString job1 = AddAccount(QStringLiteral("J1"), 0);
    const QString job2 = AddAccount(QStringLiteral("J2"), 0);
    Config().Set(Loc::BoClkInJob, true);
    Config().Set(Loc::UseRounding, true);
    Config().Set(Loc::RoundTime, 900);
    Config().Set(Loc::UseRoundingOut, true);
    Config().Set(Loc::RoundTimeOut, 900);
    const QString online = AddEmployee(QStringLiteral("ON"));
    const QString offline = AddEmployee(QStringLiteral("OFF"));
    // Equal rates are needed because Summary includes the pay rate.
    for (const QString& e : {online, offline}) SetEmployee(e, {{Per::HourlyRate, Value(Money::FromUnits(150'000))}});
    const struct {
        DateTime t;
        PunchAction action;
        QString job;
    } day[] = {
        {Dec(16, 8, 7), PunchAction::ClockIn, job1},
        {Dec(16, 11, 52), PunchAction::Switch, job2},
        {Dec(16, 16, 31), PunchAction::ClockOut, {}},
    };
    GoOffline();
    for (const auto& p : day) {
        for (const QString& who : {online, offline}) {
            // A clock-in and a switch each need their own prepared answer for each employee; the
            // clock-out has no job and gets none.
            if (!p.job.isEmpty()) AnswerDialog([job = p.job](PunchDialogModel& d) { d.SetJob(job); });
            const PunchOutcome out = who == online ? Online(p.t, who, p.action) : Queue(p.t, who, p.action);
            ASSERT_EQ(out.result, PunchResult::Stored) << ActionWord(p.action).toStdString();
        }
    }
    EXPECT_TRUE(TimeRecords(offline).empty());
    const std::vector<ReplayOutcome> sent = Replay(*m_queue);
    // Three punches make two time records: the switch closes the segment on the first job and
    // opens the one on the second, which the clock-out closes.
    ASSERT_EQ(sent.size(), 3u);
    for (const ReplayOutcome& o : sent) EXPECT_EQ(o.result, ReplayResult::Sent) << o.reason.toStdString();
    EXPECT_EQ(m_queue->Count(), 0);
    EXPECT_EQ(Summary(TimeRecords(offline)), Summary(TimeRecords(online)));
    // Two empty lists would also compare equal, so the count is checked separately.
    EXPECT_EQ(TimeRecords(offline).size(), 2u);
    EXPECT_FALSE(RowOf(offline));
    for (const ReplayOutcome& o : sent) EXPECT_TRUE(QueueLogHas(*m_data, LogCode::QueuedPunchSent, o.entry.id));
}

TEST_F(PunchQueueTest, AnEntryCommittedButStillQueuedIsDroppedNotPunchedTwice) {
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    ClockInAt(Dec(16, 8, 0), ann);
    GoOffline();
    ASSERT_EQ(Queue(Dec(16, 12, 0), ann, PunchAction::ClockOut).result, PunchResult::Stored);
    ReplayOptions crash;
    // The hook runs when the database has the punch but the queue still holds its entry. Throwing
    // here leaves exactly that state: one time record and one entry.
    crash.committed = [](const QueuedPunch&) { throw HorvikError(QStringLiteral("power cut")); };
    EXPECT_THROW(Replay(*m_queue, crash), HorvikError);
    ASSERT_EQ(m_queue->Count(), 1);
    ASSERT_EQ(TimeRecords(ann).size(), 1u);

    const std::vector<ReplayOutcome> again = Replay(*m_queue);
    ASSERT_EQ(again.size(), 1u);
    // The second replay recognises the entry, reports it as sent before and removes it without
    // adding a record.
    EXPECT_EQ(again[0].result, ReplayResult::AlreadySent);
    EXPECT_EQ(m_queue->Count(), 0);
    EXPECT_EQ(TimeRecords(ann).size(), 1u);
}

// The same gap between commit and delete as in the test before, but the process really dies, so no
// destructor or exception handler gets a chance to tidy up.
TEST_F(PunchQueueTest, AProcessKilledBetweenCommitAndDeleteDoesNotDoubleThePunch) {
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    ClockInAt(Dec(16, 8, 0), ann);
    GoOffline();
    ASSERT_EQ(Queue(Dec(16, 12, 0), ann, PunchAction::ClockOut).result, PunchResult::Stored);
    const QString queuePath = m_queue->Path();
    // Closed before the fork so that the child does not inherit an open queue. The offline context
    // was built on this object, and no punch goes through it after this point.
    m_queue.reset();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A workstation of its own on the same files; it dies the moment its punch is committed.
        Database db(OpenEngine(), m_clock, nullptr);
        DataModule data(db);
        data.OpenAll();
        PunchContext context(data, Config(), m_ui, TablePorts(data));
        PunchQueue queue(queuePath);
        ReplayOptions die;
        die.committed = [](const QueuedPunch&) { raise(SIGKILL); };
        (void)ReplayQueue(context, queue, die);
        // Reached only if the replay never got to the hook, in which case the parent's check for
        // SIGKILL fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The parent reads this through its own connection, so the record was truly committed and did
    // not die with the child.
    ASSERT_EQ(TimeRecords(ann).size(), 1u) << "the child committed its punch";

    PunchQueue restarted(queuePath);
    ASSERT_EQ(restarted.Count(), 1);
    const std::vector<ReplayOutcome> again = Replay(restarted);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].result, ReplayResult::AlreadySent);
    EXPECT_EQ(TimeRecords(ann).size(), 1u);
    EXPECT_EQ(restarted.Count(), 0);
}

// In each case the punch is fine by the copies and gets queued, then the facts in the database
// change, and the replay must refuse it, keep the entry and store the reason.
TEST_F(PunchQueueTest, PunchesTheRulesNowRefuseStayQueuedWithTheRefusal) {
    const QString job = AddAccount(QStringLiteral("J1"), 0);
    const struct Case {
        const char* name;
        bool asksJob;
        bool clockedInBefore;
        PunchAction queued;
        // What another workstation or a manager did meanwhile.
        std::function<void(const QString& emp)> meanwhile;
        // The exact text expected both in the replay's outcome and in the entry that stays queued.
        QString reason;
    } cases[] = {
        {"clocked in at another workstation", false, false, PunchAction::ClockIn,
         [this](const QString& emp) { AddRow(emp, Dec(16, 7, 55)); },
         QString::fromLatin1(kAlreadyClockedIn).arg(QStringLiteral("ANN - ANN"))},
        {"clocked out at another workstation", false, true, PunchAction::ClockOut,
         [this](const QString&) { ClearTime(); }, QString::fromLatin1(kNoClockInRecord)},
        {"job made inactive", true, false, PunchAction::ClockIn,
         [this, job](const QString&) {
             // Nothing makes the job active again, so a case that needs it has to stand before
             // this one.
             m_data->Acct().LocateForEdit(Value(job));
             Record r = *m_data->Acct().Current();
             r.Set(Acct::Active, false);
             (void)m_data->Acct().UpdateImage(r);
         },
         QString::fromLatin1(kJobRequired)},
    };
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTime();
        Config().Set(Loc::BoClkInJob, c.asksJob);
        if (c.clockedInBefore) ClockInAt(Dec(16, 7, 0), ann);
        // Done inside the loop, after the online clock-in, so that the copies match the start of
        // this case. For the clock-out case they then list the 7:00 row that ClearTime later
        // removes from the tables.
        GoOffline();
        if (c.asksJob) AnswerDialog([job](PunchDialogModel& d) { d.SetJob(job); });
        ASSERT_EQ(Queue(Dec(16, 8, 0), ann, c.queued).result, PunchResult::Stored);
        c.meanwhile(ann);
        // Counted after the change made meanwhile, so that the comparison below covers the replay
        // alone.
        const std::size_t recordsBefore = TimeRecords(ann).size();
        const std::vector<ReplayOutcome> out = Replay(*m_queue);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].result, ReplayResult::Refused);
        EXPECT_EQ(out[0].reason, c.reason);
        const std::vector<QueuedPunch> kept = m_queue->Entries();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].state, QueuedPunch::State::Refused);
        EXPECT_EQ(kept[0].reason, c.reason);
        EXPECT_EQ(TimeRecords(ann).size(), recordsBefore);
        EXPECT_TRUE(QueueLogHas(*m_data, LogCode::QueuedPunchRefused, kept[0].id));
        EXPECT_FALSE(QueueLogHas(*m_data, LogCode::QueuedPunchSent, kept[0].id));
        // Discarding also empties the queue for the next case, which expects a single outcome from
        // its replay.
        ASSERT_TRUE(DiscardQueuedPunch(*m_data, *m_queue, kept[0].id));
        EXPECT_TRUE(QueueLogHas(*m_data, LogCode::QueuedPunchDiscarded, kept[0].id));
        EXPECT_EQ(m_queue->Count(), 0);
    }
}

TEST_F(PunchQueueTest, TwoWorkstationsOfflineClockingTheSameEmployeeIn) {
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    GoOffline();
    ASSERT_EQ(Queue(Dec(16, 8, 0), ann, PunchAction::ClockIn).result, PunchResult::Stored);
    // Declared before the queue in it, so the queue is destroyed first.
    TempDir otherFolder;
    PunchQueue other(otherFolder.File(QString::fromLatin1(kPunchQueueFileName)));
    MemTable otherIn{QStringLiteral("InMem")};
    // The 8:00 clock-in exists only in the first workstation's queue and copy, so this copy,
    // loaded from the table, does not list the employee and allows her to clock in again.
    otherIn.AttachCopy(m_data->In());
    (void)otherIn.LoadCopy();
    PunchPorts ports = m_offline->Ports();
    // The visitor given to ForEach returns true to go on, so every row is passed to the caller.
    ports.clockedIn = [&otherIn](const std::function<void(const Record&)>& visit) {
        otherIn.ForEach(QString(), [&](const Record& r) {
            visit(r);
            return true;
        });
    };
    // Returning false ends the walk at the first match; an employee who is not listed gives null.
    ports.clockedInOf = [&otherIn](const QString& emp) -> const Record* {
        const Record* found = nullptr;
        otherIn.ForEach(QString(), [&](const Record& r) {
            if (r.Text(In::Emp) == emp) found = &r;
            return found == nullptr;
        });
        return found;
    };
    PunchContext second(*m_data, Config(), m_ui, ports);
    // The ports were copied with the first workstation's diversion in them. Without this line the
    // punches would land in that workstation's queue.
    second.Ports().divert = QueueDiversion(second, {other, otherIn, QStringLiteral("WS2"), [] { return false; }});
    At(Dec(16, 8, 5));
    // The employee is named directly here, because the copied identify port asks the first
    // workstation's context, where she is already clocked in.
    ASSERT_EQ(ClockIn(second, ann).result, PunchResult::Stored);
    At(Dec(16, 15, 0));
    ASSERT_EQ(RunPunchDialog(second, ann, PunchAction::ClockOut).result, PunchResult::Stored);

    // The order of the two replays decides who wins: the first queue opens the row at 8:00, and
    // the clock-in of 8:05 then meets it.
    for (const ReplayOutcome& o : Replay(*m_queue)) EXPECT_EQ(o.result, ReplayResult::Sent);
    const std::vector<ReplayOutcome> late = Replay(other);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].result, ReplayResult::Refused);
    // The clock-out closes the segment its refused clock-in began, not the other workstation's.
    EXPECT_EQ(late[1].result, ReplayResult::Refused);
    EXPECT_EQ(late[1].reason, QString::fromLatin1(kAfterRefusedText));
    ASSERT_TRUE(RowOf(ann));
    // Had the refused pair's clock-out been applied, this row would be gone and a record from 8:00
    // to 15:00 would stand in its place.
    EXPECT_EQ(RowOf(ann)->Date(In::InDate), Dec(16, 8, 0));
    EXPECT_TRUE(TimeRecords(ann).empty());

    // The refused pair stands for one time record the manager may accept.
    const std::vector<ProposedRecord> proposals = ProposedRecords(other.Entries());
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].in.punchTime, Dec(16, 8, 5));
    EXPECT_EQ(proposals[0].out.punchTime, Dec(16, 15, 0));
    const QString link = AcceptProposedRecord(Context(), other, proposals[0]);
    // Accepting removes both entries of the pair, the clock-in as well as the clock-out.
    EXPECT_EQ(other.Count(), 0);
    ASSERT_EQ(TimeRecords(ann).size(), 1u);
    const std::optional<Record> accepted = m_data->Times().First(Query().Equals(Times::Link, link));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Date(Times::InDate), Dec(16, 8, 5));
    EXPECT_EQ(accepted->Date(Times::OutDate), Dec(16, 15, 0));
    EXPECT_TRUE(QueueLogHas(*m_data, LogCode::QueuedPunchRecorded, proposals[0].out.id));
}

#ifdef HORVIK_TEST_POSTGRES
// The same suite on a server of its own, which is stopped in the middle of the day and started again.
class PunchQueueServerTest : public PunchQueueTest {
protected:
    // Goes past PunchQueueTest::SetUp straight to the base fixture, so m_store stays empty. The
    // cluster has to be running first, as OpenEngine connects with its settings.
    void SetUp() override {
        if (auto skip = TestStore::SkipReason(EngineKind::Postgres)) GTEST_SKIP() << *skip;
        ASSERT_TRUE(m_cluster.Start());
        PunchFixture::SetUp();
        Attach();
    }
    std::unique_ptr<Engine> OpenEngine() override { return PgEngine::Open(m_cluster.Settings()); }

    // Destroyed after TearDown has closed the connections to it.
    PrivateCluster m_cluster;
    QString m_absent;
};

TEST_F(PunchQueueServerTest, PunchesQueuedWhileTheServerIsStoppedGiveTheRecordsOfTheSamePunchesOnline) {
    const QString job1 = AddAccount(QStringLiteral("J1"), 0);
    const QString job2 = AddAccount(QStringLiteral("J2"), 0);
    Config().Set(Loc::BoClkInJob, true);
    const QString online = AddEmployee(QStringLiteral("ON"));
    const QString offline = AddEmployee(QStringLiteral("OFF"));
    m_absent = AddEmployee(QStringLiteral("ABSENT"));
    for (const QString& who : {online, offline}) {
        AnswerDialog([job1](PunchDialogModel& d) { d.SetJob(job1); });
        ASSERT_EQ(Online(Dec(16, 8, 0), who, PunchAction::ClockIn).result, PunchResult::Stored);
    }
    // Both employees are clocked in at 8:00 by now, so the copies know the open rows that the
    // offline switch and clock-out need.
    GoOffline();
    ASSERT_TRUE(m_cluster.Stop());
    EXPECT_FALSE(m_db->IsReachable());
    // Somebody the workstation does not list is not clocked in as far as it knows: no read of the table.
    PunchOutcome notListed;
    EXPECT_NO_THROW(notListed = RunPunchDialog(*m_offline, m_absent, PunchAction::ClockOut));
    EXPECT_NE(notListed.result, PunchResult::Stored);
    AnswerDialog([job2](PunchDialogModel& d) { d.SetJob(job2); });
    ASSERT_EQ(Queue(Dec(16, 11, 52), offline, PunchAction::Switch).result, PunchResult::Stored);
    ASSERT_EQ(Queue(Dec(16, 16, 31), offline, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(m_queue->WaitingCount(), 2);

    ASSERT_TRUE(m_cluster.Start());
    EXPECT_TRUE(m_db->IsReachable());
    AnswerDialog([job2](PunchDialogModel& d) { d.SetJob(job2); });
    // The online employee's punches are made after the restart with the clock set back to the same
    // times, so the two days can still be compared.
    ASSERT_EQ(Online(Dec(16, 11, 52), online, PunchAction::Switch).result, PunchResult::Stored);
    ASSERT_EQ(Online(Dec(16, 16, 31), online, PunchAction::ClockOut).result, PunchResult::Stored);
    for (const ReplayOutcome& o : Replay(*m_queue)) EXPECT_EQ(o.result, ReplayResult::Sent) << o.reason.toStdString();
    EXPECT_EQ(m_queue->Count(), 0);
    EXPECT_EQ(TimeRecords(offline).size(), 2u);
    EXPECT_EQ(Summary(TimeRecords(offline)), Summary(TimeRecords(online)));
    EXPECT_FALSE(RowOf(offline));
}
#endif

}  // namespace
}  // namespace horvik::test
