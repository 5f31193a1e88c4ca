#pragma once

#include "access/Administrator.h"
#include "access/BuiltInProfiles.h"
#include "access/Passwords.h"

#include <QString>

#include <functional>

namespace horvik {

class CurrentLocation;
class DataModule;
class Engine;
class Interaction;

// The sample database: local access to a folder whose path contains "Sample" in any case.
[[nodiscard]] bool IsSampleFolder(const QString& folder);
[[nodiscard]] bool IsSampleDatabase(const Engine& engine);

struct CurrentLocationChoice {
    bool wizardOffered = false;
    bool wizardCompleted = false;
};

// Chooses the Current location (location 0 with the new-location defaults when Loc is empty), offers
// the setup wizard outside the sample database while the location has not completed it, applies the
// configuration (through applyConfiguration when given, else to the database only) and rebuilds the
// NextID counters from the tables.
CurrentLocationChoice ChooseCurrentLocation(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                            Interaction& interaction,
                                            const std::function<void()>& applyConfiguration = {});

struct BuiltInRecords {
    CurrentLocationChoice location;
    BuiltInProfiles profiles;
    AdministratorCheck administrator;
};

// Everything a database holds that nobody entered, in this order: the Current location (with the
// wizard's answers when it is completed), the ID record, the built-in profiles ADMIN, MANAGER, DEFAULT
// and LOGGEDOUT, and the administrator. On a new database nothing else is made; on an older one only
// what is missing.
BuiltInRecords MakeBuiltInRecords(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                  Interaction& interaction, const PasswordSettings& passwords,
                                  const std::function<void()>& applyConfiguration = {});

}  // namespace horvik
