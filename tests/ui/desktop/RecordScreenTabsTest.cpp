/*
 * Drives the screens that the main window opens in tabs: editing, saving and cancelling records,
 * printing a screen, the estimates inside a job, the time records and the clocked-in rows. Open
 * runs a command and hands back the new tab's screen; clicks and typed keys then work it as a user
 * would. Results are read both from the screen's model and from the session's tables, so a change
 * that reached only one of them shows. m_messages keeps the texts shown, and a DialogScript is in
 * place before the click or key that brings up its dialog.
 */
#include "shell/Session.h"
#include "store/FieldText.h"
#include "shell/TimeClockStation.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/screens/EstimateForm.h"
#include "ui/screens/LogViewerWidget.h"
#include "ui/screens/RecordScreenWidget.h"
#include "ui/screens/SaveChgForm.h"
#include "ui/screens/ScreenPrint.h"
#include "ui/screens/TimeScreenWidgets.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

// The demo database with the administrator logged in and the main window on screen.
class RecordScreenTabs : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<DesktopProgram>(PrivateDesktop(m_dir, {QStringLiteral("demo")}, kStart));
        ASSERT_TRUE(m_program->Start());
        MainWindow& window = *m_program->Window();
        window.show();
        window.activateWindow();
        // Keyboard focus and Ctrl+Enter work only in an active window, so the tests cannot start
        // before this one is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QTabWidget& Tabs() { return *m_program->Window()->Tabs(); }
    // Runs a command and returns the screen it opened in a new tab.
    template <class W>
    W* Open(const char* command) {
        // Exactly one more tab is required, so a command that opens nothing, or that only brings
        // an open tab to the front, gives null. So does a screen of another class than W.
        const int before = Tabs().count();
        m_program->RunCommand(QString::fromLatin1(command));
        QTest::qWait(20);
        if (Tabs().count() != before + 1) return nullptr;
        return qobject_cast<W*>(Tabs().currentWidget());
    }
    // The name is that of the control, such as dID for the field ID. A reference cannot be null,
    // so a missing or different control ends the whole test run through qFatal.
    QLineEdit& Line(RecordScreenWidget& screen, const char* name) {
        auto* line = qobject_cast<QLineEdit*>(screen.Editor(QString::fromLatin1(name)));
        if (line == nullptr) qFatal("no line edit %s", name);
        return *line;
    }
    // Selecting first makes the keys replace the old text. Real key events are used because
    // setText would neither emit textEdited nor mark the line as modified.
    void Type(QLineEdit& line, const QString& text) {
        line.setFocus();
        line.selectAll();
        QTest::keyClicks(&line, text);
    }
    // Asks the table and not the screen, so the answer is what has been stored.
    std::vector<Record> Depts(const QString& id) {
        return m_program->TheSession()->Data().Dept().Select(Query().Equals(Dept::ID, Value(id)));
    }

    // Members are destroyed in reverse order, so the program is gone before the message closer and
    // the folder it works in.
    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(RecordScreenTabs, EachCommandOpensItsScreenInATabAndBindsEveryControl) {
    struct Case {
        const char* command;
        QString caption;
    };
    const Case cases[] = {
        {"fvPER", QStringLiteral("Employees")},
        {"fvAcct", QStringLiteral("Jobs")},
        {"feAcct", QStringLiteral("Phases")},
        {"fvSP", QStringLiteral("Security Profiles")},
        {"fvDept", QStringLiteral("Departments")},
        {"fvLoc", QStringLiteral("Location Config")},
        {"feLoc", QStringLiteral("Location Config - 0 - ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        RecordScreenWidget* screen = Open<RecordScreenWidget>(c.command);
        ASSERT_NE(screen, nullptr);
        // Compared as a beginning, because a tab's text may go on after the caption, as the one
        // for feLoc does after its second dash.
        EXPECT_TRUE(Tabs().tabText(Tabs().currentIndex()).startsWith(c.caption))
            << qPrintable(Tabs().tabText(Tabs().currentIndex()));
        // In Warning mode a breach of the model rules is logged and does not fail the test.
        QAbstractItemModelTester tester(screen->List()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        // Editing binds the page's controls.
        if (!screen->Model().IsEditing()) {
            // A screen that is already editing when it opens is left as it is; otherwise a row is
            // selected first, so that Edit has a record to work on.
            screen->Model().SelectRow(0);
            screen->Button(QStringLiteral("Edit"))->click();
        }
        EXPECT_TRUE(screen->Model().IsEditing());
        EXPECT_TRUE(screen->Model().IsBound());
        EXPECT_FALSE(screen->Model().Controls().empty());
    }
    auto* log = Open<LogViewerWidget>("fvLog");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Tabs().tabText(Tabs().currentIndex()), QStringLiteral("System Log"));
    // One look at the end covers the screens opened above, as the texts pile up in m_messages.
    for (const QString& text : m_messages.Texts()) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Field not found - "))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("is not available in this version"))) << qPrintable(text);
    }
    // The tabs cycle around, and a log-in closes every screen.
    const int last = Tabs().currentIndex();
    // The log was opened last and is the current tab, so the next one wraps around to index 0, and
    // the previous one from there wraps back to the last.
    m_program->RunCommand(QStringLiteral("NextWindow"));
    EXPECT_EQ(Tabs().currentIndex(), 0);
    m_program->RunCommand(QStringLiteral("PreviousWindow"));
    EXPECT_EQ(Tabs().currentIndex(), last);
    m_program->RunCommand(QStringLiteral("Logout"));
    QTest::qWait(20);
    // One tab outlives the log-out, so the count ends at 1 and not at 0.
    EXPECT_EQ(Tabs().count(), 1);
}

TEST_F(RecordScreenTabs, CtrlEnterPostsAndCancellingChangesShowsThem) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvDept");
    ASSERT_NE(screen, nullptr);
    screen->Button(QStringLiteral("Add"))->click();
    ASSERT_TRUE(screen->Model().IsEditing());
    Type(Line(*screen, "dID"), QStringLiteral("YARD"));
    Type(Line(*screen, "dPaychexDept"), QStringLiteral("Y1"));
    // Sent to the line edit that has the focus; the shortcut has to post the record from there
    // without a click on Save.
    QTest::keyClick(&Line(*screen, "dPaychexDept"), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Depts(QStringLiteral("YARD")).size(), 1u);
    EXPECT_FALSE(screen->Model().IsEditing());

    // Changed and cancelled: the change list, and No keeps the edit page.
    screen->Button(QStringLiteral("Edit"))->click();
    ASSERT_TRUE(screen->Model().IsEditing());
    // Noted by its ID, so the check of the table at the end does not depend on which row was
    // selected after the post.
    const QString editing = screen->Model().Image().Text(Dept::ID);
    Type(Line(*screen, "dPaychexDept"), QStringLiteral("Z9"));
    QStringList row;
    test::DialogScript script;
    // Takes the three cells of the first change: the field name is in column 0 and the new value
    // in column 2. If the list is missing, row stays empty and the size check after the script
    // reports it.
    script.On<SaveChgForm>("cancel changes", [&row](SaveChgForm& form) {
        auto* list = form.findChild<QTableWidget*>(QStringLiteral("Changes"));
        for (int column = 0; list != nullptr && column < 3; ++column) row << list->item(0, column)->text();
        form.findChild<QPushButton*>(QStringLiteral("No"))->click();
    });
    screen->Button(QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0], QStringLiteral("PaychexDept"));
    EXPECT_EQ(row[2], QStringLiteral("Z9"));
    EXPECT_TRUE(screen->Model().IsEditing());
    // The typed value exists on the edit page alone; the stored record must not have it.
    EXPECT_NE(Depts(editing).front().Text(Dept::PaychexDept), QStringLiteral("Z9"));
}

TEST_F(RecordScreenTabs, AValueThatDoesNotReadStopsTheSaveButNotTheCancel) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvDept");
    ASSERT_NE(screen, nullptr);
    screen->Button(QStringLiteral("Edit"))->click();
    ASSERT_TRUE(screen->Model().IsEditing());
    // Letters in a rate field: the box accepts them, and the complaint comes only when Save reads
    // the boxes.
    Type(Line(*screen, "dSD1Rate"), QStringLiteral("lots"));
    screen->Button(QStringLiteral("Save"))->click();
    QTest::qWait(50);
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_EQ(m_messages.Texts().back(), QStringLiteral("Invalid value \"lots\" for field \"SD1Rate\""));
    EXPECT_TRUE(screen->Model().IsEditing());
    // The count before Cancel; if it is still the same afterwards, Cancel did not try to read the
    // bad value and complain again.
    const std::size_t shown = m_messages.Texts().size();
    screen->Button(QStringLiteral("Cancel"))->click();
    QTest::qWait(50);
    EXPECT_EQ(m_messages.Texts().size(), shown);
    EXPECT_FALSE(screen->Model().IsEditing());
}

TEST_F(RecordScreenTabs, TheEditPageOpensAgainOnTheBoxThatHadTheFocus) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvDept");
    ASSERT_NE(screen, nullptr);
    screen->Button(QStringLiteral("Edit"))->click();
    // The focus moves but nothing is typed, so there are no changes to ask about and Cancel leaves
    // the edit page at once.
    Line(*screen, "dPaychexDept").setFocus();
    screen->Button(QStringLiteral("Cancel"))->click();
    ASSERT_FALSE(screen->Model().IsEditing());
    screen->Button(QStringLiteral("Edit"))->click();
    // The model's remembered name and the widget that really has the focus are separate things,
    // and both must point to the same box.
    EXPECT_EQ(screen->Model().FocusControl(), QStringLiteral("dPaychexDept"));
    EXPECT_EQ(QApplication::focusWidget(), &Line(*screen, "dPaychexDept"));
}

TEST_F(RecordScreenTabs, ANewEmployeeIsSavedWithEveryBoxReadBack) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvPER");
    ASSERT_NE(screen, nullptr);
    // Texts shown before this point are not this test's concern; the loop at the end reports each
    // later one as a failure of its own.
    const std::size_t before = m_messages.Texts().size();
    screen->Button(QStringLiteral("Add"))->click();
    ASSERT_TRUE(screen->Model().IsEditing());
    Type(Line(*screen, "dID"), QStringLiteral("ZED"));
    Type(Line(*screen, "dName"), QStringLiteral("Zed Zimmer"));
    // Key_Enter is the key of the number pad, where the other tests send Key_Return; both must
    // post.
    QTest::keyClick(&Line(*screen, "dName"), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_FALSE(screen->Model().IsEditing());
    const std::vector<Record> zed =
        m_program->TheSession()->Data().Per().Select(Query().Equals(Per::ID, Value(QStringLiteral("ZED"))));
    ASSERT_EQ(zed.size(), 1u);
    // Active and the 18:00 of ClockOutBy were never typed. They come from the new record's
    // defaults and must survive being shown in the boxes and read back on saving.
    EXPECT_TRUE(zed[0].Bool(Per::Active));
    EXPECT_EQ(zed[0].Date(Per::ClockOutBy).Time(), QTime(18, 0));
    EXPECT_EQ(zed[0].Text(Per::Name), QStringLiteral("Zed Zimmer"));
    for (std::size_t i = before; i < m_messages.Texts().size(); ++i) ADD_FAILURE() << qPrintable(m_messages.Texts()[i]);
}

TEST_F(RecordScreenTabs, AProfilesRightsShowByTheirGroups) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvSP");
    ASSERT_NE(screen, nullptr);
    const auto& rows = screen->Model().Rows();
    const auto manager = std::find_if(rows.begin(), rows.end(),
                                      [](const Record& r) { return r.Text(SP::ID) == QStringLiteral("MANAGER"); });
    ASSERT_NE(manager, rows.end());
    // The profile is found by its ID and its distance from the first row is the index to select,
    // so the test does not rely on the order of the profiles.
    screen->Model().SelectRow(static_cast<int>(manager - rows.begin()));
    screen->Button(QStringLiteral("Edit"))->click();
    ASSERT_EQ(screen->Model().Image().Text(SP::ID), QStringLiteral("MANAGER"));
    QStringList groups;
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QStringLiteral("Group"))) groups << label->text();
    }
    EXPECT_EQ(groups.mid(0, 2), (QStringList{QStringLiteral("File Access"), QStringLiteral("Other Options")}));
    auto* box = qobject_cast<QCheckBox*>(screen->Editor(QStringLiteral("dFDDept")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Department File Delete Records"));
    // The old state is read and not assumed, so the test holds whether or not the profile had the
    // right; after the click the stored field must be the opposite.
    const bool was = box->isChecked();
    box->click();
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(screen->Model().IsEditing());
    const std::optional<Record> saved =
        m_program->TheSession()->Data().Sp().First(Query().Equals(SP::ID, Value(QStringLiteral("MANAGER"))));
    ASSERT_TRUE(saved.has_value());
    // The stored field has the name of the box without its leading d.
    EXPECT_EQ(saved->ByName(QStringLiteral("FDDept")).ToBool(), !was);
}

// The expected sizes follow from the smaller of the two ratios of page to content. For 2000 x 500
// on 1000 x 1400 these are 0.5 and 2.8, so 0.5 gives 1000 x 250. For 100 x 70 they are 10 and 20,
// so 10 gives 1000 x 700, placed at the page's own corner (10, 20). Empty content gives an empty
// rectangle.
TEST(ScreenPrint, TheScreenIsScaledToFitThePage) {
    struct Case {
        const char* name;
        QSize content;
        QRect page;
        QRect fitted;
    };
    const Case cases[] = {
        {"wider than the page", QSize(2000, 500), QRect(0, 0, 1000, 1400), QRect(0, 0, 1000, 250)},
        {"taller than the page", QSize(500, 2800), QRect(0, 0, 1000, 1400), QRect(0, 0, 250, 1400)},
        {"smaller grows", QSize(100, 70), QRect(10, 20, 1000, 1400), QRect(10, 20, 1000, 700)},
        {"nothing to print", QSize(0, 0), QRect(0, 0, 1000, 1400), QRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FittedRect(c.content, c.page), c.fitted);
    }
}

TEST_F(RecordScreenTabs, PrintingAnEditedRecordDrawsTheScreenOnAPage) {
    RecordScreenWidget* screen = Open<RecordScreenWidget>("fvDept");
    ASSERT_NE(screen, nullptr);
    screen->Button(QStringLiteral("Edit"))->click();
    const QString file = m_dir.File(QStringLiteral("screen.pdf"));
    {
        // QPdfWriter finishes the document when it is destroyed, so the scope has to end before
        // the file is read.
        QPdfWriter pdf(file);
        PrintFitted(*screen, pdf);
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "the screen's picture is on the page";
    // The character after the word is part of each pattern, as "/Type /Page" alone would also
    // match the "/Type /Pages" entry of the page tree. The three counts together must give a
    // single page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

TEST_F(RecordScreenTabs, AJobShowsItsTimeEstimates) {
    RecordScreenWidget* jobs = Open<RecordScreenWidget>("fvAcct");
    ASSERT_NE(jobs, nullptr);
    const Tdb& est = m_program->TheSession()->Data().Est();
    // Comparing list and table job by job would also pass if both were empty throughout; the sum
    // shows that the estimates really appeared.
    std::size_t shown = 0;
    for (int row = 0; row < static_cast<int>(jobs->Model().Rows().size()); ++row) {
        jobs->Model().SelectRow(row);
        jobs->Button(QStringLiteral("Edit"))->click();
        auto* list = jobs->findChild<QTableView*>(QStringLiteral("Estimates"));
        ASSERT_NE(list, nullptr);
        const QString job = jobs->Model().Key();
        EXPECT_EQ(static_cast<std::size_t>(list->model()->rowCount()),
                  const_cast<Tdb&>(est).Select(Query().Equals(Est::Job, Value(job))).size());
        shown += static_cast<std::size_t>(list->model()->rowCount());
        // Leaves the edit page before the loop selects the next row. Nothing was changed, so no
        // question is expected.
        jobs->Button(QStringLiteral("Cancel"))->click();
    }
    // The demo data's four estimates all belong to jobs.
    EXPECT_EQ(shown, 4u);
}

// The job screen's detail list adds an estimate through its form and deletes one after the question.
TEST_F(RecordScreenTabs, AJobsEstimatesAreAddedAndDeletedOnTheJobScreen) {
    RecordScreenWidget* jobs = Open<RecordScreenWidget>("fvAcct");
    ASSERT_NE(jobs, nullptr);
    DataModule& data = m_program->TheSession()->Data();
    Tdb& est = data.Est();
    jobs->Model().SelectRow(0);
    jobs->Button(QStringLiteral("Edit"))->click();
    ASSERT_TRUE(jobs->Model().IsEditing());
    const QString job = jobs->Model().Key();
    // Asks the table afresh at each call, so the counts before and after come from the same query.
    // The order by position puts an added estimate last, where back() finds it.
    const auto stored = [&] { return est.Select(Query().Equals(Est::Job, Value(job)).OrderBy(Est::Position)); };
    auto* list = jobs->findChild<QTableView*>(QStringLiteral("Estimates"));
    ASSERT_NE(list, nullptr);
    const std::size_t before = stored().size();
    const std::size_t shown = m_messages.Texts().size();
    // An account of type 1 supplies the phase, and the demo data must have one, since the result
    // is used without a check. Its link is what the estimate stores.
    const QString phase =
        data.Acct().First(Query().Equals(Acct::AcctType, Value(1)).OrderBy(Acct::ID))->Text(Acct::Link);

    test::DialogScript script;
    script.On<EstimateForm>("estimate", [&](EstimateForm& form) {
        auto* phaseBox = qobject_cast<QLineEdit*>(form.Editor(QStringLiteral("dPhase")));
        auto* hoursBox = qobject_cast<QLineEdit*>(form.Editor(QStringLiteral("dHours")));
        // An ASSERT here would leave only the lambda and keep the modal form open. Rejecting the
        // form ends it, and the count of stored estimates then fails the test.
        if (phaseBox == nullptr || hoursBox == nullptr) {
            form.reject();
            return;
        }
        // The box takes the text a user would see for the phase, not the link; the check on the
        // stored record shows that the text was turned back into the link.
        phaseBox->setText(FieldPlainText(est, Est::Phase, Value(phase)));
        hoursBox->setText(QStringLiteral("2.5"));
        form.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    jobs->findChild<QPushButton*>(QStringLiteral("EstimateAdd"))->click();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(stored().size(), before + 1);
    EXPECT_EQ(stored().back().Text(Est::Phase), phase);
    EXPECT_DOUBLE_EQ(stored().back().Float(Est::Hours), 2.5);
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(before + 1));

    test::DialogScript question;
    question.On<QMessageBox>("delete question", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    // The earlier estimates fill rows 0 to before - 1, so the new one is at row before: with two
    // earlier ones that is row 2. The one deleted is therefore the one just added.
    list->setCurrentIndex(list->model()->index(static_cast<int>(before), 0));
    jobs->findChild<QPushButton*>(QStringLiteral("EstimateDelete"))->click();
    ASSERT_TRUE(question.Done());
    EXPECT_EQ(stored().size(), before);
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(before));
    for (std::size_t i = shown; i < m_messages.Texts().size(); ++i) ADD_FAILURE() << qPrintable(m_messages.Texts()[i]);
}

}  // namespace
}  // namespace horvik::ui

namespace horvik::ui {
namespace {

// Does for the time screens what the fixture's Line does for a RecordScreenWidget, with the same
// abort when the line edit is missing.
QLineEdit& FrameLine(TimeScreenFrame& screen, const char* name) {
    auto* line = qobject_cast<QLineEdit*>(screen.Editor(QString::fromLatin1(name)));
    if (line == nullptr) qFatal("no line edit %s", name);
    return *line;
}

TEST_F(RecordScreenTabs, TheTimeRecordsListTheWindowAndEditTheSelectedRecord) {
    auto* screen = Open<TimeRecordScreenWidget>("fvTimes");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Tabs().tabText(Tabs().currentIndex()).startsWith(QStringLiteral("Time Records")));
    QAbstractItemModelTester tester(screen->List()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const TTimeScr& model = screen->Model();
    ASSERT_FALSE(model.Lines().empty());
    ASSERT_EQ(screen->List()->model()->rowCount(), static_cast<int>(model.Lines().size()));
    // The list shows the visible columns, in the screen's order; the hidden ones are the list's own.
    const std::vector<TimeListColumnInfo> columns = model.Columns();
    QStringList visible;
    int firstVisible = -1;
    // A line's texts are indexed over the hidden columns too, while the list counts only visible
    // ones. If column 0 is hidden and 1 is visible, list column 0 shows texts[1], and firstVisible
    // is that 1.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible) continue;
        visible << columns[i].caption;
        if (firstVisible < 0) firstVisible = static_cast<int>(i);
    }
    ASSERT_EQ(screen->List()->model()->columnCount(), visible.size());
    for (int column = 0; column < visible.size(); ++column) {
        EXPECT_EQ(screen->List()->model()->headerData(column, Qt::Horizontal).toString(), visible.at(column));
    }
    // The second line, so that a screen editing the first one regardless would show.
    const std::size_t row = model.Lines().size() > 1 ? 1 : 0;
    const QString link = model.Lines()[row].link;
    EXPECT_EQ(screen->List()->model()->index(static_cast<int>(row), 0).data().toString(),
              model.Lines()[row].texts.at(firstVisible));
    screen->List()->setCurrentIndex(screen->List()->model()->index(static_cast<int>(row), 0));
    screen->Button(QStringLiteral("Edit"))->click();
    ASSERT_TRUE(model.IsEditing());
    // The link noted before Edit proves that the selected line's record was opened.
    ASSERT_EQ(model.Image().Text(Times::Link), link);

    Tdb& times = m_program->TheSession()->Data().Times();
    const Record before = *times.First(Query().Equals(Times::Link, link));
    // The box must show the stored time in the form that the field itself gives it.
    EXPECT_EQ(FrameLine(*screen, "dOutDate").text(), FieldPlainText(times, Times::OutDate, before.Get(Times::OutDate)));
    // The link and the audit fields show but cannot be typed.
    EXPECT_TRUE(FrameLine(*screen, "dLink").isReadOnly());
    EXPECT_FALSE(FrameLine(*screen, "dOutDate").isReadOnly());
}

// Posting a changed out time asks about the next record of the same employee: moving the out past the
// next in is an overlap, moving it short of a next in that met it is a consecutive-times change. Each
// case edits a pair of its own, so the answers of one case do not reach another.
TEST_F(RecordScreenTabs, PostingAChangedOutTimeAnswersTheNeighbourQuestion) {
    struct Case {
        const char* name;
        // Minutes from the point where the two records meet to the out time that is typed: above 0
        // runs into the next record, below 0 opens a gap before it.
        int outShiftMinutes;
        bool yes;
        const char* question;
        int nextInShiftMinutes;  // where the next record's in ends, from the pair's meeting point
    };
    // In the first pair the records run 01:00-01:30 and 01:30-02:00. An out typed as 01:40
    // overlaps: Yes moves the next in to 01:40, while No would leave it at 01:30. An out 10
    // minutes early raises the other question, with the same two answers.
    const Case cases[] = {
        {"overlap, moved", 10, true, "WARNING: Clock Out time for ", 10},
        {"overlap, kept", 10, false, "WARNING: Clock Out time for ", 0},
        {"consecutive, moved", -10, true, "You are modifying consecutive times.", -10},
        {"consecutive, kept", -10, false, "You are modifying consecutive times.", 0},
    };
    DataModule& data = m_program->TheSession()->Data();
    Tdb& times = data.Times();
    const QString employee = data.Per().First(Query().Equals(Per::ID, Value(QStringLiteral("JOHN"))))->Text(Per::Link);
    // Two half-hour records that meet, early in the morning of the day the clock shows, the pairs apart.
    const auto at = [](int minutes) {
        const QDate day = kStart.date();
        return DateTime::FromParts(day.year(), day.month(), day.day(), minutes / 60, minutes % 60);
    };
    const auto shown = [](DateTime t) { return t.ToLocal().toString(Qt::ISODate).toStdString(); };
    // The pairs meet at 01:30, 03:00, 04:30 and 06:00 and reach half an hour to either side. That
    // leaves 30 minutes between pairs, more than the 10 minutes an out time moves, so a change
    // cannot touch another pair.
    const auto meetingOf = [](int pair) { return 90 + 90 * pair; };
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        std::pair<QString, QString> links;
        // Both halves are made by one body; comparing the address tells the first, which starts 30
        // minutes before the meeting point, from the second, which starts on it. The links are
        // kept to find the records again.
        for (QString* link : {&links.first, &links.second}) {
            const int start = meetingOf(i) + (link == &links.first ? -30 : 0);
            Record r = times.NewImage();
            r.Set(Times::Emp, employee);
            r.Set(Times::InDate, at(start));
            r.Set(Times::OutDate, at(start + 30));
            times.InsertImage(r);
            *link = r.Text(Times::Link);
        }
        pairs.push_back(links);
    }
    // Opened after the inserts, so that the new pairs are among its lines.
    auto* screen = Open<TimeRecordScreenWidget>("fvTimes");
    ASSERT_NE(screen, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The offscreen platform gives the window back no activation when the question closes, and
        // Ctrl+Enter reaches only an active window.
        m_program->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_program->Window()));
        const int meeting = meetingOf(static_cast<int>(i));
        // The line is looked up by its link in every round, so no row number is carried over from
        // before the last post.
        const auto& lines = screen->Model().Lines();
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const TimeRecordLine& l) { return l.link == pairs[i].first; });
        ASSERT_NE(line, lines.end());
        screen->List()->setCurrentIndex(screen->List()->model()->index(static_cast<int>(line - lines.begin()), 0));
        screen->Button(QStringLiteral("Edit"))->click();
        ASSERT_TRUE(screen->Model().IsEditing());
        ASSERT_EQ(screen->Model().Image().Text(Times::Link), pairs[i].first);

        QString asked;
        test::DialogScript script;
        // The question appears while the post is under way, so its answer has to be in place
        // before Ctrl+Enter is sent. The text is kept and checked afterwards.
        script.On<QMessageBox>("neighbour question", [&asked, yes = c.yes](QMessageBox& box) {
            asked = box.text();
            box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        QLineEdit& out = FrameLine(*screen, "dOutDate");
        Type(out, FieldPlainText(times, Times::OutDate, Value(at(meeting + c.outShiftMinutes))));
        QTest::keyClick(&out, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(script.Done());
        // Only the beginning is compared; the overlap warning goes on after "for ".
        EXPECT_TRUE(asked.startsWith(QString::fromLatin1(c.question))) << qPrintable(asked);
        EXPECT_FALSE(screen->Model().IsEditing());

        const Record first = *times.First(Query().Equals(Times::Link, pairs[i].first));
        const Record next = *times.First(Query().Equals(Times::Link, pairs[i].second));
        // In the third case the meeting point is 04:30 and the out is typed as 04:20. After Yes
        // the next record must run 04:20-05:00; in the fourth, after No, it keeps its start at
        // 06:00 though the first now ends at 05:50.
        EXPECT_EQ(shown(first.Date(Times::OutDate)), shown(at(meeting + c.outShiftMinutes)));
        EXPECT_EQ(shown(next.Date(Times::InDate)), shown(at(meeting + c.nextInShiftMinutes)));
        EXPECT_EQ(shown(next.Date(Times::OutDate)), shown(at(meeting + 30))) << "only the next in moves";
    }
}

TEST_F(RecordScreenTabs, TheClockedInRowsOpenAndPostANewRow) {
    DataModule& data = m_program->TheSession()->Data();
    auto* screen = Open<InScreenWidget>("feIn");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Tabs().tabText(Tabs().currentIndex()).startsWith(QStringLiteral("Clocked In Employees")));
    // Counted in the table before the row is added; the list must match it now and be one longer
    // at the end.
    const std::size_t rows = data.In().Select(Query()).size();
    EXPECT_EQ(screen->List()->model()->rowCount(), static_cast<int>(rows));
    screen->Button(QStringLiteral("Add"))->click();
    ASSERT_TRUE(screen->Model().IsEditing());
    ASSERT_TRUE(screen->Model().IsNew());
    const std::vector<Record> choices = screen->Model().EmployeeChoices();
    ASSERT_FALSE(choices.empty());
    // An employee offered for a new row is expected to have none yet, as the check for exactly one
    // stored row further down relies on it.
    const QString employee = choices.front().Text(Per::Link);
    Type(FrameLine(*screen, "dEmp"), FieldPlainText(data.In(), In::Emp, Value(employee)));
    auto* notes = qobject_cast<QPlainTextEdit*>(screen->Editor(QStringLiteral("dNotes")));
    ASSERT_NE(notes, nullptr);
    // The notes box is a QPlainTextEdit, which Type does not take, so the focus is set and the
    // keys are sent by hand.
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("typed at the desk"));
    QTest::keyClick(&FrameLine(*screen, "dEmp"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(screen->Model().IsEditing());
    const std::vector<Record> stored = data.In().Select(Query().Equals(In::Emp, Value(employee)));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().Text(In::Notes), QStringLiteral("typed at the desk"));
    EXPECT_EQ(screen->List()->model()->rowCount(), static_cast<int>(rows + 1));
}

}  // namespace
}  // namespace horvik::ui
