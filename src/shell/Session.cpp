#include "shell/Session.h"

#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"

namespace horvik {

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
    m_caches.reset();
    m_location.reset();
    m_restructurer.reset();
    m_data.reset();
    m_database.reset();
}

void Session::OpenDatabase(Interaction& interaction, Progress& progress) {
    Folders::EnsureFolder(m_dataFolder);
    m_database = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dataFolder), *m_clock, m_programLog.get());
    m_database->SetProgress(&progress);
    m_restructurer = std::make_unique<Restructurer>(*m_database, interaction, progress, m_dataFolder, fullBackup);
    m_database->restructure = [this](Tdb& table, const TableDef& stored) { m_restructurer->Restructure(table, stored); };
    // A fixed clock stands for the server's too, so that scripted runs see one "now".
    m_database->SetUseServerTime(!m_fixedClock);
    m_database->Context().workstation = m_identity.workstationName;
    m_data = std::make_unique<DataModule>(*m_database);
    m_data->OpenAll();
    m_location = std::make_unique<CurrentLocation>(
        *m_database, LocationFolders{m_folders.Export(), m_folders.Backup(), m_folders.Program()});
    m_location->Choose();
    ApplyConfiguration();
    schema::RebuildIdCounters(*m_database, false);
    m_caches = std::make_unique<Caches>(*m_data, *m_location);
    m_caches->AttachCopies();
    m_caches->ReloadCaches();
}

void Session::ApplyConfiguration() {
    m_location->Apply();
    const Record& config = m_location->Configuration();
    m_data->SetHoursDisplay(
        {static_cast<HoursFormat>(config.Int(Loc::HoursFormat)), static_cast<int>(config.Int(Loc::HoursPlaces))});
}

}  // namespace horvik
