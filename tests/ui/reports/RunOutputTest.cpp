/*
 * Runs small reports on the fixture's employees and hands the finished run to ShowRunOutput,
 * checking that the report's mode decides where the output goes. A print run is sent to a PDF
 * file, so its pages can be counted without a real printer. A data grid run opens a modal window,
 * which a timer queued beforehand reads and closes.
 */
#include "core/Progress.h"
#include "support/TempDir.h"
#include "ui/reports/DataGridWindow.h"
#include "ui/reports/ReportOutput.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "reports/ReportFixture.h"
#include "support/ScriptedInteraction.h"

namespace horvik::test {
namespace {

class RunOutputTest : public ReportFixture {
protected:
    // A report of the three employees, one page each.
    ReportRun& ThreePageRun(OutputMode mode) {
        Read(QStringLiteral("DATA Per\nPAGE 8 1\nBAND DETAIL\nFIELD [Name] \\;;;;;;"));
        m_report->mode = mode;
        // The fixture keeps the run because the caller gets a reference; the next call replaces
        // it, so an earlier reference must not be used after that.
        m_run = std::make_unique<ReportRun>(*m_report, m_s, RunRequest{});
        // EXPECT, since a gtest ASSERT returns without a value and cannot stand in a function that
        // returns a reference.
        EXPECT_EQ(m_run->Run().code, 0);
        return *m_run;
    }
    static int PdfPages(const QString& path) {
        QFile pdf(path);
        // -1 means there is no file to open, which keeps "nothing was printed" apart from a PDF
        // with 0 pages.
        if (!pdf.open(QIODevice::ReadOnly)) return -1;
        // The character after Page must not be an s, so the /Pages node that groups the pages is
        // not counted: three pages and one such node give 3.
        static const QRegularExpression kPage(QStringLiteral("/Type\\s*/Page[^s]"));
        return static_cast<int>(QString::fromLatin1(pdf.readAll()).count(kPage));
    }

    ReadyCounter m_ready;
    ScriptedInteraction m_interaction{m_ready};
    NoProgress m_progress;
    TempDir m_dir;
};

TEST_F(RunOutputTest, APrintRunPrintsEveryPageOnceOnlyWithThePrintRight) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        // Each pass has its own file name; otherwise the PDF of the permitted pass would be
        // counted for the refused one.
        const QString path = m_dir.File(right ? QStringLiteral("printed.pdf") : QStringLiteral("refused.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        m_s.canPrint = right;
        const ReportRun& run = ThreePageRun(OutputMode::Print);
        ShowRunOutput(run, *m_report, m_s, {m_interaction, m_progress, m_dir.Path(), nullptr, nullptr, &printer});
        // With the right: three pages and no message. Without it: no file at all and one message.
        EXPECT_EQ(PdfPages(path), right ? 3 : -1);
        EXPECT_EQ(m_interaction.Messages().size(), right ? 0U : 1U);
    }
    m_s.canPrint = false;
}

TEST_F(RunOutputTest, ADataGridRunShowsTheSelectedRecordsInAGrid) {
    // The condition after the sort field drops BOB, so two of the three employees remain, sorted
    // by name.
    Read(QStringLiteral("DATA Per\nSORT [Name] \\ [ID] <> \"BOB\"\nBAND DETAIL\nFIELD [ID]"));
    m_report->mode = OutputMode::DataGrid;
    ReportRun run(*m_report, m_s, {});
    ASSERT_EQ(run.Run().code, 0);
    QStringList seen;
    // Must be queued before ShowRunOutput, which does not return while the modal window is open.
    // The timer fires inside that window's event loop.
    QTimer::singleShot(0, [&seen] {
        auto* grid = qobject_cast<DataGridWindow*>(QApplication::activeModalWidget());
        // Leaves seen empty, which the comparison at the end cannot take for success.
        if (grid == nullptr) return;
        DataGridModel& model = grid->Model();
        // Checks the model against Qt's rules for item models and logs a breach as a warning.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        int id = -1;
        for (int c = 0; c < model.columnCount(); ++c) {
            // The column is looked up by its heading, so the test does not depend on the order of
            // the grid's columns.
            if (model.headerData(c, Qt::Horizontal).toString() == QStringLiteral("ID")) id = c;
        }
        for (int r = 0; r < model.rowCount(); ++r) seen << model.index(r, id).data().toString();
        seen << grid->windowTitle();
        grid->close();
    });
    ShowRunOutput(run, *m_report, m_s, {m_interaction, m_progress, m_dir.Path()});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ANN"), QStringLiteral("CY"), QStringLiteral("Test")}));
}

}  // namespace
}  // namespace horvik::test
