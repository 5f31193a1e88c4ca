#pragma once

#include "core/Clock.h"
#include "core/ProgramLog.h"
#include "shell/Folders.h"
#include "shell/HostEnvironment.h"
#include "shell/WorkstationIdentity.h"
#include "access/Administrator.h"
#include "access/BuiltInProfiles.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "core/Progress.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/Restructure.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "timeclock/AutomaticTasks.h"
#include "reports/FormulaModule.h"
#include "reports/formula/FormulaEnvironment.h"

#include <QDateTime>

#include <functional>
#include <utility>
#include <memory>
#include <optional>

namespace horvik {

// The workstation's own settings store: the platform's (the registry on Windows, INI files elsewhere),
// or the files "user.ini" and "machine.ini" of the folder $HORVIK_SETTINGS when it is set.
std::unique_ptr<Settings> OpenWorkstationStore(const HostEnvironment& env);

struct SessionOptions {
    QString programFolder;
    // The database folder for local access; empty means the data folder.
    QString dataFolder;
    // A clock that stands at this local time instead of the workstation's (simulation and scripts).
    std::optional<QDateTime> fixedLocalNow;
    // A database server "NAME@HOST[:PORT]" for network access; empty means local access. The server's
    // database is the per-user setting "ServerDatabase", by default the engine's.
    QString serverName{};
    // The run only reads: a database file that cannot be written is opened read-only instead of being
    // refused with "The database FILE is read-only.".
    bool readOnlyServes = false;
    // The warning while the administrator still has the initial password; a front end that knows who
    // is at it better shows it itself.
    bool warnInitialAdminPassword = true;
};

// What a running program holds: its folders and identity, the clock, the program log, and the main
// database with the data module's tables. The desktop program and the headless tool both start here.
class Session {
public:
    Session(const SessionOptions& options, const HostEnvironment& env);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the database folder (created when missing) and every table of the data module, chooses
    // the Current location, applies its configuration and rebuilds the link counters. A table of an
    // older definition is restructured after the person confirms it and a full backup was made.
    void OpenDatabase(Interaction& interaction, Progress& progress);
    // Where the data is when the database cannot be opened (the Database Location dialog): false when
    // the person chose nothing; otherwise UseLocation has set the new place and opening is tried again.
    std::function<bool(const HorvikError& failure)> chooseLocation;
    void UseLocation(const QString& dataFolder, const QString& serverName) {
        m_dataFolder = dataFolder.isEmpty() ? m_folders.Data() : Folders::WithSeparator(dataFolder);
        m_serverName = serverName;
    }
    // The full backup made before the first restructure of a run.
    std::function<void()> fullBackup;
    // Each difference between a table's stored and code definition, "TABLE: why", without changing any.
    [[nodiscard]] QStringList CheckDefinitions();
    // Applies the Current location's configuration record to the database and the hours display.
    void ApplyConfiguration();

    [[nodiscard]] Folders& TheFolders() { return m_folders; }
    [[nodiscard]] const WorkstationIdentity& Identity() const { return m_identity; }
    [[nodiscard]] const Clock& TheClock() const { return *m_clock; }
    [[nodiscard]] const ProgramLog& Log() const { return *m_programLog; }
    [[nodiscard]] const QString& DataFolder() const { return m_dataFolder; }
    [[nodiscard]] bool IsLocal() const { return m_serverName.isEmpty(); }
    // False for a data folder without a database file (or with an empty one); a server always holds one.
    [[nodiscard]] bool HoldsDatabase() const;
    // The database was opened read-only: nothing is written, not even at opening.
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    [[nodiscard]] bool IsOpen() const { return m_database != nullptr; }
    [[nodiscard]] Database& Db() { return *m_database; }
    [[nodiscard]] DataModule& Data() { return *m_data; }
    [[nodiscard]] CurrentLocation& Location() { return *m_location; }
    [[nodiscard]] Settings& Store() { return *m_store; }
    // The built-in security profiles and the administrator, made sure of at start-up.
    [[nodiscard]] const BuiltInProfiles& Profiles() const { return m_profiles; }
    [[nodiscard]] const AdministratorCheck& Administrator() const { return m_administrator; }
    // The in-memory copies, loaded when the database is opened.
    [[nodiscard]] Caches& Copies() { return *m_caches; }
    // The formula language: its registries from program start, the data module's side once it opens.
    [[nodiscard]] FormulaEnvironment& Formulas() { return *m_formulas; }
    [[nodiscard]] FormulaModule& FormulaData() { return *m_formulaModule; }

    // The automatic tasks of this workstation, as every front end runs them. A database opened locally
    // is this computer's alone: its rows are handled here whatever AutoWS names, and it gets the daily
    // backup (through interaction and progress). On a server only the workstation named in AutoWS
    // handles them, and no backup is made.
    [[nodiscard]] AutomaticTaskSettings TaskSettings(bool noAlarms) const;
    [[nodiscard]] std::unique_ptr<AutomaticTasks> MakeAutomaticTasks(PunchContext& punches, bool noAlarms,
                                                                     Interaction& interaction, Progress& progress,
                                                                     AutomaticTaskHooks hooks = {});

private:
    // The engine of the location; a server that wants a log-on asks through the interaction, if any.
    std::unique_ptr<Engine> OpenEngine(Interaction* interaction);
    // Opens the engine and every table of the data module.
    void Connect(Interaction& interaction, Progress& progress);

    Folders m_folders;
    WorkstationIdentity m_identity;
    std::unique_ptr<Settings> m_store;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ProgramLog> m_programLog;
    QString m_dataFolder;
    QString m_serverName;
    // The server log-on given in this run: user and password, kept in memory only.
    std::optional<std::pair<QString, QString>> m_serverLogOn;
    bool m_fixedClock = false;
    bool m_readOnlyServes = false;
    bool m_warnInitialAdminPassword = true;
    bool m_readOnly = false;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<Restructurer> m_restructurer;
    std::unique_ptr<Caches> m_caches;
    std::unique_ptr<FormulaEnvironment> m_formulas;
    std::unique_ptr<FormulaModule> m_formulaModule;
    BuiltInProfiles m_profiles;
    AdministratorCheck m_administrator;
};

}  // namespace horvik
