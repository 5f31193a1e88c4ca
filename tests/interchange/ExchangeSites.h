#pragma once

#include "core/Clock.h"
#include "core/TextFormats.h"
#include "interchange/DataExchange.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Query.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <QLocale>

#include <memory>

#include "support/TempDir.h"

namespace horvik::test {

// One location's own database: the program's tables with that location Current, its in-memory copies
// and British display formats, on a clock the test owns.
class ExchangeSite {
public:
    // engine: none for a private SQLite folder.
    ExchangeSite(std::uint16_t location, const Clock& clock, std::unique_ptr<Engine> engine = nullptr)
        : m_db(engine ? std::move(engine) : SqliteEngine::OpenFolder(m_dir.Path()), clock, nullptr),
          m_data(m_db),
          m_location(m_db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")}),
          m_caches(m_data, m_location) {
        m_db.Context().workstation = QStringLiteral("WS%1").arg(location);
        m_db.SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_db.SetUseServerTime(false);
        m_data.OpenAll();
        if (m_data.Loc().RecordCount() == 0) {
            Record loc = m_data.Loc().NewImage();
            m_location.FillNewDefaults(loc);
            loc.Set(Loc::ID, static_cast<int>(location));
            loc.Set(Loc::Current, true);
            // Unlogged, so the log holds only what a test writes.
            ChangeLogOff off(m_db);
            m_data.Loc().InsertImage(loc, {}, false);
        }
        m_location.Choose();
        schema::RebuildIdCounters(m_db, false);
        m_caches.AttachCopies();
        m_caches.ReloadCaches();
    }

    Database& Db() { return m_db; }
    DataModule& Data() { return m_data; }
    CurrentLocation& Location() { return m_location; }
    Caches& Copies() { return m_caches; }
    [[nodiscard]] QString Folder() const { return m_dir.Path(); }

    // Stores a record as it stands, audit fields included, as an exchange or another location left it.
    Record Put(Tdb& table, Record image, DateTime updated) {
        image.Set(table.AuditStart() + 1, updated);
        ChangeLogOff off(m_db);
        table.InsertImage(image, {}, false);
        return image;
    }
    Record Employee(const QString& id, const QString& name, DateTime updated, bool active = true) {
        Record r = m_data.Per().NewImage();
        r.Set(Per::ID, id);
        r.Set(Per::Name, name);
        r.Set(Per::Active, active);
        return Put(m_data.Per(), r, updated);
    }
    // The record of that key, if any.
    std::optional<Record> Find(Tdb& table, const Value& key) {
        return table.First(Query().Equals(table.KeyPosition(), key));
    }

private:
    TempDir m_dir;
    Database m_db;
    DataModule m_data;
    CurrentLocation m_location;
    Caches m_caches;
};

}  // namespace horvik::test
