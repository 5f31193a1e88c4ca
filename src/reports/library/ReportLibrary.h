#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

class CurrentUser;
class DataModule;
class MemTable;

// The file of the system reports, in the program's folder.
inline constexpr const char* kSystemReportsFile = "Reso.INI";
inline constexpr const char* kMissingSystemReports = "Report script definitions are missing. ";
// The system report that "My Time" runs (found without regard to case).
inline constexpr const char* kTimeDetailReport = "TIME DETAIL";

// One report of the library: a system report of the in-memory table or a user-defined report.
struct ReportEntry {
    QString group;
    QString description;
    QString link;
    int spid = 0;
    bool userDefined = false;
    QString script;
    QString id;
};

// What reading the text of the system reports gave: the reports, or the message of the first damage
// (the table stays empty then).
struct SystemReportsText {
    std::vector<ReportEntry> reports;
    QString error;
};

// Reads the comma-separated text: the field names first (Link, Group, Description, SPID, DataBlob; ID
// and UserDefined are read too), then one record per line; strings in double quotes, which may span
// lines, "%" escaping the next character; Booleans as True and False.
[[nodiscard]] SystemReportsText ReadSystemReportsText(const QString& text);

// Loads the system reports from the file in the program's folder into ResoMem. Returns the message to
// show when the file is missing or damaged (the table is then empty), none when they were loaded.
[[nodiscard]] std::optional<QString> LoadSystemReports(MemTable& reso, const QString& programFolder);

// The right a report needs: "RPT" + its link for a system report, "USERREPORT" + its number for a
// user-defined one; none for a user-defined report without number, which everybody sees.
[[nodiscard]] std::optional<QString> ReportRight(const ReportEntry& report);
[[nodiscard]] bool MayRun(const ReportEntry& report, const CurrentUser& user);

[[nodiscard]] std::vector<ReportEntry> SystemReports(const MemTable& reso);
[[nodiscard]] std::vector<ReportEntry> UserReports(DataModule& data);

// The report panel's rows: the system reports, then the user-defined ones, each only with its right.
[[nodiscard]] std::vector<ReportEntry> PanelReports(const MemTable& reso, DataModule& data, const CurrentUser& user);

// The report of that key value (the Description, no case distinction) in the user table or in the
// system reports, when it may run: a user-defined report only with a number and its right, a system
// report only with its right. None does nothing.
[[nodiscard]] std::optional<ReportEntry> FindReportByKey(const MemTable& reso, DataModule& data,
                                                         const CurrentUser& user, const QString& description,
                                                         bool fromUserTable);

// The key fields a report is found by.
enum class ReportKey { Description, ID };
[[nodiscard]] std::optional<ReportEntry> FindReportByKey(const MemTable& reso, DataModule& data,
                                                         const CurrentUser& user, ReportKey key, const QString& value,
                                                         bool fromUserTable);

// The report a record screen prints while browsing: the one whose ID is the table name, a user-defined
// one first, else a system one; none when neither exists or the found one may not run.
[[nodiscard]] std::optional<ReportEntry> TableReport(const MemTable& reso, DataModule& data, const CurrentUser& user,
                                                     const QString& tableName);

// The report "My Time" runs: a user-defined "TIME DETAIL" when one exists, else the system one.
[[nodiscard]] std::optional<ReportEntry> MyTimeReport(const MemTable& reso, DataModule& data,
                                                      const CurrentUser& user);

// The script of the system report whose Description equals the upper-cased name (a chained report).
[[nodiscard]] std::optional<QString> ChainedReportScript(const MemTable& reso, const QString& name);

// The groups of the panel's reports, each once, in their order.
[[nodiscard]] QStringList ReportGroups(const std::vector<ReportEntry>& reports);

// Adds the user-defined report of that Description or replaces its script (and group, when one is
// given), then numbers the reports and grants the user the new numbers. Refused with the message when
// the report would be left without a number, which would show it to everybody.
struct SaveOutcome {
    std::optional<ReportEntry> saved;
    QString refusal;
};
[[nodiscard]] SaveOutcome SaveUserReport(DataModule& data, CurrentUser& user, const QString& description,
                                         const QString& script, const QString& group);

inline constexpr const char* kNoFreeReportNumber =
    "All 50 report numbers are in use: delete a user report before adding another.";

}  // namespace horvik
