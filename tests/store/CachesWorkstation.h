#pragma once

#include "core/Clock.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"

#include <memory>

namespace horvik::test {

// One workstation on a shared database folder: its own connection, the data module's tables, the
// Current location and the in-memory copies, opened as the start-up sequence opens them.
struct CachesWorkstation {
    CachesWorkstation(const QString& folder, const Clock& clock, const QString& name) {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(folder), clock, nullptr);
        db->Context().workstation = name;
        data = std::make_unique<DataModule>(*db);
        data->OpenAll();
        location = std::make_unique<CurrentLocation>(*db, LocationFolders{});
        location->Choose();
        schema::RebuildIdCounters(*db, false);
        caches = std::make_unique<Caches>(*data, *location);
        caches->AttachCopies();
    }

    // Declared in the order of opening: the copies go first, the connection last.
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;
    std::unique_ptr<Caches> caches;
};

}  // namespace horvik::test
