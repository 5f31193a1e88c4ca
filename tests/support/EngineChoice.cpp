/*
 * Gives a store test its database on either engine and turns setup problems into test results. A
 * fixture calls OpenTestStore, which checks for a skip first and then builds a TestStore; for
 * PostgreSQL that creates a database over an administrative connection, which is kept until the
 * destructor drops the database. Open can be called repeatedly in between, each time connecting to
 * the same database.
 */
#include "support/EngineChoice.h"

#include "core/HorvikError.h"
#include "store/engine/sqlite/SqliteEngine.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <atomic>

namespace horvik::test {

namespace {

QString UniqueDatabaseName() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running in parallel, the counter separates stores
    // within one, and the random part separates runs that get the same process id. Process 412,
    // third call, random value 31 gives horvik_test_412_3_0000001f.
    return QStringLiteral("horvik_test_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

}  // namespace

const char* EngineKindName(EngineKind kind) { return kind == EngineKind::Sqlite ? "Sqlite" : "Postgres"; }

std::string EngineTestName(const ::testing::TestParamInfo<EngineKind>& info) { return EngineKindName(info.param); }

std::optional<std::string> TestStore::SkipReason(EngineKind kind) {
    if (kind == EngineKind::Postgres && qEnvironmentVariable("HORVIK_SKIP_PG") == QStringLiteral("1")) {
        return std::string("PostgreSQL tests skipped: HORVIK_SKIP_PG=1 is set");
    }
    return std::nullopt;
}

TestStore::TestStore(EngineKind kind) : m_kind(kind) {
    if (kind != EngineKind::Postgres) return;
    const QString server = qEnvironmentVariable("HORVIK_TEST_PG");
    if (server.isEmpty()) {
        throw HorvikError(QStringLiteral(
            "PostgreSQL tests need a server: HORVIK_TEST_PG (libpq parameters) is not set. scripts/test.sh "
            "starts one (see scripts/pg-cluster.sh); HORVIK_SKIP_PG=1 skips these tests."));
    }
    PgSettings admin;
    admin.baseParameters = server;
    admin.database.clear();
    // This connection names no test database, because PostgreSQL refuses to drop the database a
    // session is connected to.
    m_server = PgEngine::Open(admin);
    m_settings = admin;
    m_settings.database = UniqueDatabaseName();
    // A file copy of the small template is quicker than writing it through the journal (from 15 on).
    m_server->Execute(QStringLiteral("CREATE DATABASE ") + Engine::Quote(m_settings.database) +
                      (m_server->ServerVersion() >= 150000 ? QStringLiteral(" STRATEGY FILE_COPY") : QString()));
}

TestStore::~TestStore() {
    if (m_server == nullptr) return;
    try {
        // FORCE ends sessions the test left open, which would otherwise block the drop. The error
        // is reported rather than passed on, since an exception leaving a destructor ends the
        // program.
        m_server->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + Engine::Quote(m_settings.database) +
                          QStringLiteral(" WITH (FORCE)"));
    } catch (const HorvikError& e) {
        ADD_FAILURE() << "could not drop the test database: " << e.Text().toStdString();
    }
}

std::unique_ptr<Engine> TestStore::Open() const {
    if (m_kind == EngineKind::Sqlite) return SqliteEngine::OpenFolder(m_dir.Path());
    return PgEngine::Open(m_settings);
}

QString TestStore::ServerParameter(const char* key, const QString& fallback) const {
    const QString k = QString::fromLatin1(key) + QLatin1Char('=');
    const qsizetype at = m_settings.baseParameters.indexOf(k);
    // The value runs to the next space: for port in "host=db port=5433", at is 8 and the text from
    // 13 on gives 5433.
    return at < 0 ? fallback : m_settings.baseParameters.mid(at + k.size()).section(QLatin1Char(' '), 0, 0);
}

QString TestStore::ServerName() const {
    return QStringLiteral("Test@") + ServerParameter("host", QStringLiteral("127.0.0.1")) + QLatin1Char(':') +
           ServerParameter("port", QStringLiteral("5432"));
}

void OpenTestStore(EngineKind kind, std::unique_ptr<TestStore>& store) {
    // GTEST_SKIP and FAIL return from this function only, so it must return void, and the caller
    // carries on with store unchanged.
    if (std::optional<std::string> reason = TestStore::SkipReason(kind)) GTEST_SKIP() << *reason;
    try {
        store = std::make_unique<TestStore>(kind);
    } catch (const HorvikError& e) {
        FAIL() << EngineKindName(kind) << ": " << e.Text().toStdString();
    }
}

}  // namespace horvik::test
