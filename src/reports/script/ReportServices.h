#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"

#include <QString>

#include <functional>
#include <optional>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;
class Database;
class FormulaEnvironment;
class Progress;
class ReportMetrics;
struct RequestChoices;
struct OvertimeSources;
struct RunRequest;
struct TReport;

// What a report reads and runs against: the formula language, the tables and copies, the Current
// location, the request state and what the logged-in user may see. Filled by the caller (the desktop
// program or horvikctl) from its session and current user.
struct ReportServices {
    FormulaEnvironment* env = nullptr;
    Database* db = nullptr;
    DataModule* data = nullptr;
    Caches* copies = nullptr;
    CurrentLocation* location = nullptr;
    RequestChoices* choices = nullptr;
    const ReportMetrics* metrics = nullptr;

    // The Current location's configuration record and its hours display.
    std::function<const Record&()> configuration;
    HoursDisplay hours;
    int locationCount = 1;

    // The logged-in user: link (empty for nobody), the pay right, restricted to his own time.
    QString userLink;
    bool canSeePay = false;
    bool ownTimesOnly = false;
    bool canPrint = false;         // PrintReports
    bool canSetupPrinter = false;  // the printer setup's own right
    bool fingerprintReader = false;
    // The identification dialog of the fingerprint case (a reader in use, a password to be given): the
    // identified employee's link, none when the identification failed or was cancelled.
    std::function<std::optional<QString>()> identifyEmployee;
    QString scrambleKey;           // for the password check of older stored forms
    // The department list of SelEmpName ("<ids> departments").
    QString userDepartments;
    // The visibility filter on a record's employee; none lets every record through.
    std::function<bool(const QString& employeeLink)> employeeVisible;
    // The system report whose Description equals the name: its script; none until the library is there.
    std::function<std::optional<QString>(const QString& name)> systemReport;
    // The request dialog of a chained report, shown for its own panels: what the person chose, none when
    // the dialog was cancelled. Without it a chained report runs on the choices of the report before it.
    std::function<std::optional<RunRequest>(const TReport& chained)> chainedRequest;
    // The status window "Report Status"; none shows nothing.
    Progress* progress = nullptr;
    // The sources of the overtime calculation that fills the time work table.
    std::function<OvertimeSources()> overtimeSources;
};

}  // namespace horvik
