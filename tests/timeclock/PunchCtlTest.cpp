#include "core/Clock.h"
#include "core/Csv.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>

#include <map>
#include <memory>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// horvikctl on one database folder of its own, as separate processes.
class PunchCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HORVIK_HOME"), m_home.File(QStringLiteral("home")));
        m_env.insert(QStringLiteral("HORVIK_SETTINGS"), m_home.File(QStringLiteral("settings")));
        m_env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        m_env.remove(QStringLiteral("HORVIK_PASSWORD"));
        ASSERT_EQ(Run({}, {QStringLiteral("init")}).exitCode, 0);
    }

    [[nodiscard]] QStringList Arguments(const QString& now, const QStringList& args) const {
        QStringList all = {QStringLiteral("--data"), m_home.File(QStringLiteral("db"))};
        if (!now.isEmpty())
            all << QStringLiteral("--now") << QStringLiteral("2026-12-16 ") + now + QStringLiteral(":00");
        return all + args;
    }

    std::unique_ptr<QProcess> Start(const QString& now, const QStringList& args,
                                    const QProcessEnvironment* env = nullptr) const {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env != nullptr ? *env : m_env);
        p->start(QStringLiteral(HORVIK_CTL_PATH), Arguments(now, args));
        return p;
    }

    static CtlRun Finish(QProcess& p) {
        if (p.state() != QProcess::NotRunning) {
            EXPECT_TRUE(p.waitForFinished(120000));
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    CtlRun Run(const QString& now, const QStringList& args) const {
        std::unique_ptr<QProcess> p = Start(now, args);
        return Finish(*p);
    }

    // The records are kept by the administrator of the new database; the punches are nobody's.
    CtlRun Admin(const QStringList& args, const QByteArray& input = {}) const {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("ADMIN"));
        std::unique_ptr<QProcess> p =
            Start({}, QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + args, &env);
        p->waitForStarted();
        if (!input.isEmpty()) p->write(input);
        p->closeWriteChannel();
        return Finish(*p);
    }

    // Adds a record and returns its key.
    QString Add(const QStringList& fields) const {
        const CtlRun r = Admin(QStringList{QStringLiteral("add")} + fields);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }

    void SetLoc(const QStringList& fields) const {
        const CtlRun r = Admin(QStringList{QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0")} + fields);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // The time records as the times command prints them: field name -> value, per record.
    std::vector<std::map<QString, QString>> Times(const QStringList& filter = {}) const {
        const CtlRun r = Admin(QStringList{QStringLiteral("times")} + filter);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QStringList> rows = ParseCsv(r.out);
        std::vector<std::map<QString, QString>> out;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            std::map<QString, QString> record;
            for (qsizetype f = 0; f < rows.front().size() && f < rows[i].size(); ++f)
                record[rows.front()[f]] = rows[i][f];
            out.push_back(record);
        }
        return out;
    }

    [[nodiscard]] QString Dump(const QString& table) const { return Admin({QStringLiteral("dump"), table}).out; }

    TempDir m_home;
    QProcessEnvironment m_env;
};

QStringList Punch(const char* action, const char* employee, const QStringList& options = {}) {
    return QStringList{QStringLiteral("punch"), QString::fromLatin1(action), QString::fromLatin1(employee)} + options;
}

TEST_F(PunchCtlTest, ADayOfPunchesGivesItsTimeRecords) {
    (void)Add(
        {QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann"), QStringLiteral("Active=Yes")});
    SetLoc({QStringLiteral("boClkInNotes=No"), QStringLiteral("boAskLunch=No")});
    // The child shares this process's regional settings.
    const DisplayFormats f;
    auto at = [](int h, int m) { return DateTime::FromParts(2026, 12, 16, h, m); };
    struct Step {
        const char* now;
        QStringList args;
        QString status;
    };
    const Step steps[] = {
        {"08:00", Punch("in", "ANN"), QStringLiteral("ANN - Ann CLOCKED IN at ") + f.LongTime(at(8, 0))},
        {"12:00", Punch("pause", "ann", {QStringLiteral("--kind"), QStringLiteral("lunch")}),
         QStringLiteral("ANN - Ann\nClocked in : ") + f.DateAndTime(at(8, 0)) + QStringLiteral("\nTIME PAUSED at: ") +
             f.DateAndTime(at(12, 0))},
        {"12:30", Punch("resume", "ANN"),
         QStringLiteral("ANN - Ann\nTime paused at: ") + f.DateAndTime(at(12, 0)) +
             QStringLiteral("\nTIME RESUMED at: ") + f.DateAndTime(at(12, 30))},
        {"17:00", Punch("out", "ANN", {QStringLiteral("--notes"), QStringLiteral("done")}),
         QStringLiteral("ANN - Ann\nClocked in : ") + f.DateAndTime(at(12, 30)) + QStringLiteral("\nCLOCKED OUT AT: ") +
             f.DateAndTime(at(17, 0)) + QStringLiteral("\n4.50 total hours.")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        const CtlRun r = Run(QString::fromLatin1(s.now), s.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, s.status + QLatin1Char('\n'));
    }
    const std::vector<std::map<QString, QString>> times = Times({QStringLiteral("--employee"), QStringLiteral("ann")});
    ASSERT_EQ(times.size(), 3u);
    const char* expected[][6] = {
        {"Regular", "2026-12-16 08:00:00", "2026-12-16 12:00:00", "14400", "4.00", ""},
        {"Lunch", "2026-12-16 12:00:00", "2026-12-16 12:30:00", "1800", "0.50", ""},
        {"Regular", "2026-12-16 12:30:00", "2026-12-16 17:00:00", "16200", "4.50", "done"},
    };
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        std::map<QString, QString> t = times[i];
        EXPECT_EQ(t[QStringLiteral("Time HT")], QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(t[QStringLiteral("In Date")], QString::fromLatin1(expected[i][1]));
        EXPECT_EQ(t[QStringLiteral("Out Date")], QString::fromLatin1(expected[i][2]));
        EXPECT_EQ(t[QStringLiteral("Seconds")], QString::fromLatin1(expected[i][3]));
        EXPECT_EQ(t[QStringLiteral("Hours")], QString::fromLatin1(expected[i][4]));
        EXPECT_EQ(t[QStringLiteral("Notes")], QString::fromLatin1(expected[i][5]));
    }
    EXPECT_EQ(Times({QStringLiteral("--from"), QStringLiteral("2026-12-17")}).size(), 0u);
    EXPECT_EQ(Times({QStringLiteral("--to"), QStringLiteral("2026-12-16")}).size(), 3u);
    EXPECT_EQ(Admin({QStringLiteral("times"), QStringLiteral("--from"), QStringLiteral("16.12.2026")}).exitCode, 2);
}

TEST_F(PunchCtlTest, BadInputIsRefusedWithItsMessageAndNothingIsWritten) {
    (void)Add(
        {QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann"), QStringLiteral("Active=Yes")});
    (void)Add(
        {QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob"), QStringLiteral("Active=Yes")});
    (void)Add({QStringLiteral("Acct"), QStringLiteral("ID=J1"), QStringLiteral("AcctType=Job"),
               QStringLiteral("Active=Yes")});
    const QString j2 = Add({QStringLiteral("Acct"), QStringLiteral("ID=J2"), QStringLiteral("AcctType=Job"),
                            QStringLiteral("Active=Yes")});
    const QString p1 = Add({QStringLiteral("Acct"), QStringLiteral("ID=P1"), QStringLiteral("AcctType=Phase"),
                            QStringLiteral("Active=Yes")});
    (void)Add({QStringLiteral("Acct"), QStringLiteral("ID=P2"), QStringLiteral("AcctType=Phase"),
               QStringLiteral("Active=Yes")});
    (void)Add({QStringLiteral("Est"), QStringLiteral("Job=") + j2, QStringLiteral("Phase=") + p1,
               QStringLiteral("Enabled=Yes")});
    SetLoc({QStringLiteral("boClkInNotes=No"), QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No"),
            QStringLiteral("boClkInJob=Yes"), QStringLiteral("boClkInPhase=Yes"), QStringLiteral("LockoutJob=Yes"),
            QStringLiteral("LockPhases=Yes"), QStringLiteral("AskOutTime=Yes"), QStringLiteral("AskOutTimeHrs=1")});
    ASSERT_EQ(Run(QStringLiteral("07:00"), Punch("in", "BOB",
                                                 {QStringLiteral("--job"), QStringLiteral("J2"),
                                                  QStringLiteral("--phase"), QStringLiteral("P1")}))
                  .exitCode,
              0);

    struct Case {
        const char* label;
        const char* now;
        QStringList args;
        int exitCode;
        const char* message;
    };
    const QString job = QStringLiteral("--job");
    const QString phase = QStringLiteral("--phase");
    const Case before[] = {
        {"unknown employee", "08:00", Punch("in", "NOBODY", {job, QStringLiteral("J1"), phase, QStringLiteral("P1")}),
         1, "No employee has the ID \"NOBODY\"."},
        {"unknown job", "08:00", Punch("in", "ANN", {job, QStringLiteral("NOSUCH"), phase, QStringLiteral("P1")}), 1,
         "No job has the ID \"NOSUCH\"."},
        {"job locked by another row", "08:00",
         Punch("in", "ANN", {job, QStringLiteral("J2"), phase, QStringLiteral("P1")}), 1, "Note: Job is required."},
        {"phase not enabled for the job", "08:00",
         Punch("in", "ANN", {job, QStringLiteral("J1"), phase, QStringLiteral("P1")}), 1, "Note: Phase is required."},
        {"unknown phase", "08:00", Punch("in", "ANN", {job, QStringLiteral("J1"), phase, QStringLiteral("NOSUCH")}), 1,
         "No phase has the ID \"NOSUCH\"."},
        {"production not a number", "08:00",
         Punch("in", "ANN", {job, QStringLiteral("J1"), QStringLiteral("--production"), QStringLiteral("abc")}), 2,
         "--production expects a number: abc"},
        {"clock-out of somebody not clocked in", "08:00", Punch("out", "ANN"), 1, "Ann is not clocked in."},
        {"clock-in of somebody clocked in", "08:00", Punch("in", "BOB", {job, QStringLiteral("J1")}), 1,
         "Bob is already clocked in."},
    };
    const QString inBefore = Dump(QStringLiteral("In"));
    const QString timesBefore = Dump(QStringLiteral("Times"));
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.label);
        const CtlRun r = Run(QString::fromLatin1(c.now), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    };
    for (const Case& c : before) check(c);
    EXPECT_EQ(Dump(QStringLiteral("In")), inBefore);
    EXPECT_EQ(Dump(QStringLiteral("Times")), timesBefore);

    // With Est J2/P1 taken by Bob's row, Ann works on J1 without a phase estimate: restricted phases
    // offer her none, so her phase is switched off for the rest.
    SetLoc({QStringLiteral("LockPhases=No")});
    ASSERT_EQ(Run(QStringLiteral("08:00"), Punch("in", "ANN", {job, QStringLiteral("J1"), phase, QStringLiteral("P2")}))
                  .exitCode,
              0);
    const QString inNow = Dump(QStringLiteral("In"));
    const Case after[] = {
        {"out time before the clock-in", "17:00",
         Punch("out", "ANN", {QStringLiteral("--out-time"), QStringLiteral("07:00")}), 1,
         "ERROR: Current time is earlier than clock in time.  Check your computer clock."},
        {"out time in the future", "17:00",
         Punch("out", "ANN", {QStringLiteral("--out-time"), QStringLiteral("17:30")}), 1,
         "The clock out time cannot be later than the current time."},
        {"out time not asked yet", "08:30",
         Punch("out", "ANN", {QStringLiteral("--out-time"), QStringLiteral("08:20")}), 2,
         "--out-time is not asked by this punch dialog"},
        {"switch to an unknown job", "12:00",
         Punch("switch", "ANN", {job, QStringLiteral("NOSUCH"), phase, QStringLiteral("P1")}), 1,
         "No job has the ID \"NOSUCH\"."},
        {"resume of somebody working", "12:00", Punch("resume", "ANN"), 1, "Ann is not paused."},
        {"pause of somebody unknown", "12:00", Punch("pause", "NOBODY"), 1, "No employee has the ID \"NOBODY\"."},
        {"bad out time", "17:00", Punch("out", "ANN", {QStringLiteral("--out-time"), QStringLiteral("25:00")}), 2,
         "--out-time expects hh:mm"},
    };
    for (const Case& c : after) check(c);
    EXPECT_EQ(Dump(QStringLiteral("In")), inNow);
    EXPECT_EQ(Dump(QStringLiteral("Times")), timesBefore);

    const CtlRun out =
        Run(QStringLiteral("17:00"), Punch("out", "ANN", {QStringLiteral("--out-time"), QStringLiteral("16:45")}));
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    const std::vector<std::map<QString, QString>> times = Times({QStringLiteral("--employee"), QStringLiteral("ANN")});
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].at(QStringLiteral("Out Date")), QStringLiteral("2026-12-16 16:45:00"));
    EXPECT_EQ(times[0].at(QStringLiteral("RealOut")), QStringLiteral("2026-12-16 17:00:00"));
}

TEST_F(PunchCtlTest, NobodysPunchesSeeOnlyTheWorkstationsDepartmentUnlessItShowsAll) {
    const QString shop = Add({QStringLiteral("Dept"), QStringLiteral("ID=SHOP")});
    const QString yard = Add({QStringLiteral("Dept"), QStringLiteral("ID=YARD")});
    (void)Add({QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann"),
               QStringLiteral("Active=Yes"), QStringLiteral("Dept=") + shop});
    (void)Add({QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob"),
               QStringLiteral("Active=Yes"), QStringLiteral("Dept=") + yard});
    SetLoc({QStringLiteral("boClkInNotes=No")});
    const CtlRun profile = Admin({QStringLiteral("dump"), QStringLiteral("SP"), QStringLiteral("--fields"),
                                    QStringLiteral("Link"), QStringLiteral("--where"), QStringLiteral("ID=LOGGEDOUT")});
    const QString loggedOut = profile.out.split(QLatin1Char('\n')).value(1).trimmed();
    ASSERT_FALSE(loggedOut.isEmpty()) << profile.err.toStdString();
    ASSERT_EQ(Admin({QStringLiteral("set"), QStringLiteral("SP"), loggedOut,
                       QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS=No")})
                  .exitCode,
              0);
    const CtlRun ws =
        Admin({QStringLiteral("workstation"), QStringLiteral("IgnoreDept=No"), QStringLiteral("DefDept=") + shop});
    ASSERT_EQ(ws.exitCode, 0) << ws.err.toStdString();

    const CtlRun bob = Run(QStringLiteral("08:00"), Punch("in", "BOB"));
    EXPECT_EQ(bob.exitCode, 1);
    EXPECT_TRUE(bob.err.contains(QStringLiteral("No employee has the ID \"BOB\"."))) << bob.err.toStdString();
    EXPECT_EQ(Run(QStringLiteral("08:00"), Punch("in", "ANN")).exitCode, 0);

    ASSERT_EQ(Admin({QStringLiteral("workstation"), QStringLiteral("IgnoreDept=Yes")}).exitCode, 0);
    const CtlRun all = Run(QStringLiteral("08:05"), Punch("in", "BOB"));
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(ParseCsv(Dump(QStringLiteral("In"))).size(), 3);  // the header, Ann's and Bob's rows
}

TEST_F(PunchCtlTest, ThePunchPasswordComesFromTheEnvironment) {
    (void)Add(
        {QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann"), QStringLiteral("Active=Yes")});
    SetLoc({QStringLiteral("boClkInNotes=No"), QStringLiteral("boClkInPwd=Yes")});
    ASSERT_EQ(Admin({QStringLiteral("passwd"), QStringLiteral("ANN")}, "tulip\ntulip\n").exitCode, 0);

    CtlRun r = Run(QStringLiteral("08:00"), Punch("in", "ANN"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Please enter your password."))) << r.err.toStdString();
    m_env.insert(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("TULIP"));
    r = Run(QStringLiteral("08:00"), Punch("in", "ANN"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ParseCsv(Dump(QStringLiteral("In"))).size(), 2);  // the header and Ann's row
}

// Six processes punch three employees in and out at once. Every punch that reported success is in the
// data exactly once, and no punch left half of itself: an employee has at most one clocked-in row,
// his successful clock-ins are his time records plus his row, and his clock-outs are his time records.
TEST_F(PunchCtlTest, ConcurrentProcessesNeverLoseOrDoubleAPunch) {
    const QStringList ids = {QStringLiteral("E0"), QStringLiteral("E1"), QStringLiteral("E2")};
    for (const QString& id : ids) {
        (void)Add({QStringLiteral("Per"), QStringLiteral("ID=") + id, QStringLiteral("Name=") + id,
                   QStringLiteral("Active=Yes")});
    }
    SetLoc({QStringLiteral("boClkInNotes=No"), QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No"),
            QStringLiteral("ShowTimeDlg=No")});

    constexpr int kWorkers = 6;
    constexpr int kPunches = 10;
    struct Worker {
        int next = 0;
        std::unique_ptr<QProcess> running;
        QString employee;
        bool clockIn = true;
    };
    std::vector<Worker> workers(kWorkers);
    std::map<QString, int> ins;
    std::map<QString, int> outs;
    int finished = 0;
    int failedBadly = 0;
    auto launch = [&](int w) {
        Worker& k = workers[static_cast<std::size_t>(w)];
        k.employee = ids.at((w + k.next / 2) % ids.size());
        k.clockIn = k.next % 2 == 0;
        const QString now =
            QDateTime(QDate(2026, 12, 16), QTime(8, 0)).addSecs(60 * k.next).toString(QStringLiteral("HH:mm"));
        k.running =
            Start(now, {QStringLiteral("punch"), k.clockIn ? QStringLiteral("in") : QStringLiteral("out"), k.employee});
        ++k.next;
    };
    for (int w = 0; w < kWorkers; ++w) launch(w);
    while (finished < kWorkers * kPunches) {
        for (int w = 0; w < kWorkers; ++w) {
            Worker& k = workers[static_cast<std::size_t>(w)];
            if (!k.running || !k.running->waitForFinished(5)) continue;
            const CtlRun r = Finish(*k.running);
            ++finished;
            if (r.exitCode == 0) {
                (k.clockIn ? ins : outs)[k.employee] += 1;
            } else if (r.exitCode != 1) {
                ++failedBadly;
                ADD_FAILURE() << r.err.toStdString();
            }
            k.running.reset();
            if (k.next < kPunches) launch(w);
        }
    }
    EXPECT_EQ(failedBadly, 0);

    FixedClock clock(QDateTime::currentDateTimeUtc());
    Database db(SqliteEngine::OpenFolder(m_home.File(QStringLiteral("db"))), clock, nullptr);
    DataModule data(db);
    data.OpenAll();
    int successes = 0;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const std::optional<Record> e = data.Per().First(Query().Equals(Per::ID, id));
        ASSERT_TRUE(e);
        const QString link = e->Text(Per::Link);
        const std::size_t rows = data.In().Select(Query().Equals(In::Emp, link)).size();
        const std::vector<Record> times = data.Times().Select(Query().Equals(Times::Emp, link));
        EXPECT_LE(rows, 1u);
        EXPECT_EQ(static_cast<std::size_t>(outs[id]), times.size());
        EXPECT_EQ(static_cast<std::size_t>(ins[id]), times.size() + rows);
        for (const Record& t : times) EXPECT_LE(t.Date(Times::InDate), t.Date(Times::OutDate));
        successes += ins[id] + outs[id];
    }
    EXPECT_GT(successes, kWorkers);
}

}  // namespace
}  // namespace horvik::test
