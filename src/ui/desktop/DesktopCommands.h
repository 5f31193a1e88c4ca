#pragma once

#include <QDate>

#include <utility>

namespace horvik::ui {

class DesktopProgram;
class RecordScreenWidget;
}  // namespace horvik::ui

namespace horvik {
struct AutomaticTaskHooks;
struct DataExchangeContext;
struct ReportResult;
}

class QString;

namespace horvik::ui {

// The office commands of the main window, a function per group in a file of its own. Each adds the
// runs of its commands with DesktopProgram::AddCommand.
void AddOfficeCommands(DesktopProgram& program);
// Enroll Fingerprint.
void AddDeviceCommands(DesktopProgram& program);
// The employee screen's "Scan" of a badge code through the workstation's scanner.
void AddBadgeScan(DesktopProgram& program, RecordScreenWidget& employeeScreen);

// The payroll exports: ADP, PayChex, Millennium, Payroll CS, EasyPay and DataTel.
void AddPayrollCommands(DesktopProgram& program);
// cmImportQuickbooks and cmExportQuickbooks with their dialogs.
void AddQuickBooksCommands(DesktopProgram& program);
// The report panel (Reports, F7), My Time, Load Saved Report and the report editor (User Defined
// Reports, System Reports).
void AddReportCommands(DesktopProgram& program);
// Printer Setup: the printer reports print on.
void AddPrintCommands(DesktopProgram& program);
// A report script through the request dialog to the output its button chose; a script error or a
// failed run is shown. The result tells where a script error is.
ReportResult RunReportScript(DesktopProgram& program, const QString& name, const QString& script);
// A record screen's Print while browsing: the report whose ID is the table name.
void RunReportOfTable(DesktopProgram& program, const QString& tableName);
// After reports were saved: the panel lists them anew.
void RebuildReportPanel(DesktopProgram& program);
// The record screens (employees, jobs, phases, security profiles, departments, locations, settings, time
// records, clocked-in rows), the system log and the cycling of their tabs.
void AddRecordScreenCommands(DesktopProgram& program);
// Export, deletion and import of table data, and the US Telepunch exchange.
void AddDataExchangeCommands(DesktopProgram& program);
// The doors and folders of the table-data exchange for the program's session.
[[nodiscard]] DataExchangeContext DataExchangeContextOf(DesktopProgram& program);
// Export Changed, Import Changed and Update Data from Remote Server.
void AddChangeExchangeCommands(DesktopProgram& program);
// Import from Horvik version 4 or earlier.
void AddConversionCommands(DesktopProgram& program);
// Email (F11) and Email Archive.
void AddMailCommands(DesktopProgram& program);
// Once the time clock is built: the new-mail questions of log-in, punches and the clock tick open the
// mail screen.
void ConnectDesktopMail(DesktopProgram& program, AutomaticTaskHooks& hooks);
// Once the time clock is built: a log-in closes the record screens' tabs.
void ConnectRecordScreens(DesktopProgram& program);

// The period pair of the view state, shared by the export dialogs: they open on it, and their OK
// stores theirs.
[[nodiscard]] std::pair<QDate, QDate> ExportPeriod(const DesktopProgram& program);
void KeepExportPeriod(DesktopProgram& program, QDate start, QDate end);

}  // namespace horvik::ui
