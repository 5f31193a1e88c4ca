#include "shell/Session.h"

#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"

namespace horvik {

namespace {

// A new database belongs to location 1 until its locations say otherwise.
constexpr std::uint16_t kFirstLocation = 1;

}  // namespace

Session::Session(const SessionOptions& options, const HostEnvironment& env)
    : m_folders(options.programFolder, env), m_identity(WorkstationIdentity::From(env)) {
    if (options.fixedLocalNow) {
        m_clock = std::make_unique<FixedClock>(FixedClock::AtLocal(*options.fixedLocalNow));
        m_fixedClock = true;
    } else {
        m_clock = std::make_unique<SystemClock>();
    }
    (void)m_folders.CreateMissing();
    m_programLog = std::make_unique<ProgramLog>(m_folders.Base(), *m_clock);
    m_dataFolder = options.dataFolder.isEmpty() ? m_folders.Data() : Folders::WithSeparator(options.dataFolder);
}

Session::~Session() {
    m_data.reset();
    m_database.reset();
}

void Session::OpenDatabase() {
    Folders::EnsureFolder(m_dataFolder);
    m_database = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dataFolder), *m_clock, m_programLog.get());
    // A fixed clock stands for the server's too, so that scripted runs see one "now".
    m_database->SetUseServerTime(!m_fixedClock);
    WorkContext& ctx = m_database->Context();
    ctx.workstation = m_identity.workstationName;
    ctx.location = kFirstLocation;
    m_data = std::make_unique<DataModule>(*m_database);
    m_data->OpenAll();
    schema::RebuildIdCounters(*m_database, false);
}

}  // namespace horvik
