/*
 * Recognises the sample database and gives a database the records it needs before use.
 * MakeBuiltInRecords puts the administrator last because that check takes the profiles and the
 * location number settled by the steps before it.
 */
#include "maintenance/NewDatabase.h"

#include "maintenance/SetupWizard.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/engine/Engine.h"
#include "store/schema/IdTable.h"

namespace horvik {

// A match anywhere in the path counts, so "/data/Samples/shop" passes as "/data/SAMPLE" does.
bool IsSampleFolder(const QString& folder) { return folder.contains(QStringLiteral("sample"), Qt::CaseInsensitive); }

bool IsSampleDatabase(const Engine& engine) {
    // A server is never the sample database, whatever it is called.
    return engine.EngineName() == QStringLiteral("sqlite") && IsSampleFolder(engine.Location());
}

CurrentLocationChoice ChooseCurrentLocation(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                            Interaction& interaction, const std::function<void()>& applyConfiguration) {
    CurrentLocationChoice choice;
    location.Choose();
    // Asked only after Choose, since the answer depends on the chosen location's configuration.
    if (ShouldOfferSetupWizard(location.Configuration(), sampleDatabase)) {
        choice.wizardOffered = true;
        choice.wizardCompleted = RunSetupWizard(location, data.Loc(), interaction);
    }
    // Comes after the wizard so that its answers are part of what is applied.
    if (applyConfiguration) {
        applyConfiguration();
    } else {
        location.Apply();
    }
    // Runs after the steps above so that the counters take in a location row they may have added.
    schema::RebuildIdCounters(data.Db(), false);
    return choice;
}

BuiltInRecords MakeBuiltInRecords(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                  Interaction& interaction, const PasswordSettings& passwords,
                                  const std::function<void()>& applyConfiguration) {
    BuiltInRecords made;
    made.location = ChooseCurrentLocation(data, location, sampleDatabase, interaction, applyConfiguration);
    made.profiles = EnsureBuiltInProfiles(data.Sp());
    made.administrator = EnsureAdministrator(data, made.profiles, location.Number(), passwords);
    return made;
}

}  // namespace horvik
