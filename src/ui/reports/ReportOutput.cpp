/*
 * Takes a finished report run to where its mode says: a text file, an export window, a data grid,
 * the printer or the preview. ShowRunOutput makes that choice. Printing without questions goes
 * through PrintAll and printing with a dialog through PrintWithDialog; both end in PrintPages,
 * which draws page by page with RenderPage. ReportPrinter is one shared printer object, so
 * settings made on it last from one print to the next. ChooseReportFile reads report pages back
 * from a file.
 */
#include "ui/reports/ReportOutput.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Progress.h"
#include "reports/pages/PageRenderer.h"
#include "reports/run/DataGrid.h"
#include "reports/run/ReportRun.h"
#include "reports/script/Report.h"
#include "reports/script/ReportServices.h"
#include "store/Database.h"
#include "ui/reports/DataGridWindow.h"
#include "ui/reports/PreviewWindow.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace horvik {

namespace {
// A print-mode run for a user without the right to print reports.
constexpr const char* kNoPrintRight = "Sorry.  You don't have required security for this option.";
}  // namespace

// Prints pages first to last, counted from 1 and both included. Each copy is a print job of its
// own, with its own begin and end of the painter.
void PrintPages(const PageFile& pages, QPrinter& printer, int first, int last, int copies, Progress& progress) {
    const QString caption = QStringLiteral("Printing report to ") + printer.printerName();
    printer.setDocName(pages.ReportName());
    // The loop below makes the copies, so the printer must not multiply them again.
    printer.setCopyCount(1);
    // The range is brought inside the report: of 5 pages, 0 to 9 becomes 1 to 5, and 4 to 2
    // becomes page 4 alone.
    first = std::clamp(first, 1, pages.PageCount());
    last = std::clamp(last, first, pages.PageCount());
    // The total covers one copy: pages 2 to 4 give 3 steps, and the count starts over at 1 for the
    // next copy.
    progress.Show(caption, QString(), last - first + 1);
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        QPainter painter;
        // If the printer cannot start, the remaining copies are dropped, but the progress display
        // is still closed below.
        if (!painter.begin(&printer)) break;
        // The page size is in inches, as it is multiplied by dots per inch. At 600 dpi a printable
        // area of 4800 by 6600 and a page of 8.5 by 11 give 4800/5100 = 0.94 and 6600/6600 = 1, so
        // the zoom is 0.94 and the full width fits.
        const QRectF paper = printer.pageRect(QPrinter::DevicePixel);
        const double dpiX = printer.logicalDpiX();
        const double dpiY = printer.logicalDpiY();
        // The report's page fits the printer's page: the smaller of the two ratios.
        const double zoom = std::min(paper.width() / (pages.PageWidth() * dpiX), paper.height() / (pages.PageHeight() * dpiY));
        for (int page = first; page <= last; ++page) {
            // begin has already opened the first sheet; a new page before it would print a blank
            // one.
            if (page > first) printer.newPage();
            progress.Step(page - first + 1, QString::number(page));
            // RenderPage counts pages from 0.
            RenderPage(pages, page - 1, painter, dpiX, dpiY, zoom);
        }
        painter.end();
    }
    progress.End();
}

// Callers share this object, so the printer picked in one dialog is the starting point of the
// next.
QPrinter& ReportPrinter() {
    // Made on first use, once the application runs; never destroyed, as it may outlive it.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

// Once accepted, the dialog has written its settings into the printer passed in; the result tells
// whether that happened.
bool SetUpPrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Select / Setup Printer"));
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize);
    // A setup chooses the printer and prints nothing.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        // A native system dialog has no such button box, and then its own labels stay.
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    }
    return dialog.exec() == QDialog::Accepted;
}

// Prints the whole report once and without a dialog.
void PrintAll(const PageFile& pages, QPrinter& printer, Progress& progress) {
    PrintPages(pages, printer, 1, pages.PageCount(), 1, progress);
}

// The export window and the data grid are modal, so those calls return after the window is closed.
// The preview is only shown, and the call returns while it is still open.
void ShowRunOutput(const ReportRun& run, const TReport& report, const ReportServices& services, const OutputDoors& doors) {
    switch (report.mode) {
        case OutputMode::Export:
            (void)ExportPreview::SaveExportText(report.name, run.ExportText(), doors.interaction, doors.exportFolder);
            return;
        case OutputMode::ExportPreview: {
            ExportPreview preview(report.name, run.ExportText(), doors.interaction, doors.exportFolder, doors.parent);
            preview.exec();
            return;
        }
        case OutputMode::DataGrid: {
            // The grid needs the report's data definition and the database's formats; without
            // either, nothing is shown.
            if (report.dataDef == nullptr || services.db == nullptr) return;
            DataGridWindow grid(report.name, DataGridOf(*report.dataDef, run.Rows(), services.db->Formats()), doors.parent);
            grid.exec();
            return;
        }
        case OutputMode::Print: {
            // The right is checked before any page is read. The preview opens without it, but is
            // told of it.
            if (!services.canPrint) {
                doors.interaction.ShowTimedMessage({QString::fromLatin1(kNoPrintRight), MessageKind::Error, kErrorSeconds});
                return;
            }
            // The run's pages are read from their bytes just as a report file from disk is. A
            // printer given by the caller takes the place of the shared one.
            PrintAll(PageFile::Read(run.Pages().Bytes(), report.name), doors.printer != nullptr ? *doors.printer : ReportPrinter(),
                     doors.progress);
            return;
        }
        case OutputMode::Preview: {
            // The window lives on after this call, so it is created with new and deletes itself on
            // closing. It holds a reference to the interaction, which must therefore outlive it,
            // as must the placement store.
            auto* preview = new PreviewWindow(PageFile::Read(run.Pages().Bytes(), report.name), doors.interaction,
                                              services.canPrint, doors.exportFolder, doors.parent);
            preview->setWindowFlag(Qt::Window);
            preview->setAttribute(Qt::WA_DeleteOnClose);
            // Done before show, so that the window opens in its stored place.
            if (doors.placement != nullptr) preview->KeepPlacement(*doors.placement);
            preview->show();
            return;
        }
    }
}

// Returns false when the dialog is cancelled, in which case nothing is printed.
bool PrintWithDialog(const PageFile& pages, QWidget* parent, Progress& progress) {
    // The dialog starts on the printer the printer setup chose.
    QPrinter& printer = ReportPrinter();
    // The printer is shared, so the page range of an earlier print has to be replaced by this
    // report's.
    printer.setFromTo(1, pages.PageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return false;
    // From and to count only when the user picked a page range; otherwise all pages are printed.
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Read before PrintPages, which sets the printer's own count to 1.
    const int copies = printer.copyCount();
    PrintPages(pages, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : pages.PageCount(), copies,
               progress);
    return true;
}

// Returns none when no file is chosen and also when it cannot be read, the latter after a message.
// exportFolder must end in a separator, as the file pattern is joined straight to it.
std::optional<PageFile> ChooseReportFile(Interaction& interaction, const QString& exportFolder) {
    const QString path = interaction.ChooseFile({QStringLiteral("Open Report File"),
                                                 QStringLiteral("Report Files (*.rpt);;All Files (*.*)"),
                                                 exportFolder + QStringLiteral("*.rpt"), false});
    if (path.isEmpty()) return std::nullopt;
    try {
        QFile file(path);
        // Thrown so that a file that will not open ends in the same message as a HorvikError from
        // reading its content.
        if (!file.open(QIODevice::ReadOnly)) throw HorvikError(file.errorString() + QStringLiteral(": ") + path);
        return PageFile::Read(file.readAll(), QFileInfo(path).fileName());
    } catch (const HorvikError& e) {
        interaction.ShowTimedMessage({e.Text(), MessageKind::Error, kErrorSeconds});
        return std::nullopt;
    }
}

// Shows the text decoded but keeps the original bytes, so that saving writes them unchanged and
// not encoded a second time.
ExportPreview::ExportPreview(QString reportName, QByteArray text, Interaction& interaction, QString exportFolder,
                             QWidget* parent)
    : QDialog(parent),
      m_name(std::move(reportName)),
      m_text(std::move(text)),
      m_interaction(interaction),
      m_folder(std::move(exportFolder)) {
    setObjectName(QStringLiteral("ExportPreview"));
    setWindowTitle(m_name);
    // Uses the member, as the parameter has already been moved from.
    auto* view = new QPlainTextEdit(FromCodePage(m_text), this);
    view->setObjectName(QStringLiteral("ExportText"));
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* save = new QPushButton(QStringLiteral("&Save to File"), this);
    save->setObjectName(QStringLiteral("SaveToFile"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // The window stays open whether or not the file was saved, so saving can be repeated.
    connect(save, &QPushButton::clicked, this, [this] { (void)SaveExportText(m_name, m_text, m_interaction, m_folder); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    resize(700, 500);
}

// Serves both the direct export and the save button of the window. The proposed name is made from
// the folder, the report's name and the present local time. Returns true only once the file is in
// place.
bool ExportPreview::SaveExportText(const QString& reportName, const QByteArray& text, Interaction& interaction,
                                   const QString& exportFolder) {
    const QString path = interaction.ChooseFile(
        {QStringLiteral("Save ascii file as"), QStringLiteral("Text Files (*.txt);;All Files (*.*)"),
         ProposedFileName(exportFolder, reportName, DateTime::FromLocal(QDateTime::currentDateTime()), QString()), true});
    if (path.isEmpty()) return false;
    QSaveFile file(path);
    // Opening, a complete write and the commit must all succeed; until the commit an existing file
    // of that name is untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        interaction.ShowTimedMessage({file.errorString(), MessageKind::Error});
        return false;
    }
    interaction.ShowTimedMessage({QStringLiteral("Saved to ") + path, MessageKind::Information});
    return true;
}

}  // namespace horvik
