#pragma once

#include "access/Passwords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace horvik {

class CurrentLocation;
class DataModule;
class Interaction;
class Progress;

inline constexpr const char* kMustBackupFirst = "You must backup your data before importing data";
inline constexpr const char* kFinishedConversion = "Finished Conversion.";
inline constexpr const char* kNoFilesForConversion = "No files found for conversion.";
inline constexpr const char* kLunchHoursMarker = "%LunchHours%";

// What the conversion of old data works with. The backup is the backup command; the other hooks may
// be unset where a front end has no such thing.
struct LegacyConversionPorts {
    DataModule& data;
    CurrentLocation& location;
    Interaction& interaction;
    Progress& progress;
    PasswordSettings passwords;
    // The backup command; false when it failed.
    std::function<bool()> backup;
    std::function<void()> closeWindows;
    // The clock's background work: off while converting, on again after.
    std::function<void(bool on)> backgroundWork;
};

struct LegacyConversionResult {
    bool converted = false;  // the backup was made and the folder read
    // The closing lines: "Finished Conversion." and one line per table, or "No files found for conversion.".
    QStringList lines;
    // The read error that stopped the conversion; the tables before it stay converted.
    std::optional<QString> failure;
    int saveErrors = 0;
};

// Convert Now: backs up, then adds or updates the current records from the old tables of the folder
// (one transaction per table), copies an old configuration into every location and finishes the lunch
// hours old time records kept. A damaged old file stops it with its message; what was converted
// before stays, whole tables only.
LegacyConversionResult ConvertLegacyData(const LegacyConversionPorts& ports, const QString& folder);

}  // namespace horvik
