#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "timeclock/Punch.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace horvik {

class CopySink;
class Tdb;

inline constexpr const char* kNoTimeRecordAccess =
    "You don't have access to view any employee time records.  Try logging in as Administrator.";
inline constexpr const char* kInAfterOut = "ERROR: Clock in time is after clock out time.";
inline constexpr const char* kNotOwnTimeRecords = "You are not allowed to edit your own time records.";
inline constexpr const char* kNextWithinThis = "The next time record of %1 lies within this one and is left unchanged.";

// The rules the time record screen applies to the Times table, each on its own so that any screen over
// the same records applies them the same way. Every write is logged; refusals write nothing.

// A date-time in whole seconds: the neighbour rules compare times to the second.
[[nodiscard]] std::int64_t WholeSeconds(DateTime t);

// The in and out of the record being edited as it was loaded; none for a new record.
struct LoadedTimes {
    bool existing = false;
    DateTime in;
    DateTime out;
};

// The overlap and consecutive-times questions against the employee's next and previous records (by
// "EDT", the record itself skipped). Confirmed moves are written at once, logged, into copy as well.
// A next record that lies wholly inside this one cannot be moved (its in would pass its out): it is
// left as it is, with a warning. Returns the links of the records moved.
QStringList CheckNeighbours(PunchContext& context, const Record& record, const LoadedTimes& loaded, CopySink* copy);

// After a time record of the employee changed from inDate on: when that lies in the current week and the
// employee is clocked in, his row's running totals are computed again and written back.
void RefreshClockedInTotals(PunchContext& context, const QString& employee, DateTime inDate);

// "Record with key: "KEY" not found": the record to edit is gone.
void ShowNotFound(PunchContext& context, const QString& key);

// Without EDITOWNTIME a record of the current user cannot be edited or deleted: the refusal's text.
[[nodiscard]] std::optional<QString> OwnRecordRefusal(const PunchContext& context, const Record& record);

// Inserts of time records made while this guard lives are logged as added by hand.
class ManualTimeEntry {
public:
    explicit ManualTimeEntry(Tdb& times);
    ~ManualTimeEntry();
    ManualTimeEntry(const ManualTimeEntry&) = delete;
    ManualTimeEntry& operator=(const ManualTimeEntry&) = delete;

private:
    Tdb& m_times;
    bool m_before;
};

// Books a copy of the entered record for each selected employee on file: his own pay rates unless
// groupRates, the neighbour checks unless the location ignores overlaps, a logged insert, his running
// totals. Then "Added <hours> hours to <n> selected employees.". Returns the records inserted.
int BookForGroup(PunchContext& context, const Record& entered, const QStringList& employees, bool groupRates,
                 CopySink* copy);

// The pay-rate rule: a new record, or one whose employee was changed, takes the rates of the employee
// as now entered (his record not on file: left as it is).
void ApplyPayRateRule(PunchContext& context, Record& record, bool isNew, const QString& loadedEmployee);

}  // namespace horvik
