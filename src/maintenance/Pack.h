#pragma once

#include <QString>

namespace horvik {

class Database;
class Interaction;
class Progress;

inline constexpr const char* kPackOnServerText = "Please use Server Monitor to perform Pack/Rebuild";

struct PackPorts {
    Database& db;
    QString backupFolder;
    Interaction& interaction;
    Progress& progress;
};

// "Pack/Rebuild Files" on a database opened locally: a full backup first (when it fails, the error is
// logged and nothing is packed), then each table's indexes are rebuilt and the database file is packed,
// which gives the space of deleted records back. All tables live in the one database file of the data
// folder, so the status lines name that file and the table: "Packing " + file + ": " + table, then
// "Packing " + file for the file itself. A table that fails is logged as an error line and the next one
// follows. A server packs its own files: "Please use Server Monitor to perform Pack/Rebuild".
// True when the pack ran.
bool PackFiles(const PackPorts& ports);

}  // namespace horvik
