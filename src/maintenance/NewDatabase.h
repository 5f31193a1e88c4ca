#pragma once

#include <QString>

#include <functional>

namespace horvik {

class CurrentLocation;
class DataModule;
class Engine;
class Interaction;
class Tdb;

// The sample database: local access to a folder whose path contains "Sample" in any case.
[[nodiscard]] bool IsSampleFolder(const QString& folder);
[[nodiscard]] bool IsSampleDatabase(const Engine& engine);

// The start-up steps that give a database its built-in records. Those that belong to the log-in rooms
// are handed in, so that start-up decides how they are made.
struct BuiltInRecordSteps {
    // Applies the Current location's configuration to the program; without it, to the database only.
    std::function<void()> applyConfiguration;
    // Makes the built-in security profiles ADMIN, MANAGER, DEFAULT and LOGGEDOUT where they are missing.
    std::function<void(Tdb& sp)> ensureBuiltInProfiles;
    // Makes the administrator employee when there is none.
    std::function<void()> ensureAdministrator;
};

struct CurrentLocationChoice {
    bool wizardOffered = false;
    bool wizardCompleted = false;
};

// Chooses the Current location (location 0 with the new-location defaults when Loc is empty), offers
// the setup wizard outside the sample database while the location has not completed it, applies the
// configuration and rebuilds the NextID counters from the tables.
CurrentLocationChoice ChooseCurrentLocation(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                            Interaction& interaction, const BuiltInRecordSteps& steps);

// Everything a database holds that nobody entered, in this order: the Current location (with the
// wizard's answers when it is completed), the ID record, the built-in profiles and the administrator.
// On a new database nothing else is made; on an older one only what is missing.
CurrentLocationChoice MakeBuiltInRecords(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                         Interaction& interaction, const BuiltInRecordSteps& steps);

}  // namespace horvik
