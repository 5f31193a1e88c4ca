#pragma once

#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "support/EngineChoice.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace horvik::test {

// A sample table with one field of every kind, keyed by Link, with the audit block and a unique ID.
#define HORVIK_SAMPLE_FIELDS(X)                         \
    X(Link, "Link", schema::LinkKey())                  \
    HORVIK_AUDIT_FIELDS(X)                              \
    X(ID, "ID", schema::Text(30))                       \
    X(Name, "Name", schema::Text(30))                   \
    X(Emp, "Emp", schema::LinkField())                  \
    X(Count, "Count", schema::Word())                   \
    X(Total, "Total", schema::Integer())                \
    X(Active, "Active", schema::Boolean())              \
    X(Hours, "Hours", schema::Float(8, 2))              \
    X(Rate, "Pay Rate", schema::MoneyField())           \
    X(Stamp, "Stamp", schema::DateTimeField())          \
    X(Day, "Day", schema::DateField())                  \
    X(At, "At", schema::TimeField())                    \
    X(Kind, "Kind", schema::Enum("Low,Medium,High"))    \
    X(Notes, "Notes", schema::Memo())                   \
    X(Print, "Print", schema::Blob())
HORVIK_DECLARE_FIELDS(Sample, HORVIK_SAMPLE_FIELDS)

#define HORVIK_ROW_FIELDS(X)          \
    X(Link, "Link", schema::LinkKey()) \
    HORVIK_AUDIT_FIELDS(X)             \
    X(Emp, "Emp", schema::LinkField())
HORVIK_DECLARE_FIELDS(Row, HORVIK_ROW_FIELDS)

// A fresh database of the engine under test with Log, Sample, In (kept in key order, its Updated and Emp
// indexes unbuilt) and ID opened in that order, at location 1, workstation "WS1", on a fixed clock.
class FrameworkFixture : public ::testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        OpenTestStore(GetParam(), m_store);
        if (m_store == nullptr) return;
        Open();
    }

    [[nodiscard]] EngineKind Kind() const { return GetParam(); }
    // A new connection to the test's database.
    [[nodiscard]] std::unique_ptr<Engine> OpenEngine() const { return m_store->Open(); }

    void Open(std::uint16_t location = 1) {
        m_db = OpenDatabase(location);
        m_log = m_db->FindTable(QStringLiteral("Log"));
        m_sample = m_db->FindTable(QStringLiteral("Sample"));
        m_in = m_db->FindTable(QStringLiteral("In"));
        m_ids = m_db->FindTable(QStringLiteral("ID"));
    }

    // Another connection on the same database, as a second workstation has.
    std::unique_ptr<Database> OpenDatabase(std::uint16_t location) {
        auto db = std::make_unique<Database>(OpenEngine(), m_clock, &m_programLog);
        // "Now" is the fixture's clock on every engine; the server's own clock is tested with its engine.
        db->SetUseServerTime(false);
        db->Context().location = location;
        db->Context().workstation = QStringLiteral("WS1");
        Database& d = *db;
        schema::DescribeLog(d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Log"), schema::DefineLog)));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Sample"), [](TableDef& def) {
            DefineSampleFields(def);
            def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique);
        }));
        // Kept in key order, with indexes left to sorting, as the clocked-in table is.
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("In"), [](TableDef& def) {
            DefineRowFields(def);
            def.DefineIndex(QStringLiteral("Emp"), QStringLiteral("Emp"));
            def.SetKeyOrdered(true);
            def.LeaveUnbuilt(QStringLiteral("Updated"));
            def.LeaveUnbuilt(QStringLiteral("Emp"));
            // Asked for, yet built: the engine checks its uniqueness.
            def.LeaveUnbuilt(QStringLiteral("Link"));
        }));
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("ID"), [&d](TableDef& def) { schema::DefineId(d, def); }));
        for (const auto& t : d.Tables()) t->OpenChecked();
        schema::RebuildIdCounters(d, false);
        return db;
    }

    std::vector<Record> LogEntries() { return m_log->Select(Query().OrderBy(LogTable::Link)); }

    Record NewSample(const QString& id, const QString& name = QString()) {
        Record r = m_sample->NewImage();
        r.Set(Sample::ID, Value(id));
        r.Set(Sample::Name, Value(name));
        return r;
    }

    std::int64_t NextId(const QString& table) {
        std::optional<Record> row = m_ids->First(Query());
        return row ? row->ByName(QStringLiteral("NextID") + table).ToInteger() : -1;
    }

    std::unique_ptr<TestStore> m_store;
    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    ProgramLog m_programLog{m_dir.Path(), m_clock};
    std::unique_ptr<Database> m_db;
    Tdb* m_log = nullptr;
    Tdb* m_sample = nullptr;
    Tdb* m_in = nullptr;
    Tdb* m_ids = nullptr;
};

}  // namespace horvik::test
