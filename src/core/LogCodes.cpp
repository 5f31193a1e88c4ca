/*
 * Turns a log code into its text. The queue codes are matched by name first, and the rest index a
 * table that starts at code 1.
 */
#include "core/LogCodes.h"

#include <array>

namespace horvik {

namespace {

// The position is the code minus 1, so the order must follow the LogCode values; an entry inserted
// in the middle would shift the texts of all later codes.
constexpr std::array<const char*, 29> kTexts = {
    "Delete record",
    "Change record",
    "Read Email",
    "Add record",
    "Computer time corrected",
    "Communications error",
    "Export to Quickbooks",
    "Import from file",
    "Export to file",
    "Quit Horvik",
    "User login",
    "User logout",
    "Computer time changed",
    "Backup error",
    "Restore data",
    "Start Horvik",
    "General Error",
    "Update data from remote server",
    "Import changed data",
    "Manually Add Time Record",
    "Backup Failed",
    "Accrue Vacation/Sick",
    "Selected for drug test when clocking in",
    "Selected for drug test when clocking out",
    "Export to ADP",
    "Export to Sharp Payroll",
    "Error",
    "Status",
    "Information",
};

}  // namespace

QString LogCodeText(int code) {
    if (code < 1) return QString();
    switch (static_cast<LogCode>(code)) {
        case LogCode::QueuedPunchSent:
            return QStringLiteral("Queued punch sent");
        case LogCode::QueuedPunchRefused:
            return QStringLiteral("Queued punch refused");
        case LogCode::QueuedPunchDiscarded:
            return QStringLiteral("Queued punch discarded");
        case LogCode::QueuedPunchRecorded:
            return QStringLiteral("Queued punches made a time record");
        default:
            break;
    }
    // Runs after the switch, because codes 40 to 43 would otherwise read as "Status" too. Code 35,
    // for example, becomes 28 and takes the entry at index 27.
    if (code > 29) code = 28;
    return QString::fromLatin1(kTexts[static_cast<std::size_t>(code - 1)]);
}

}  // namespace horvik
