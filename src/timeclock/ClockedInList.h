#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"
#include "timeclock/TimeArithmetic.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class Interaction;

// The columns of the clocked-in list in their order. Hidden ones carry values for the computations.
enum class ClockedInColumn : int {
    WeekTime,
    DayTime,
    InAt,
    Type,
    InTime,
    Name,
    Job,
    Phase,
    Shift,
    Day,
    Week,
    EmpID,
    HT,
    Hide,
    NonQuoted,
    SR,
    Remaining,
    JobL,
    PhaseL,
    Dept,
    DeptLink,
    Loc,
    Item,
    Notes,
};

struct ClockedInColumnInfo {
    ClockedInColumn column;
    QString caption;
    bool visible = false;   // shown in the main view after the rules of the last fill
    bool hasTotal = false;  // Shift, Day, Week and Remaining show column totals
};

// Where the list reads its records: the in-memory copies of In, Per, Acct and Dept.
struct ClockedInSources {
    RecordWalk inRows;
    RecordByLink employee;
    RecordByLink account;
    RecordByLink department;
    std::function<bool()> hasDepartments;
    // Reads the copy of In from the table again (the Refresh command).
    std::function<void()> reloadInRows;
};

// Who looks at the list, on which workstation: the workstation's RestrictIn, ClockinLink and AlwaysIn,
// the current user's visible departments (links) and rights (HasRight).
struct ClockedInViewer {
    bool restrictIn = false;
    QString clockinLink;
    QString alwaysIn;
    QStringList visibleDepartments;
    RightsQuery hasRight;
};

// One listed clocked-in row with its computed values (seconds) and the texts of every column.
struct ClockedInLine {
    QString rowLink;
    QString employee;
    HoursType type = HoursType::Regular;
    std::int64_t shift = 0;
    std::int64_t day = 0;
    std::int64_t week = 0;
    std::int64_t remaining = 0;
    // Remaining is drawn white on red, bold.
    bool remainingAlarm = false;
    QStringList texts;
};

// An entry of the list's context menu: the command that carries its right, and whether it is enabled.
struct ClockedInMenuItem {
    QString caption;
    QString command;
    bool enabled = false;
};

// The list of everybody who is clocked in, as a workstation shows it: the rows this workstation and
// user may see, with the running times of this period, today and this week and the estimate left,
// all taken at one "now". Lines change only when the list is filled again.
class ClockedInList {
public:
    // location: the Current location's configuration record, read at each fill.
    ClockedInList(DataModule& data, const Record& location, ClockedInSources sources);

    // Rebuilds every line from the copy of In. now is the clock-checking "now"; unless HoursFormat is
    // Long its seconds are dropped first.
    void Fill(const ClockedInViewer& viewer, DateTime now);
    // The Refresh command: the copy of In is read again, then the list is filled.
    void Refresh(const ClockedInViewer& viewer, DateTime now);

    [[nodiscard]] const std::vector<ClockedInColumnInfo>& Columns() const { return m_columns; }
    // Position of a column in Columns() and the line texts; -1 when the column is not present (Item).
    [[nodiscard]] int ColumnIndex(ClockedInColumn column) const;
    [[nodiscard]] int LineCount() const { return static_cast<int>(m_lines.size()); }
    [[nodiscard]] const ClockedInLine& Line(int line) const { return m_lines[static_cast<std::size_t>(line)]; }
    [[nodiscard]] QString Text(int line, ClockedInColumn column) const;
    // The column total in seconds, and as hours text.
    [[nodiscard]] std::int64_t Total(ClockedInColumn column) const;
    [[nodiscard]] QString TotalText(ClockedInColumn column) const;
    // "n clocked in" (listed Regular rows) and "n on break" (listed rows of the other kinds).
    [[nodiscard]] QString ClockedInSummary() const;
    [[nodiscard]] QString OnBreakSummary() const;

    // The selected line, kept on its row across fills while the row is listed.
    [[nodiscard]] std::optional<int> Selected() const { return m_selected; }
    void Select(int line);
    void First();
    void Prior();
    void Next();
    void Last();

    // The list's commands. checkRight asks CheckRight (which may offer another log-in), hasRight HasRight.
    // Insert: true when the clocked-in rows screen is to open for a new row.
    [[nodiscard]] bool Insert(const RightsQuery& checkRight) const;
    // Delete: the selected row, after "Delete this record ?" (default no), through the logged delete;
    // true when it was deleted. The caller fills the list again.
    [[nodiscard]] bool DeleteSelected(const RightsQuery& checkRight, Interaction& interaction);
    // Post: the link of the row the clocked-in rows screen is to open on.
    [[nodiscard]] std::optional<QString> Post(const RightsQuery& checkRight) const;
    // Double-click: the employee the clock-out dialog starts with, when the rights hold CMCLOCKOUT.
    [[nodiscard]] std::optional<QString> DoubleClick(int line, const RightsQuery& hasRight) const;
    // "Add Clocked In Employee", "Delete Clocked In Employee", "Edit Clocked In Employees", "Refresh".
    [[nodiscard]] std::vector<ClockedInMenuItem> ContextMenu(const RightsQuery& hasRight) const;

private:
    void BuildColumns(const ClockedInViewer& viewer);
    // per: the row's employee, null when not on file.
    [[nodiscard]] bool IsListed(const Record& row, const Record* per, const ClockedInViewer& viewer) const;
    [[nodiscard]] ClockedInLine MakeLine(const Record& row, const Record* per, DateTime now,
                                         std::int64_t sameJobSeconds) const;
    [[nodiscard]] QString TimeText(DateTime t) const;

    DataModule& m_data;
    const Record& m_location;
    ClockedInSources m_sources;
    std::vector<ClockedInColumnInfo> m_columns;
    std::vector<int> m_columnOf;  // ClockedInColumn -> position, -1 when absent
    std::vector<ClockedInLine> m_lines;
    std::optional<int> m_selected;
    std::optional<HoursTextForm> m_hoursText;  // the hours text of the last fill
};

}  // namespace horvik
