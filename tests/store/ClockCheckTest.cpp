/*
 * Checks how the database compares the computer's clock with the server's, when it corrects the
 * computer's clock and which time it reports. An embedded engine plays a server running at a
 * chosen offset from a fixed clock, and a recording setter takes the place of the system clock.
 * Each test sets the offset, asks the database for the time, and then looks at the setter, the
 * program log file or the Log table.
 */
#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "support/ForwardingEngine.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace horvik::test {
namespace {

// An embedded engine that answers as a server whose clock runs at a given offset.
class ServerClockEngine final : public ForwardingEngine {
public:
    ServerClockEngine(std::unique_ptr<Engine> inner, const Clock& clock)
        : ForwardingEngine(std::move(inner)), m_clock(clock) {}
    // Empty stands for a server without a clock. A negative value puts the server behind the
    // computer.
    std::optional<std::int64_t> offsetMs;

    std::optional<QDateTime> ServerUtcTime() override {
        if (!offsetMs) return std::nullopt;
        return m_clock.NowUtc().addMSecs(*offsetMs);
    }

private:
    const Clock& m_clock;
};

// Only records the times it is given. The fixed clock therefore does not move when a correction
// succeeds, and the tests can still work out the expected time from it.
class RecordingSetter final : public ClockSetter {
public:
    bool allowed = true;
    std::vector<QDateTime> set;
    bool SetLocal(const QDateTime& local, QString* error) override {
        if (!allowed) {
            *error = QStringLiteral("Operation not permitted");
            return false;
        }
        set.push_back(local);
        return true;
    }
};

class ClockCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto engine = std::make_unique<ServerClockEngine>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock);
        // The pointer is taken before the engine is moved into the database, which owns it from
        // then on. It stays valid only as long as m_db does.
        m_engine = engine.get();
        m_db = std::make_unique<Database>(std::move(engine), m_clock, &m_log);
        m_db->AddTable(std::make_unique<Tdb>(*m_db, QStringLiteral("Log"), schema::DefineLog)).OpenChecked();
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ProgramLog m_log{m_dir.Path(), m_clock};
    ServerClockEngine* m_engine = nullptr;
    std::unique_ptr<Database> m_db;
    RecordingSetter m_setter;
};

// The difference is rounded to whole seconds first and must then exceed ten. So 10,400 ms becomes
// 10 and is left alone, while -10,500 ms becomes 11 in size and sets the clock.
TEST_F(ClockCheck, SetsTheClockOnlyWhenTheServerIsMoreThanTenSecondsOff) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> offsetMs;
        bool setsClock;
    };
    const Case cases[] = {
        {"no server clock", std::nullopt, false},
        {"ten seconds ahead", 10'000, false},
        {"ten and a half seconds behind rounds to eleven", -10'500, true},
        {"ten point four seconds rounds to ten", 10'400, false},
        {"a minute ahead", 60'000, true},
    };
    for (const Case& c : cases) {
        m_setter.set.clear();
        m_engine->offsetMs = c.offsetMs;
        // Gives each case its own monotonic moment, so the check time compared below cannot be
        // left over from the case before.
        m_clock.AdvanceMs(1000);
        DateTime now = m_db->CheckedCurrentTime(&m_setter);
        EXPECT_EQ(!m_setter.set.empty(), c.setsClock) << c.name;
        EXPECT_EQ(m_db->LastClockCheckMs(), m_clock.MonotonicMs()) << c.name;
        // The returned time follows the server even when no clock is set: ten seconds ahead gives
        // a time ten seconds later. Without a server clock the offset counts as zero.
        const QDateTime expected = m_clock.NowUtc().addMSecs(c.offsetMs.value_or(0)).toLocalTime();
        EXPECT_EQ(now, DateTime::FromLocal(expected)) << c.name;
        if (c.setsClock) {
            EXPECT_EQ(m_setter.set.front(), expected) << c.name;
        }
    }
}

// Two minutes is well over the limit, so the setter is asked and refuses. The reason goes to the
// program log's text file, and the Log table stays empty.
TEST_F(ClockCheck, ARefusedClockIsSkippedAndLogged) {
    m_engine->offsetMs = 120'000;
    m_setter.allowed = false;
    (void)m_db->CheckedCurrentTime(&m_setter);
    QFile file(m_dir.File(QStringLiteral("hvLog Dec.2026.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Computer time not set: Operation not permitted")));
    EXPECT_EQ(m_db->FindTable(QStringLiteral("Log"))->RecordCount(), 0);
}

// A successful correction leaves exactly one entry in the database's Log table, with code 5.
TEST_F(ClockCheck, ACorrectedClockIsLogged) {
    m_engine->offsetMs = 120'000;
    (void)m_db->CheckedCurrentTime(&m_setter);
    std::vector<Record> entries = m_db->FindTable(QStringLiteral("Log"))->Select(Query());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Int(LogTable::Code), 5);
}

// An offset of 3,600,000 ms is one hour, so 13:30:05 becomes 14:30:05. With server time switched
// off, the computer's own time comes back.
TEST_F(ClockCheck, CurrentTimeFollowsTheServerWhenItHasAClock) {
    m_engine->offsetMs = 3'600'000;
    EXPECT_EQ(m_db->CurrentTime(), DateTime::FromParts(2026, 12, 19, 14, 30, 5));
    m_db->SetUseServerTime(false);
    EXPECT_EQ(m_db->CurrentTime(), DateTime::FromParts(2026, 12, 19, 13, 30, 5));
}

}  // namespace
}  // namespace horvik::test
