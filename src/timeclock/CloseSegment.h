#pragma once

#include "core/DateTime.h"
#include "core/Money.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"
#include "timeclock/Punch.h"

#include <QString>

#include <optional>

namespace horvik {

class PunchDialogModel;

inline constexpr const char* kManagerRequired = "A manager must be logged in to clock out.";
inline constexpr const char* kEarliestFromLunch = "The earliest you can clock in from lunch is ";

// One closing punch: the clocked-in row and the employee as loaded, the punch time T, and the dialog
// the punch came through (none for automatic punches, which give their notes instead). Made for one
// call: the row and the employee are the caller's, not copies.
struct SegmentClose {
    PunchAction action = PunchAction::ClockOut;
    PauseType pauseType = PauseType::Lunch;
    const PunchDialogModel* dialog = nullptr;
    const Record& row;
    const Record& employee;
    DateTime punchTime;
    QString notes;
    bool drugTest = false;
    // The mark of the read that gave the row, when there was one.
    std::optional<Database::ChangeMark> rowMark;
};

// Closes the running segment of a clocked-in row into time records. Clock-out deletes the row; a job
// switch, pause or resume starts the row again at the punch time. The records, the change of the row,
// and for a clock-out or switch the day's automatic deductions and weekend bonus are written in one
// transaction: all of them or none. A row that changed or went since it was loaded (another workstation
// punched) refuses the punch with "No clock in record found". Refusals (manager required, lunch too
// short) write nothing and end normally.
PunchOutcome CloseSegment(PunchContext& context, const SegmentClose& close);

// The clocked-in row as stored, when it is still the segment that was loaded (same employee, start and
// hours type); none when another workstation closed or moved it meanwhile. While the mark of the read
// that gave the row stands, nothing was committed since, and the row is taken as it is.
[[nodiscard]] std::optional<Record> UnchangedRow(const PunchContext& context, const Record& row,
                                                 const std::optional<Database::ChangeMark>& mark = std::nullopt);

// The pay rates of a time record from the employee's rates, or a job's or phase's Hourly Rate where
// the employee says so. Factors are applied to the base rate and rounded to cents, halves to even.
void SetPayRates(Record& times, const Record& employee, const RecordByLink& accounts);

// The product of a rate and a factor, rounded to cents with halves to the even cent.
[[nodiscard]] Money MultiplyToCents(Money rate, Money factor);

// Whether the employee keeps job and phase on a Lunch, Break or Pause record.
[[nodiscard]] bool KeepsJob(const Record& employee, HoursType type);

// Cuts a lunch or break of the given hours out of a time record: at start when it lies strictly inside
// the record, else in its middle. The first part is inserted (insertFirst, with notes1) or the stored
// record is shortened in place; the cut-out record is inserted with notes2. The image becomes the part
// after the cut, for the caller to store. Each regular part keeps half the production. The punches
// write these parts unlogged; the time record screen logs them. Returns the link of the cut-out record.
QString InsertLunchRecord(PunchContext& context, Record& record, const QString& notes1, const QString& notes2,
                          HoursType type, bool insertFirst, DateTime start, double hours, const Record& employee,
                          bool log = false);

// The lunch, break or pause cut from a record over from..to: its type, no production, the job and phase
// only where the employee keeps them, and the rates of the type.
[[nodiscard]] Record LunchPart(const Record& record, HoursType type, DateTime from, DateTime to, const Record& employee,
                               const RecordByLink& accounts);

}  // namespace horvik
