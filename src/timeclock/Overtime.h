#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;
class MemTable;
class Progress;

// What one overtime run is asked for.
struct OvertimeRequest {
    QString employee;           // a link, or empty for all employees
    bool keepAllTypes = false;  // when false, Lunch, Break and Pause records are left out
    bool lateMode = false;      // select late arrivals instead of computing overtime
    int lateMinutes = 0;        // the lateness a late arrival must exceed
    DateTime start;
    DateTime end;
    // When set, receives the Link of the stored time record behind each work-table record, keyed by the
    // work record's Link: the record itself and the parts the run makes of it (a midnight split's tail,
    // overtime and double-time parts, differentials). Clocked-in rows have no stored record.
    QHash<QString, QString>* storedLinks = nullptr;
};

// The location settings a run reads.
struct OvertimeSettings {
    HoursDisplay display;
    int startOfWeek = 0;
    bool splitDays = true;
};

// The records read and the records that reach the result. The load window starts two days before the
// week of start; the result window runs from the date of start to the end of the week after end's date.
struct OvertimeWindows {
    DateTime loadFrom;
    DateTime loadTo;
    DateTime resultFrom;
    DateTime resultTo;
};
[[nodiscard]] OvertimeWindows OvertimeWindowsOf(DateTime start, DateTime end, int startOfWeek);

// The one unit of a run's amounts: whole seconds (Short rounded to minutes, Long exact) or hours in steps
// of 10^-places (Decimal). Amounts are whole ticks, so sums and thresholds compare exactly.
class OvertimeUnit {
public:
    explicit OvertimeUnit(const HoursDisplay& display);
    // The record's length, 0 for a period that is empty or runs backwards.
    [[nodiscard]] std::int64_t Length(DateTime in, DateTime out) const;
    // A threshold in hours, rounded to the unit.
    [[nodiscard]] std::int64_t FromHours(double hours) const;
    [[nodiscard]] DateTime Advance(DateTime from, std::int64_t ticks) const;

private:
    HoursDisplay m_display;
    std::int64_t m_ticksPerDay;
};

// The employee's thresholds and day rules in the run's unit; a threshold of 0 is off.
struct OvertimeRules {
    std::int64_t weeklyOT = 0;
    std::int64_t weeklyDT = 0;
    std::int64_t dailyOT = 0;
    std::int64_t dailyDT = 0;
    bool periodThresholds = false;  // Selected: the week total is never reset
    int saturdayRate = 0;           // 0 Regular, 1 Overtime, 2 Doubletime
    int sundayRate = 0;
    bool vacationCounts = false;
    bool holidayCounts = false;
};
[[nodiscard]] OvertimeRules OvertimeRulesOf(const Record& employee, const OvertimeUnit& unit);

// How one record's length divides: regular, overtime and double time (all in the run's unit).
struct OvertimeSplit {
    std::int64_t regular = 0;
    std::int64_t overtime = 0;
    std::int64_t doubleTime = 0;
};
// The division of a Regular record of length L starting on weekday (1 Sunday ... 7 Saturday), with the
// week and day totals of regular time before it.
[[nodiscard]] OvertimeSplit SplitOvertime(const OvertimeRules& rules, std::int64_t weekBefore, std::int64_t dayBefore,
                                          std::int64_t length, int weekday);

// The parts of a record cut at each midnight it crosses; a record that ends at or before the first
// midnight comes back alone. Parts after the first carry no link yet.
[[nodiscard]] std::vector<Record> SplitAtMidnight(const Record& times);

// Where a run looks up employees and departments.
struct OvertimeSources {
    RecordByLink employees;
    RecordByLink departments;
    // Stamps the pay rates of a clocked-in row's record from its employee (the punches' SetPayRates);
    // none leaves the rates empty.
    std::function<void(Record& times, const Record& employee)> setPayRates;
};
// The sources on the in-memory copies: PerMem, DeptMem, and the pay rates with the jobs of AcctMem.
[[nodiscard]] OvertimeSources OvertimeSourcesOf(const Caches& caches);

// The calculation on records already loaded (Times structure, in any order): split at midnight, walk by
// employee and In Date, overtime or late-arrival step, shift differentials. The work table is emptied
// and receives the result; it is given the Times structure when it has none.
void RunOvertime(std::vector<Record> loaded, const OvertimeRequest& request, const OvertimeSettings& settings,
                 const OvertimeSources& sources, MemTable& work);

// CalcOvertime: loads the time records of the load window (and the clocked-in rows when the location
// shows clocked-in time) and runs the calculation into the work table. A start of week above Saturday
// is reset to Sunday and stored back in the location record. Counts the loaded records in the progress
// window "Calculating Overtime".
void CalcOvertime(DataModule& data, CurrentLocation& location, const OvertimeSources& sources,
                  const OvertimeRequest& request, MemTable& work, Progress& progress);

// Gives a work table the fields and indexes of Times with the calculated Seconds and Hours.
void DefineOvertimeTable(MemTable& work, const HoursDisplay& display);

}  // namespace horvik
