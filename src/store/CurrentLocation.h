#pragma once

#include "store/Record.h"

#include <QString>

#include <functional>

namespace horvik {

class Database;
class Tdb;

// The folders a new location record's defaults name.
struct LocationFolders {
    QString exportFolder;
    QString backupFolder;
    QString programFolder;
};

// The Current location: the Loc record this database belongs to, held in memory as the configuration
// record of the whole program. Its ID is the current location number of links, stamps and Location
// fields.
class CurrentLocation {
public:
    CurrentLocation(Database& db, LocationFolders folders);

    // At start-up: the first record with Current set (later ones are cleared, logged), else location 0
    // created with the defaults when Loc is empty, else the lowest ID made Current. Sets the current
    // location number of the database.
    void Choose();
    // Reads the record of the current location number again; false (and the defaults) when it is gone.
    bool Load();
    // The defaults of a new location record.
    void FillNewDefaults(Record& image) const;

    [[nodiscard]] const Record& Configuration() const { return m_config; }
    [[nodiscard]] Record& Configuration() { return m_config; }
    [[nodiscard]] std::uint16_t Number() const;
    [[nodiscard]] bool MoreThanOneLocation() const { return m_moreThanOne; }
    // The request time-out: LockTimeout seconds, or 10 when that is 10 or less.
    [[nodiscard]] int LockTimeoutSeconds() const;
    // Applies the configuration to the database: the lock time-out and the change log switch.
    void Apply();

private:
    Tdb& LocTable() const;

    Database& m_db;
    LocationFolders m_folders;
    Record m_config;
    bool m_moreThanOne = false;
};

}  // namespace horvik
