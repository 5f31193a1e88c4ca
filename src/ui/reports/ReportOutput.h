#pragma once

#include "reports/pages/PageStream.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class QPrinter;

namespace horvik {

class Interaction;
class Progress;
class ReportRun;
class Settings;
struct ReportServices;
struct TReport;

// The printer reports print on: the system's default until the printer setup chooses another, kept
// while the program runs.
[[nodiscard]] QPrinter& ReportPrinter();

// The system printer setup on that printer; false when cancelled.
bool SetUpPrinter(QPrinter& printer, QWidget* parent);

// Prints pages from first to last (from 1) on a printer that is set up: the job is named after the
// report, the zoom fits the page to the printer's, the status window names the printer and the page.
// copies print as that many jobs, the printer's own count set to 1.
void PrintPages(const PageFile& pages, QPrinter& printer, int first, int last, int copies, Progress& progress);

// A print-mode run's pages: all of them, one copy, without the print dialog.
void PrintAll(const PageFile& pages, QPrinter& printer, Progress& progress);

// The print dialog (pages 1 to the count, copies), then the print; false when cancelled.
bool PrintWithDialog(const PageFile& pages, QWidget* parent, Progress& progress);

// Where a finished run's output goes.
struct OutputDoors {
    Interaction& interaction;
    Progress& progress;
    QString exportFolder;
    QWidget* parent = nullptr;
    Settings* placement = nullptr;  // where the preview keeps its position and state
    QPrinter* printer = nullptr;    // none: ReportPrinter()
};

// Shows or writes what a finished run made, by the report's output mode: the preview, the printed
// pages, the export file or its preview, or the data table in a grid. A print needs the right to print
// reports even when the mode asks for it; without it nothing is printed and the refusal is shown.
void ShowRunOutput(const ReportRun& run, const TReport& report, const ReportServices& services, const OutputDoors& doors);

// "Open Report File" in the export folder, then the file read and checked; none when the person chose
// nothing or the file was refused (its message shown).
[[nodiscard]] std::optional<PageFile> ChooseReportFile(Interaction& interaction, const QString& exportFolder);

// The export text in a fixed-pitch font with "&Save to File" and Close.
class ExportPreview final : public QDialog {
    Q_OBJECT

public:
    ExportPreview(QString reportName, QByteArray text, Interaction& interaction, QString exportFolder,
                  QWidget* parent = nullptr);
    // "Save ascii file as", then the file written and "Saved to " and its name shown; false when cancelled
    // or not written.
    static bool SaveExportText(const QString& reportName, const QByteArray& text, Interaction& interaction,
                               const QString& exportFolder);

private:
    QString m_name;
    QByteArray m_text;
    Interaction& m_interaction;
    QString m_folder;
};

}  // namespace horvik
