#pragma once

#include "store/Record.h"
#include "timeclock/PhaseEstimate.h"

#include <QString>

namespace horvik {

class Tdb;

// The running totals a clocked-in row carries (WeekTime, DayTime, LunchTime in seconds, PhaseRemain
// and NonQuoted): a snapshot of the employee's finished time records of the row's week and of the
// estimate left on the row's job and phase, taken whenever the row is written.
class InTotals {
public:
    // times: the Times table; location: the Current location's configuration record, read at each call.
    InTotals(Tdb& times, const Record& location, PhaseEstimates estimates)
        : m_times(times), m_location(location), m_estimates(std::move(estimates)) {}

    // Fills the five totals of the row image. While time remaining is shown, a Lunch or Break row also
    // gets the location's special lunch or break job and phase where they are set. NonQuoted changes only
    // for a working row with a job. The caller writes the row.
    void RefreshInTotals(const QString& employee, Record& row) const;

private:
    void RefreshRemaining(Record& row) const;
    // The time all employees have booked on a job and phase, in whole seconds.
    [[nodiscard]] std::int64_t BookedSeconds(const QString& job, const QString& phase) const;

    Tdb& m_times;
    const Record& m_location;
    PhaseEstimates m_estimates;
};

}  // namespace horvik
