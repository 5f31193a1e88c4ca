/*
 * Builds a session in two stages and takes it down again. The constructor sets up folders,
 * settings, clock, log and formula functions without opening a database. OpenDatabase then
 * connects, chooses the location, applies its configuration and loads the in-memory copies, the
 * system reports and the administrator. When connecting fails, chooseLocation may name another
 * place and the connection is tried again.
 */
#include "shell/Session.h"

#include "maintenance/Backup.h"
#include "access/Passwords.h"
#include "reports/functions/Functions.h"
#include "reports/library/ReportLibrary.h"
#include "shell/ServerLogOnDialog.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"

#include <QDir>
#include <QFileInfo>

namespace horvik {

std::unique_ptr<Settings> OpenWorkstationStore(const HostEnvironment& env) {
    const QString folder = env.Variable(QStringLiteral("HORVIK_SETTINGS"));
    if (folder.isEmpty()) return std::make_unique<QtSettingsStore>();
    QDir().mkpath(folder);
    return std::make_unique<QtSettingsStore>(QDir(folder).filePath(QStringLiteral("user.ini")),
                                             QDir(folder).filePath(QStringLiteral("machine.ini")));
}

Session::Session(const SessionOptions& options, const HostEnvironment& env)
    : m_folders(options.programFolder, env), m_identity(WorkstationIdentity::From(env)),
      m_store(OpenWorkstationStore(env)) {
    if (options.fixedLocalNow) {
        m_clock = std::make_unique<FixedClock>(FixedClock::AtLocal(*options.fixedLocalNow));
        m_fixedClock = true;
    } else {
        m_clock = std::make_unique<SystemClock>();
    }
    (void)m_folders.CreateMissing();
    // Needs the clock chosen above; each Database opened later gets this log.
    m_programLog = std::make_unique<ProgramLog>(m_folders.Base(), *m_clock);
    m_dataFolder = options.dataFolder.isEmpty() ? m_folders.Data() : Folders::WithSeparator(options.dataFolder);
    m_serverName = options.serverName;
    m_readOnlyServes = options.readOnlyServes;
    m_warnInitialAdminPassword = options.warnInitialAdminPassword;
    m_formulas = std::make_unique<FormulaEnvironment>();
    RegisterGeneralFunctions(m_formulas->Registry());
    m_formulaModule = std::make_unique<FormulaModule>(*m_formulas);
}

bool Session::HoldsDatabase() const {
    if (!IsLocal()) return true;
    const QFileInfo file(SqliteEngine::DatabaseFile(m_dataFolder));
    // An empty file counts as no database, since SQLite can leave one of 0 bytes when a database
    // is opened but never written.
    return file.isFile() && file.size() > 0;
}

// Users go before what they use: the formula module lets go first, then the copies, the location
// and the restructurer, then the tables, and the database last. Close also runs here for a session
// that was never opened, so it must cope with that.
Session::~Session() {
    m_formulaModule->Close();
    m_caches.reset();
    m_location.reset();
    m_restructurer.reset();
    m_data.reset();
    m_database.reset();
}

std::unique_ptr<Engine> Session::OpenEngine(Interaction* interaction) {
    if (m_serverName.isEmpty()) {
        Folders::EnsureFolder(m_dataFolder);
        const QFileInfo file(SqliteEngine::DatabaseFile(m_dataFolder));
        // A missing file does not count as read-only, so a new database can be made in an empty
        // folder.
        m_readOnly = file.exists() && !file.isWritable();
        if (m_readOnly && !m_readOnlyServes) {
            throw HorvikError(SqliteEngine::ReadOnlyText(file.filePath()));
        }
        return SqliteEngine::OpenFolder(m_dataFolder, m_readOnly ? SqliteEngine::OpenMode::ReadOnly
                                                                 : SqliteEngine::OpenMode::ReadWrite);
    }
    PgSettings settings = PgSettings::FromServerName(m_serverName);
    const QString database = m_store->ReadText(SettingsScope::User, QString(), QStringLiteral("ServerDatabase"));
    if (!database.isEmpty()) settings.database = database;
    // Each turn tries the log-on given earlier in this run, or the settings' own when there is
    // none. Only an answered log-on dialog leads to another turn; success returns, and other
    // failures are thrown.
    for (;;) {
        if (m_serverLogOn) {
            settings.user = m_serverLogOn->first;
            settings.password = m_serverLogOn->second;
        }
        try {
            return PgEngine::Open(settings);
        } catch (const HorvikError& e) {
            if (e.Code() == PgEngine::kOldServerCode) {
                throw HorvikError(
                    QStringLiteral("Server is old version.  Install PostgreSQL 12 or later on the server."), e.Code());
            }
            // Without an interaction nobody can be asked, so the server's own error goes to the
            // caller.
            if (e.Code() != PgEngine::kPasswordNeededCode || interaction == nullptr) throw;
            ServerLogOnDialog logOn(m_serverName);
            // After a refused log-on the user name is offered again, but the password must be
            // typed anew.
            if (m_serverLogOn) logOn.SetUser(m_serverLogOn->first);
            // Cancelling rethrows the server's error, which OpenDatabase may answer by asking for
            // another location.
            if (!interaction->RunDialog(logOn)) throw;
            // Kept for later openings as well: CheckDefinitions, which cannot ask, uses the log-on
            // given here.
            m_serverLogOn.emplace(logOn.User(), logOn.Password());
        }
    }
}

void Session::Connect(Interaction& interaction, Progress& progress) {
    m_database = std::make_unique<Database>(OpenEngine(&interaction), *m_clock, m_programLog.get());
    m_database->SetProgress(&progress);
    // Holds the caller's interaction by reference, so that object must live as long as the
    // database.
    m_database->connectionLost = [&interaction] {
        interaction.ShowPassingErrorFor(QStringLiteral("Server connection lost.  Reconnecting..."), kErrorSeconds);
    };
    if (!fullBackup) {
        // Looks up m_database when it runs, not now, so the same function still fits after a retry
        // has made a new database.
        fullBackup = [this] { (void)BackupEngine(*m_database, m_folders.Backup(), m_database->TheProgress()).Run(); };
    }
    m_restructurer = std::make_unique<Restructurer>(*m_database, interaction, progress, m_dataFolder, fullBackup);
    // Must be set before OpenAll, because opening the tables is what finds older definitions.
    m_database->restructure = [this](Tdb& table, const TableDef& stored) { m_restructurer->Restructure(table, stored); };
    // A fixed clock stands for the server's too, so that scripted runs see one "now".
    m_database->SetUseServerTime(!m_fixedClock);
    m_database->Context().workstation = m_identity.workstationName;
    m_data = std::make_unique<DataModule>(*m_database);
    m_data->OpenAll();
}

void Session::OpenDatabase(Interaction& interaction, Progress& progress) {
    for (;;) {
        try {
            Connect(interaction, progress);
            break;
        } catch (const HorvikError& e) {
            // An old server and a refused restructure end start-up; anything else asks where the data is.
            if (e.IsFatal() || e.Code() == PgEngine::kOldServerCode || !chooseLocation) throw;
            // A failed Connect can leave a database and a partly opened data module. Both are
            // dropped before the person is asked, the data module first because it is built on the
            // database.
            m_formulaModule->Close();
            m_data.reset();
            m_database.reset();
            if (!chooseLocation(e)) throw HorvikError(QStringLiteral("No database location selected."));
        }
    }
    // From here on a failure goes straight to the caller; chooseLocation covers only the
    // connecting above.
    m_location = std::make_unique<CurrentLocation>(
        *m_database, LocationFolders{m_folders.Export(), m_folders.Backup(), m_folders.Program()});
    m_location->Choose();
    ApplyConfiguration();
    // Nothing is added to a database opened read-only, so its counters are not needed.
    if (!m_readOnly) schema::RebuildIdCounters(*m_database, false);
    // Comes before EnsureAdministrator, which is given these profiles.
    m_profiles = EnsureBuiltInProfiles(m_data->Sp());
    m_caches = std::make_unique<Caches>(*m_data, *m_location);
    m_caches->AttachCopies();
    m_formulaModule->Open(*m_data, *m_caches, *m_location);
    // ApplyConfiguration has called this already, but before Open handed over the tables, copies
    // and location.
    m_formulaModule->LocationKnown();
    m_caches->ReloadCaches();
    // Without the system reports the program goes on with the user-defined ones alone.
    if (const std::optional<QString> problem = LoadSystemReports(m_caches->ResoMem(), m_folders.Program())) {
        interaction.ShowTimedMessage({*problem, MessageKind::Warning, kInformationSeconds, false});
    }
    m_administrator =
        EnsureAdministrator(*m_data, m_profiles, m_location->Number(), ReadPasswordSettings(*m_store));
    // A passing message: it must never hold the start-up of a time clock or of a run that ends by itself.
    if (m_administrator.initialPassword && m_warnInitialAdminPassword) {
        interaction.ShowTimedMessage(
            {QString::fromLatin1(kChangeAdminPasswordWarning), MessageKind::Warning, kInformationSeconds, false});
    }
}

// Works on a second Database of its own, so the session's open tables stay as they are. A server
// that needs a log-on not yet given makes this throw.
QStringList Session::CheckDefinitions() {
    auto db = std::make_unique<Database>(OpenEngine(nullptr), *m_clock, m_programLog.get());
    DataModule data(*db);
    QStringList differences;
    // Compared only: nothing is restructured and no handler rewrites records.
    for (const auto& table : db->Tables()) table->onRestructure = nullptr;
    db->restructure = [&differences](Tdb& table, const TableDef& stored) {
        // One line for each reason: a table that differs in two ways appears twice.
        for (const QString& why : DefinitionDifferences(stored, table.Def())) {
            differences << table.TableName() + QStringLiteral(": ") + why;
        }
    };
    data.OpenAll();
    return differences;
}

void Session::ApplyConfiguration() {
    m_location->Apply();
    const Record& config = m_location->Configuration();
    m_data->SetHoursDisplay(
        {static_cast<HoursFormat>(config.Int(Loc::HoursFormat)), static_cast<int>(config.Int(Loc::HoursPlaces))});
    // Comes last, once the location and the hours display are set. On the first call, from
    // OpenDatabase, the formula module is not open yet.
    m_formulaModule->LocationKnown();
}

AutomaticTaskSettings Session::TaskSettings(bool noAlarms) const {
    AutomaticTaskSettings settings;
    settings.noAlarms = noAlarms;
    settings.thisComputerOnly = IsLocal();
    return settings;
}

std::unique_ptr<AutomaticTasks> Session::MakeAutomaticTasks(PunchContext& punches, bool noAlarms,
                                                            Interaction& interaction, Progress& progress,
                                                            AutomaticTaskHooks hooks) {
    // A backup hook set by the caller is kept; only an empty one gets the default.
    if (!hooks.automaticBackup) {
        // Refers to the session, interaction and progress, so all three must outlive the returned
        // tasks. The database and location are looked up at each backup.
        hooks.automaticBackup = [this, &interaction, &progress] {
            (void)RunAutomaticBackup({Db(), Location(), m_folders.Backup(), interaction, progress});
        };
    }
    return std::make_unique<AutomaticTasks>(punches, TaskSettings(noAlarms), std::move(hooks));
}

}  // namespace horvik
