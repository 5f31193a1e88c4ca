#pragma once

#include "store/engine/Engine.h"
#include "store/engine/postgres/PgEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "support/TempDir.h"

namespace horvik::test {

enum class EngineKind { Sqlite, Postgres };

// The engine a store test executable runs its engine-parameterised suites on: the executables labelled
// "pg" are built with HORVIK_TEST_POSTGRES from the same sources as their SQLite twins.
#ifdef HORVIK_TEST_POSTGRES
constexpr EngineKind kBuiltEngine = EngineKind::Postgres;
#else
constexpr EngineKind kBuiltEngine = EngineKind::Sqlite;
#endif

[[nodiscard]] const char* EngineKindName(EngineKind kind);
inline void PrintTo(EngineKind kind, std::ostream* os) { *os << EngineKindName(kind); }
// "Sqlite" and "Postgres", for INSTANTIATE_TEST_SUITE_P over engine kinds.
[[nodiscard]] std::string EngineTestName(const ::testing::TestParamInfo<EngineKind>& info);

// A fresh, empty database for one test, so that tests stay independent and run in parallel: a private
// folder for SQLite; for PostgreSQL a database of its own on the server named by HORVIK_TEST_PG (libpq
// parameters, set by scripts/test.sh), dropped again at the end.
class TestStore {
public:
    // Fails with the reason when the PostgreSQL server is not set up.
    explicit TestStore(EngineKind kind);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    [[nodiscard]] EngineKind Kind() const { return m_kind; }
    // The folder of the SQLite database.
    [[nodiscard]] QString Folder() const { return m_dir.Path(); }
    // A new connection to the database, as another workstation opens it.
    [[nodiscard]] std::unique_ptr<Engine> Open() const;
    // The connection settings of the PostgreSQL database.
    [[nodiscard]] const PgSettings& Settings() const { return m_settings; }
    // One libpq parameter of the server (HORVIK_TEST_PG), or the fallback where it names none.
    [[nodiscard]] QString ServerParameter(const char* key, const QString& fallback) const;
    // The server as the program names one: "Test@HOST:PORT".
    [[nodiscard]] QString ServerName() const;
    // A connection to the server's own database, to watch or disturb the test's sessions.
    [[nodiscard]] PgEngine& Server() const { return *m_server; }

    // Set when the developer asked to skip the PostgreSQL tests (HORVIK_SKIP_PG=1).
    [[nodiscard]] static std::optional<std::string> SkipReason(EngineKind kind);

private:
    EngineKind m_kind;
    TempDir m_dir;
    PgSettings m_settings;
    std::unique_ptr<PgEngine> m_server;
};

// For a fixture's SetUp: skips the test when asked to, fails it when the engine cannot be reached, and
// otherwise leaves the store in `store`.
void OpenTestStore(EngineKind kind, std::unique_ptr<TestStore>& store);

}  // namespace horvik::test
