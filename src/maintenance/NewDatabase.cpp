#include "maintenance/NewDatabase.h"

#include "maintenance/SetupWizard.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/engine/Engine.h"
#include "store/schema/IdTable.h"

namespace horvik {

bool IsSampleFolder(const QString& folder) { return folder.contains(QStringLiteral("sample"), Qt::CaseInsensitive); }

bool IsSampleDatabase(const Engine& engine) {
    // A server is never the sample database, whatever it is called.
    return engine.EngineName() == QStringLiteral("sqlite") && IsSampleFolder(engine.Location());
}

CurrentLocationChoice ChooseCurrentLocation(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                            Interaction& interaction, const BuiltInRecordSteps& steps) {
    CurrentLocationChoice choice;
    location.Choose();
    if (ShouldOfferSetupWizard(location.Configuration(), sampleDatabase)) {
        choice.wizardOffered = true;
        choice.wizardCompleted = RunSetupWizard(location, data.Loc(), interaction);
    }
    if (steps.applyConfiguration) {
        steps.applyConfiguration();
    } else {
        location.Apply();
    }
    schema::RebuildIdCounters(data.Db(), false);
    return choice;
}

CurrentLocationChoice MakeBuiltInRecords(DataModule& data, CurrentLocation& location, bool sampleDatabase,
                                         Interaction& interaction, const BuiltInRecordSteps& steps) {
    const CurrentLocationChoice choice = ChooseCurrentLocation(data, location, sampleDatabase, interaction, steps);
    if (steps.ensureBuiltInProfiles) steps.ensureBuiltInProfiles(data.Sp());
    if (steps.ensureAdministrator) steps.ensureAdministrator();
    return choice;
}

}  // namespace horvik
