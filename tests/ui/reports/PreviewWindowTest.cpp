/*
 * Checks the report preview window and the two ways out of it, printing and saving export text.
 * The reports are small ones built in memory, and the window is driven by key presses and read
 * back through its model, labels and actions. Nothing needs a person or a real printer: an
 * Interaction answers the questions, a replaced print hook counts calls, and the print test writes
 * a PDF into a temporary directory.
 */
#include "core/ReadyCounter.h"
#include "core/Progress.h"
#include "core/Settings.h"
#include "shell/WindowPlacement.h"
#include "support/TempDir.h"
#include "ui/reports/PreviewWindow.h"
#include "ui/reports/ReportOutput.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QuietInteraction.h"

namespace horvik::test {
namespace {

// Writes a report and reads it back from its bytes, so the tests use pages that have been through
// the real file format. The title "Hours" comes back later as the window title and the print job's
// name.
PageFile ThreePages() {
    PageWriter w;
    w.Start(QStringLiteral("Hours"), 8, 10);
    for (int p = 1; p <= 3; ++p) {
        // PageEnd separates pages: it runs twice for three pages, and Finish closes the last one.
        if (p > 1) w.PageEnd();
        w.Font(ReportFont{});
        w.Text(0.3, 0.2, 3, kAlignLeft, QStringLiteral("Page %1").arg(p));
    }
    w.Finish();
    return PageFile::Read(w.Bytes(), QStringLiteral("hours.rpt"));
}

class PreviewWindowTest : public ::testing::Test {
protected:
    // Declared before the interaction, which is constructed with it; members are initialised in
    // this order.
    ReadyCounter m_ready;
    QuietInteraction m_interaction{m_ready};
};

TEST_F(PreviewWindowTest, KeysTurnPagesWithinTheReport) {
    PreviewWindow window(ThreePages(), m_interaction, false, QStringLiteral("/exp/"));
    window.resize(800, 600);
    window.show();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;  // from 1
    };
    // The steps build on one another, starting from page 1. Going forward after End and back after
    // Home must stay on 3 and 1, not wrap or run past the end.
    const Step steps[] = {
        {Qt::Key_End, Qt::NoModifier, 3},           {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},   {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},   {Qt::Key_PageDown, Qt::ControlModifier, 2},
    };
    for (const Step& s : steps) {
        QTest::keyClick(&window, s.key, s.modifiers);
        // Page counts from 0, the table and the status text from 1.
        EXPECT_EQ(window.Model().Page() + 1, s.page) << s.key;
        // Only the beginning is compared, as the label may go on after the page count.
        EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("PageStatus"))->text().startsWith(
            QStringLiteral("Page %1 of 3").arg(s.page)));
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hours"));
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(window.Model().Ruler());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreviewWindowTest, ThePlacementIsKeptUnderPreviewForm) {
    MemorySettings store;
    {
        // The inner block destroys the first window before the store is read, so the second one
        // can only learn the size from the store.
        PreviewWindow window(ThreePages(), m_interaction, false, QStringLiteral("/exp/"));
        window.KeepPlacement(store);
        // With nothing stored yet, the window starts maximized.
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        // Leaves the maximized state first, so that the geometry set next is the window's normal
        // one.
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(40, 50, 640, 480);
        window.show();
        window.close();
    }
    const StoredPlacement stored = ReadPlacement(store, QStringLiteral("PreviewForm"));
    ASSERT_TRUE(stored.size.has_value());
    EXPECT_EQ(stored.size->width, 640);
    EXPECT_EQ(stored.size->height, 480);
    PreviewWindow again(ThreePages(), m_interaction, false, QStringLiteral("/exp/"));
    again.KeepPlacement(store);
    // A stored normal window takes precedence over the maximized start.
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.geometry().width(), 640);
}

TEST_F(PreviewWindowTest, ZoomStaysBetweenAQuarterAndTwice) {
    PreviewWindow window(ThreePages(), m_interaction, true, QStringLiteral("/exp/"));
    window.show();
    // More presses than are needed to reach the limit, so the surplus ones prove that it holds.
    for (int i = 0; i < 12; ++i) QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 2.0);
    EXPECT_TRUE(window.StatusText().endsWith(QStringLiteral("Zoom 200%")));
    QTest::keyClick(&window, Qt::Key_Minus);
    // One step down from 2.0 is a quarter, and it works at once: the surplus presses at the limit
    // were not saved up.
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 1.75);
    for (int i = 0; i < 12; ++i) QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(window.Model().Zoom(), 0.25);
    QTest::keyClick(&window, Qt::Key_F);
    // The zoom F picks may depend on the window's size on the screen, so only the limits are
    // checked.
    EXPECT_GE(window.Model().Zoom(), 0.25);
    EXPECT_LE(window.Model().Zoom(), 2.0);
}

TEST_F(PreviewWindowTest, PrintingNeedsTheRight) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        PreviewWindow window(ThreePages(), m_interaction, right, QStringLiteral("/exp/"));
        int printed = 0;
        // Replaces the window's print hook, so pressing P counts a call and prints nothing.
        window.print = [&printed](const PageFile&) { ++printed; };
        QAction* print = nullptr;
        // The action is found by its tooltip. A changed tooltip leaves the pointer null and stops
        // the test at the assertion below.
        for (QAction* a : window.findChildren<QAction*>()) {
            if (a->toolTip() == QStringLiteral("Print [P]")) print = a;
        }
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->isEnabled(), right);
        window.show();
        QTest::keyClick(&window, Qt::Key_P);
        // Without the right the key itself must do nothing; a greyed button alone would not be
        // enough.
        EXPECT_EQ(printed, right ? 1 : 0);
    }
}

// Answers the file dialog with a path and keeps the messages.
class SavingInteraction final : public Interaction {
public:
    SavingInteraction(ReadyCounter& ready, QString path) : Interaction(ready), m_path(std::move(path)) {}
    QStringList messages;
    FileChoice asked;

protected:
    void DoShowMessage(const MessageRequest& request) override { messages << request.text; }
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
    // Keeps what was proposed, so a test can check it, and returns the fixed path whatever the
    // proposal was.
    QString DoChooseFile(const FileChoice& choice) override {
        asked = choice;
        return m_path;
    }

private:
    QString m_path;
};

TEST_F(PreviewWindowTest, PrintingRendersTheChosenPagesOnTheReportsJob) {
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.File(QStringLiteral("printed.pdf")));
    // Collects the caption and the step texts in one list, so their order can be checked: first
    // the caption, then one text per page.
    struct Recorded final : Progress {
        QStringList texts;
        void Show(const QString& caption, const QString&, int) override { texts << caption; }
        void Step(int, const QString& text) override { texts << text; }
        void End() override {}
    } progress;
    PrintPages(ThreePages(), printer, 2, 3, 1, progress);
    EXPECT_EQ(printer.docName(), QStringLiteral("Hours"));
    EXPECT_TRUE(progress.texts.front().startsWith(QStringLiteral("Printing report to ")));
    // Pages 2 and 3 were asked for, and the steps carry the report's page numbers, not 1 and 2.
    EXPECT_EQ(progress.texts.mid(1), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    QFile pdf(dir.File(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Counts page objects in the PDF. The last class keeps out "/Pages", the type of the page
    // tree's nodes.
    static const QRegularExpression kPage(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(kPage), 2);
}

TEST_F(PreviewWindowTest, ExportTextIsSavedWhereThePersonChose) {
    TempDir dir;
    SavingInteraction interaction(m_ready, dir.File(QStringLiteral("hours.txt")));
    // The colon in the title is deliberate: "Hours: week" must be proposed as "Hours week".
    ASSERT_TRUE(ExportPreview::SaveExportText(QStringLiteral("Hours: week"), QByteArray("\"a\",1\r\n"), interaction,
                                              QStringLiteral("/exp/")));
    EXPECT_EQ(interaction.asked.title, QStringLiteral("Save ascii file as"));
    // The proposal holds no character a file name cannot.
    const QRegularExpression proposal(QStringLiteral("^/exp/Hours week \\d{4}\\.\\d\\d\\.\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d$"));
    EXPECT_TRUE(proposal.match(interaction.asked.defaultPath).hasMatch()) << interaction.asked.defaultPath.toStdString();
    EXPECT_EQ(interaction.messages, QStringList{QStringLiteral("Saved to ") + dir.File(QStringLiteral("hours.txt"))});
    QFile saved(dir.File(QStringLiteral("hours.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Opened without text mode, so the line ending must have been stored as the very bytes \r\n
    // that were handed in.
    EXPECT_EQ(saved.readAll(), QByteArray("\"a\",1\r\n"));
}

}  // namespace
}  // namespace horvik::test
