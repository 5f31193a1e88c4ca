/*
 * Drives the desktop program on its demo database through the report features: listing reports,
 * answering the request dialog, previewing or exporting the result, and editing a script. The
 * fixture starts the program, presses keys and writes reports straight into the database, and
 * where a dialog is expected a DialogScript holds the handler that answers it. Such a handler is
 * registered before the action that opens the dialog; afterwards the test checks Done and then the
 * window or message that is left. Start must run before any helper that reaches through m_program,
 * which is a null pointer until then.
 */
#include "reports/library/ReportLibrary.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "shell/ViewState.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/reports/PreviewWindow.h"
#include "ui/reports/ReportEditorHighlighter.h"
#include "ui/reports/ReportEditorWindow.h"
#include "ui/reports/ReportListPanel.h"
#include "ui/reports/ReportOutput.h"
#include "ui/reports/RequestWindow.h"
#include "ui/screens/RecordScreenWidget.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace horvik::ui {
namespace {

using test::DialogScript;

// The moment handed to the program as its start time. SetDates reuses its date as the end of the
// range, so the reports cover 2 to 10 March 2026.
const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

// The visible button of that caption in the request dialog: its panels hold two "P&review" buttons.
void Click(RequestWindow& dialog, const char* caption) {
    // The caption is compared with its ampersand, so "P&review" has to be written exactly as the
    // button holds it. The visibility test is relative to the dialog, which skips a button lying
    // on a hidden panel.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(caption) && b->isVisibleTo(&dialog)) {
            b->click();
            return;
        }
    }
    // The dialog is rejected after the failure is recorded, so the test goes on and reports it
    // instead of waiting in a dialog nobody answers.
    ADD_FAILURE() << "no visible button " << caption;
    dialog.reject();
}

// The days of the demo data: the window's view state takes its default dates from the real today.
void SetDates(RequestWindow& dialog) {
    // The two date boxes are told apart by their order alone: the first takes the start date, the
    // second the end date. A failed size check returns from this helper but not from the handler
    // that called it, which still goes on to its Click.
    const QList<QDateEdit*> dates = dialog.findChildren<QDateEdit*>();
    ASSERT_EQ(dates.size(), 2);
    dates[0]->setDate(QDate(2026, 3, 2));
    dates[1]->setDate(kStart.date());
}

// The demo database with the system reports beside the program and the administrator logged in.
class ReportPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory has to exist before the copy, because QFile::copy creates no directories.
        // It also refuses to overwrite, which a fresh temporary directory avoids.
        QDir().mkpath(m_dir.File(QStringLiteral("program")));
        const QString shipped = QFileInfo(QStringLiteral(HORVIK_DESKTOP_PROGRAM)).dir().filePath(QStringLiteral("Reso.INI"));
        ASSERT_TRUE(QFile::copy(shipped, m_dir.File(QStringLiteral("program/Reso.INI"))));
    }
    // Kept apart from SetUp so that a test can write settings before the program reads them, as
    // the last test here does.
    void Start() { StartDemoWindow(m_program, m_dir, kStart); }
    // Sends the key where a user's would go: to the focused widget if it lies inside the main
    // window, otherwise to the window itself. The window is made active first, so that focusWidget
    // has a chance to answer for it.
    void Press(int key, Qt::KeyboardModifiers modifiers = {}) {
        MainWindow* window = m_program->Window();
        QApplication::setActiveWindow(window);
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && window->isAncestorOf(target) ? target : window, static_cast<Qt::Key>(key),
                        modifiers);
    }
    // Null when the window has no child of that name. PanelRows and SelectRow dereference the
    // result unchecked, so a test shows the panel before it uses them.
    ReportListPanel* Panel() const { return m_program->Window()->findChild<ReportListPanel*>(QStringLiteral("ReportList")); }
    // Reads column 1, the one SelectRow searches for a description, from the top-level items in
    // display order. That order lets a test ask for the last row.
    QStringList PanelRows() const {
        QStringList rows;
        auto& list = test::Child<QTreeWidget>(*Panel(), "Reports");
        for (int i = 0; i < list.topLevelItemCount(); ++i) rows << list.topLevelItem(i)->text(1);
        return rows;
    }
    // Demands exactly one exact match, so a missing or a doubled description fails here and does
    // not select the wrong report.
    void SelectRow(const QString& description) {
        auto& list = test::Child<QTreeWidget>(*Panel(), "Reports");
        const QList<QTreeWidgetItem*> found = list.findItems(description, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1);
        list.setCurrentItem(found.front());
    }
    // Saves through the same user as the station's. SaveUserReport takes no ID, so when one is
    // given the new record is found again by the link the save returned and its ID is written in a
    // second step; an empty id leaves the record as saved.
    void SaveReport(const QString& description, const QString& script, const QString& id = QString()) {
        Session& session = *m_program->TheSession();
        const SaveOutcome saved =
            SaveUserReport(session.Data(), m_program->Station()->User(), description, script, QStringLiteral("Mine"));
        ASSERT_TRUE(saved.saved);
        if (id.isEmpty()) return;
        Tdb& table = session.Data().User();
        std::optional<Record> r = table.First(Query().Equals(User::Link, Value(saved.saved->link)));
        ASSERT_TRUE(r);
        r->Set(User::ID, Value(id));
        ASSERT_TRUE(table.UpdateImage(*r));
    }
    // Searches the messages collected since the fixture was made, not just the latest. A negative
    // check at the end of a test therefore covers what was said during the whole of it.
    bool Said(const QString& text) const {
        const auto& texts = m_messages.Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(text); });
    }

    // Members are destroyed in reverse order, so the program goes first, while the message closer
    // and the directory holding its files still exist.
    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(ReportPanelTest, F7ShowsThePanelRebuiltEachTimeAndAltRRunsTheSelectedReportToThePreview) {
    Start();
    Press(Qt::Key_F7);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(m_program->Window()->IsReportListShown());
    EXPECT_EQ(test::Child<QToolButton>(*Panel(), "CloseReports").toolTip(), QStringLiteral("Close Report Window (F7)"));
    // Taken before the report is saved, as the baseline: the rebuilt list must be one row longer,
    // with the new report last.
    const QStringList first = PanelRows();
    EXPECT_TRUE(first.contains(QStringLiteral("TIME DETAIL")));
    EXPECT_FALSE(first.contains(QStringLiteral("Badge list")));

    // A report saved meanwhile is listed the next time the panel is shown.
    SaveReport(QStringLiteral("Badge list"), QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [ID]"));
    // F7 toggles. This press hides the panel and the next one shows it again, which is what makes
    // it read the reports anew.
    Press(Qt::Key_F7);
    EXPECT_FALSE(m_program->Window()->IsReportListShown());
    Press(Qt::Key_F7);
    ASSERT_TRUE(m_program->Window()->IsReportListShown());
    EXPECT_EQ(PanelRows().size(), first.size() + 1);
    EXPECT_EQ(PanelRows().back(), QStringLiteral("Badge list"));

    SelectRow(QStringLiteral("TIME DETAIL"));
    QString caption;
    DialogScript script;
    script.On<RequestWindow>("Select", [&caption](RequestWindow& dialog) {
        caption = dialog.windowTitle();
        SetDates(dialog);
        Click(dialog, "P&review");
    });
    // The access key clicks the button as a mouse would, a moment later.
    Press(Qt::Key_R, Qt::AltModifier);
    // Waiting this way keeps the event loop running, without which the delayed click and the
    // dialog it opens would not happen.
    QTest::qWait(300);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(caption, QStringLiteral("TIME DETAIL"));
    auto* preview = test::ShownWindow<PreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->Model().PageCount(), 1);
    preview->close();

    // The close button hides the panel as F7 does.
    test::Child<QToolButton>(*Panel(), "CloseReports").click();
    EXPECT_FALSE(m_program->Window()->IsReportListShown());
}

TEST_F(ReportPanelTest, MyTimeRunsTimeDetailAndTheDialogsAnswersAreKeptForTheClose) {
    Start();
    // Read back from the date box after SetDates, so the later checks rest on what the control
    // really held and not on what was passed to it.
    QDate start;
    DialogScript script;
    script.On<RequestWindow>("Select", [&start](RequestWindow& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TIME DETAIL"));
        SetDates(dialog);
        start = dialog.findChildren<QDateEdit*>().front()->date();
        Click(dialog, "P&review");
    });
    Press(Qt::Key_F7, Qt::ControlModifier);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(start, QDate(2026, 3, 2));
    // The start date typed into the dialog must reach the window's view state. 2 March 2026 is
    // fixed by SetDates, so it can't be mistaken for a default taken from the real today.
    EXPECT_EQ(m_program->Window()->ViewKeeper().State().startDate, QDate(2026, 3, 2));
    auto* preview = test::ShownWindow<PreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("TIME DETAIL"));
    EXPECT_GE(preview->Model().PageCount(), 1);
    preview->close();
    EXPECT_FALSE(Said(QStringLiteral("is not available in this version")));
}

// The output the dialog's button chose, and what a script that does not read shows.
TEST_F(ReportPanelTest, ExportPreviewShowsTheTextAndAScriptErrorIsShownWithItsPlace) {
    Start();
    // EXPORTASCII in the script sends the result to the text preview in place of the page preview,
    // although the button clicked is the same "P&review".
    SaveReport(QStringLiteral("Export jobs"), QStringLiteral("DATA Acct\nEXPORTASCII\nBAND DETAIL\nFIELD [ID] \\h"));
    SaveReport(QStringLiteral("Broken"), QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [No Such Field"));
    Press(Qt::Key_F7);
    SelectRow(QStringLiteral("Export jobs"));
    QString exported;
    DialogScript script;
    // The two handlers answer two dialogs in turn: the request dialog, then the export preview it
    // leads to. The text has to be copied out inside the second handler, before the preview is
    // rejected.
    script.On<RequestWindow>("Select", [](RequestWindow& dialog) { Click(dialog, "P&review"); })
        .On<ExportPreview>("export preview", [&exported](ExportPreview& preview) {
            exported = test::Child<QPlainTextEdit>(preview, "ExportText").toPlainText();
            preview.reject();
        });
    test::Child<QPushButton>(*Panel(), "RunSelectedReport").click();
    ASSERT_TRUE(script.Done());
    // The heading line, then a line per job.
    const QStringList lines = exported.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // More than two lines means the heading and at least two jobs. The check also guards the call
    // to front, which needs a list that is not empty.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.front().trimmed(), QStringLiteral("\"ID\""));

    SelectRow(QStringLiteral("Broken"));
    test::Child<QPushButton>(*Panel(), "RunSelectedReport").click();
    QTest::qWait(50);
    // On failure the last collected message is printed, or nothing when there was none, since back
    // on an empty collection is undefined.
    EXPECT_TRUE(Said(QStringLiteral("Line: 3"))) << (m_messages.Texts().empty() ? "" : qPrintable(m_messages.Texts().back()));
    // A script that can't be read must be refused before the user is asked for dates, so no
    // request window may be open.
    EXPECT_EQ(test::ShownWindow<RequestWindow>(), nullptr);
}

// Print on a record screen that is browsing runs the report named after the table.
TEST_F(ReportPanelTest, PrintWhileBrowsingRunsTheReportWhoseIdIsTheTableName) {
    Start();
    // The ID is the table name, while the description is something else. The preview's title can
    // then show that the report was found by its ID.
    SaveReport(QStringLiteral("Employee badges"), QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [ID]"), QStringLiteral("Per"));
    const int before = m_program->Window()->Tabs()->count();
    m_program->RunCommand(QStringLiteral("fvPER"));
    ASSERT_EQ(m_program->Window()->Tabs()->count(), before + 1);
    auto* screen = qobject_cast<RecordScreenWidget*>(m_program->Window()->Tabs()->currentWidget());
    ASSERT_NE(screen, nullptr);
    // The test is about the browsing state, so a screen that opened in editing would make the rest
    // of it meaningless.
    ASSERT_FALSE(screen->Model().IsEditing());
    DialogScript script;
    script.On<RequestWindow>("Select", [](RequestWindow& dialog) { Click(dialog, "P&review"); });
    test::Child<QPushButton>(*screen, "Print").click();
    ASSERT_TRUE(script.Done());
    auto* preview = test::ShownWindow<PreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Employee badges"));
    preview->close();
}

// The format the highlighter gave the first character of text in that line of the script.
QTextCharFormat FormatAt(const QPlainTextEdit& editor, int line, const QString& text) {
    // A syntax highlighter keeps its formats in the block's layout and not in the document's own
    // character formats, so they are read from there. Line counts from 0. In "FIELD [ID] \h" the
    // text "[ID]" starts at 6, and the range that covers position 6 gives the format. Text that is
    // absent gives -1, which no range covers, and the default format is returned.
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    const int at = static_cast<int>(block.text().indexOf(text));
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (at >= range.start && at < range.start + range.length) return range.format;
    }
    return {};
}

TEST_F(ReportPanelTest, TheEditorColoursTheScriptAndTestReportPutsTheCursorOnTheError) {
    Start();
    const int before = m_program->Window()->Tabs()->count();
    m_program->RunCommand(QStringLiteral("feUser"));
    ASSERT_EQ(m_program->Window()->Tabs()->count(), before + 1);
    auto* editor = qobject_cast<ReportEditorWindow*>(m_program->Window()->Tabs()->currentWidget());
    ASSERT_NE(editor, nullptr);
    test::Child<QPushButton>(*editor, "Add").click();
    ASSERT_TRUE(editor->IsEditing());
    QPlainTextEdit& script = editor->Script();
    EXPECT_EQ(script.lineWrapMode(), QPlainTextEdit::NoWrap);
    // Fixed pitch: a narrow and a wide letter take the same room.
    const QFontMetrics metrics(script.font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
    // Six lines, numbered 0 to 5 as blocks. The last one names a field that does not exist, the
    // error that Test Report must find further down.
    script.setPlainText(QStringLiteral("; badges\nDATA Per\nTITLE \"Badges\"\nBAND DETAIL\nFIELD [ID] \\h\nFIELD [No Such] \\h"));
    using Part = ReportEditorHighlighter::Part;
    const ReportEditorHighlighter& colours = editor->Highlighter();
    struct Case {
        int line;
        const char* text;
        Part part;
    } cases[] = {{0, "; badges", Part::Comment}, {1, "DATA", Part::Command}, {2, "\"Badges\"", Part::String},
                 {4, "[ID]", Part::Field},       {4, "\\h", Part::Option}, {5, "FIELD", Part::Command}};
    // The expected colour comes from the highlighter itself, so the test checks which part a word
    // was taken for and survives a change of palette.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAt(script, c.line, QLatin1String(c.text)).foreground(), colours.Format(c.part).foreground())
            << c.line << " " << c.text;
    }
    // Words that are no command stay plain, wherever they stand.
    EXPECT_EQ(FormatAt(script, 1, QStringLiteral("Per")).foreground(), QTextCharFormat().foreground());

    // Moves the cursor away from the error, so that its later position can only come from Test
    // Report.
    script.moveCursor(QTextCursor::Start);
    test::Child<QLineEdit>(*editor, "dDescription").setText(QStringLiteral("Badges"));
    test::Child<QPushButton>(*editor, "TestReport").click();
    QTest::qWait(50);
    EXPECT_TRUE(Said(QStringLiteral("Line: 6")));
    // The message counts lines from 1 and blocks count from 0, so "Line: 6" is block 5. A position
    // above 0 shows that the cursor went into the line and not merely to its start.
    EXPECT_EQ(script.textCursor().blockNumber(), 5);
    EXPECT_GT(script.textCursor().positionInBlock(), 0);
    EXPECT_EQ(test::ShownWindow<RequestWindow>(), nullptr);

    // Fixed and saved, the report is listed in the panel.
    script.setPlainText(QStringLiteral("DATA Per\nBAND DETAIL\nFIELD [ID] \\h"));
    // The panel is opened before the save, so the new report has to appear in a list already on
    // screen, without another F7.
    Press(Qt::Key_F7);
    test::Child<QPushButton>(*editor, "Save").click();
    ASSERT_FALSE(editor->IsEditing());
    EXPECT_TRUE(PanelRows().contains(QStringLiteral("Badges")));
    m_program->RunCommand(QStringLiteral("fvRESO"));
    EXPECT_FALSE(Said(QStringLiteral("is not available in this version")));
}

TEST_F(ReportPanelTest, ThePanelOpensAtStartWhenTheUserLeftItOpen) {
    {
        // The setting is written to the store of the same directory that Start uses. The inner
        // braces destroy the store before the program starts.
        auto store = OpenWorkstationStore(PrivateDesktop(m_dir, {}, kStart).env);
        store->Write(SettingsScope::User, QString::fromLatin1(kAppearanceKey), QStringLiteral("ShowReportList"), true);
    }
    Start();
    // No F7 has been pressed, so a visible panel can only come from the stored setting.
    EXPECT_TRUE(m_program->Window()->IsReportListShown());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(PanelRows().contains(QStringLiteral("TIME DETAIL")));
}

}  // namespace
}  // namespace horvik::ui
