#pragma once

#include "core/DateTime.h"
#include "store/Hooks.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Punch.h"
#include "timeclock/TimeArithmetic.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace horvik {

class Tdb;

// Whose records the list shows; the numbers are those of the per-user "EmpFilter".
enum class TimeFilterChoice : int { AllEmployees = 0, SingleEmployee = 1, SingleDepartment = 2 };
// Which hours types the list shows; the numbers are those of the per-user "ShowLunch".
enum class TimeTypeChoice : int { Regular = 0, LunchesBreaks = 1, HolidayVacationSick = 2, All = 3 };

// The list's filter, shared with the per-user view state ("StartDate", "EndDate", "RptUser", "ShowDept",
// "EmpFilter", "ShowLunch").
struct TimeRecordFilter {
    QDate start{};
    QDate end{};
    TimeFilterChoice choice = TimeFilterChoice::AllEmployees;
    QString employee{};
    QString department{};
    TimeTypeChoice types = TimeTypeChoice::Regular;

    friend bool operator==(const TimeRecordFilter&, const TimeRecordFilter&) = default;
};

[[nodiscard]] bool IsOfTypeChoice(HoursType type, TimeTypeChoice choice);
// Every condition of the list: the dates, the employee or department, the hours types, and with the
// location's HomeLocOnly this location's records only.
[[nodiscard]] bool PassesTimeFilter(const Record& times, const TimeRecordFilter& filter, const Record& location,
                                    std::uint16_t locationNumber);
// " +N" after the out time when the out lies N days after the in's day; empty on the same day.
[[nodiscard]] QString OutDaysSuffix(DateTime in, DateTime out);

// The columns of the list in their order; the hidden ones carry values for the computations.
enum class TimeListColumn : int {
    Employee,
    Type,
    InDate,
    InTime,
    OutTime,
    Hours,
    Job,
    Phase,
    Location,
    Notes,
    Dept,
    Item,
    EmpLink,
    OutDate,
    InDT,
    WeekOf,
    TimeHT,
    DeptLink,
};

struct TimeListColumnInfo {
    TimeListColumn column;
    QString caption;
    bool visible = true;
};

// One listed record: its values as the list computes them and the text of every column.
struct TimeRecordLine {
    QString link;
    QString employee;
    HoursType type = HoursType::Regular;
    DateTime in;  // seconds cut unless the hours format is Long
    DateTime out;
    std::int64_t seconds = 0;
    QStringList texts;
};

// The loaded window: the Times records of a span of whole days (of one employee when the filter names
// one), held for the list, kept in step by the screen's writes and refreshed from the table's changes
// and the Log's deletions.
class TimeRecordWindow final : public CopySink {
public:
    explicit TimeRecordWindow(Tdb& times) : m_times(times) {}

    // Loads days a - 3 to c + 3 when forced, when nothing or another employee is loaded, when a or c lies
    // outside the window or the window reaches more than 10 days beyond the range; true when it loaded.
    bool Load(QDate a, QDate c, const QString& employee, bool force, DateTime now);
    // The records changed and deleted since the last refresh; true when anything changed.
    bool Refresh(DateTime now);

    [[nodiscard]] bool IsLoaded() const { return m_loaded; }
    [[nodiscard]] QDate From() const { return m_from; }
    [[nodiscard]] QDate To() const { return m_to; }
    [[nodiscard]] DateTime LastRefresh() const { return m_lastRefresh; }
    [[nodiscard]] const std::vector<Record>& Records() const { return m_records; }
    [[nodiscard]] const Record* Find(const QString& link) const;

    void SyncCopyRecord(const Record& record) override;
    void RemoveCopyRecord(const Value& key) override;

private:
    [[nodiscard]] bool Holds(const Record& record) const;

    Tdb& m_times;
    bool m_loaded = false;
    QDate m_from;
    QDate m_to;
    QString m_employee;
    DateTime m_lastRefresh;
    std::vector<Record> m_records;
    QHash<QString, std::size_t> m_position;  // upper-cased link -> index in m_records
};

// The list's columns and the texts of its lines, by the Current location's hours format and item codes.
class TimeRecordLines {
public:
    explicit TimeRecordLines(PunchContext& context) : m_context(context) {}

    [[nodiscard]] std::vector<TimeListColumnInfo> Columns() const;
    // The records of the window that pass the filter, by in date (then link).
    [[nodiscard]] std::vector<TimeRecordLine> Fill(const TimeRecordWindow& window,
                                                   const TimeRecordFilter& filter) const;
    // What the lines of one fill share: the texts that depend only on the employee or the week.
    struct LineCache {
        QHash<QString, QString> employees;
        QHash<qint64, QString> weeks;
        std::optional<ListTimeForm> times;
        std::optional<HoursTextForm> hours;
    };
    [[nodiscard]] TimeRecordLine Line(const Record& record, const std::vector<TimeListColumnInfo>& columns,
                                      LineCache& cache) const;
    // The order of the list: by in, then by link.
    [[nodiscard]] static bool Before(const TimeRecordLine& a, const TimeRecordLine& b);

private:
    [[nodiscard]] QString InfoOf(const Record* record, bool account) const;

    PunchContext& m_context;
};

}  // namespace horvik
