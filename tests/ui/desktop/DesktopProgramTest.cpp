/*
 * These tests run the whole desktop program against the demo database, from start-up through a day
 * of punches to a lost and restored data folder. The fixture shows the main window and keys go to
 * whatever has the focus, while a DialogScript answers the windows a key opens. Time comes from
 * the program's fixed clock, which tests move by hand, and the tick does its work when a test
 * calls it. Results are read from the tables, the clocked-in list, the command actions and the
 * texts MessageCloser has kept.
 */
#include "core/Clock.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "store/schema/TimesTables.h"
#include "support/TempDir.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/IdentifyForm.h"
#include "ui/dialogs/MessageWindow.h"
#include "timeclock/OfflinePunch.h"
#include "ui/punch/ClockedInItemModel.h"
#include "ui/punch/ClockedInListWidget.h"
#include "ui/punch/PunchDialogWindow.h"
#include "ui/reports/PreviewWindow.h"
#include "ui/windows/ClockPanel.h"
#include "ui/windows/MainWindow.h"
#include "support/DialogScript.h"
#include "ui/desktop/DesktopFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace horvik::ui {
namespace {

using test::DialogScript;

// Types the employee ID into the identification window and, where the window asks for it, the
// password (the demo employees' passwords are their IDs), then presses Enter.
void Identify(QWidget& form, const QString& id) {
    // The ID box is found by object name, so one helper serves the log-in, clock-in, pause, resume
    // and clock-out windows.
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("employee"));
    ASSERT_NE(combo, nullptr);
    QWidget* target = combo->lineEdit() != nullptr ? static_cast<QWidget*>(combo->lineEdit()) : combo;
    target->setFocus();
    QTest::keyClicks(target, id);
    // The field can exist and stay hidden when no password is asked, hence the test for visibility
    // as well as for null.
    if (auto* password = form.findChild<QLineEdit*>(QStringLiteral("password"));
        password != nullptr && password->isVisible()) {
        password->setFocus();
        QTest::keyClicks(password, id);
        // Enter must go to the field typed last: the password when it is shown, the ID box when
        // not.
        target = password;
    }
    QTest::keyClick(target, Qt::Key_Return);
}

// Accepts a window as it stands. The focused control gets the key if it belongs to that window;
// otherwise the window itself does.
void PressEnter(QWidget& window) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && window.isAncestorOf(focus) ? focus : &window, Qt::Key_Return);
}

// A Tuesday, in the widget tests' time zone.
const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

class DesktopProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program =
            std::make_unique<DesktopProgram>(PrivateDesktop(m_dir, {QStringLiteral("demo")}, kStart));
        // When the start fails, the last message window usually tells why, so its text is added to
        // the failure; the list may be empty, and back() is then avoided.
        ASSERT_TRUE(m_program->Start()) << (m_messages.Texts().empty() ? "" : qPrintable(m_messages.Texts().back()));
        MainWindow& window = *m_program->Window();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The program's fixed clock; the punches take their time from it.
    FixedClock& Clock() {
        // The session hands out its clock as const, so the cast is needed to move it. In the
        // reference form, dynamic_cast throws std::bad_cast if the session runs on another kind of
        // clock.
        return const_cast<FixedClock&>(dynamic_cast<const FixedClock&>(m_program->TheSession()->TheClock()));
    }
    // Replaces the time of day and keeps 10 March, so a test cannot pass midnight with it.
    void SetTime(QTime time) { Clock().Set(QDateTime(kStart.date(), time)); }
    // The key goes where the person's keyboard would send it: the focused control of the active window.
    void Press(Qt::Key key) {
        // A message window that closed may leave no window active, as a person's click on the clock would.
        MainWindow* window = m_program->Window();
        // Without an active window there is no focus widget to receive the key.
        if (QApplication::activeWindow() == nullptr) {
            QApplication::setActiveWindow(window);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        QWidget* target = QApplication::focusWidget();
        // Falls back to the main window when no control has the focus.
        QTest::keyClick(target != nullptr ? target : window, key);
    }
    DataModule& Data() { return m_program->TheSession()->Data(); }

    // The employee's rows in the In table: one while he is clocked in, an empty list once he is
    // out.
    std::vector<Record> InRows(const QString& employee) {
        return Data().In().Select(Query().Equals(In::Emp, employee));
    }
    // Takes records that begin on 10 March or later, leaving out older demo records. The order by
    // start time is what lets a test compare them by index.
    std::vector<Record> TodaysTimes(const QString& employee) {
        return Data().Times().Select(Query()
                                         .Equals(Times::Emp, employee)
                                         .Where(Times::InDate, CompareOp::GreaterOrEqual,
                                                DateTime::FromDate(kStart.date()))
                                         .OrderBy(Times::InDate));
    }
    // A command without an action counts as disabled, so a misspelled name shows up in the cases
    // that expect true.
    [[nodiscard]] bool Enabled(const char* command) const {
        QAction* action = m_program->Window()->Action(QString::fromLatin1(command));
        return action != nullptr && action->isEnabled();
    }

    // Destroyed after the program and the message closer, which are declared below it.
    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

// The link that the In and Times tables hold for this employee, who types the ID DAVID.
const QString kDavid = QStringLiteral("000000000005");

QString At(QTime time) { return QDateTime(kStart.date(), time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Brings a stored time into the same local text form as At, so the two compare to the second and a
// difference in milliseconds is ignored.
QString Text(DateTime t) { return t.ToLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Gives the starting state the other tests count from: two rows, two list lines and the
// administrator logged in.
TEST_F(DesktopProgramTest, DemoStartShowsTheTwoClockedInEmployeesAndLogsInTheAdministrator) {
    EXPECT_EQ(m_program->TheSession()->Data().In().RecordCount(), 2);
    EXPECT_EQ(m_program->Station()->List().LineCount(), 2);
    EXPECT_EQ(m_program->Station()->User().Link(), QStringLiteral("000000000001"));
    EXPECT_FALSE(m_program->Window()->Panel()->TimeText().isEmpty());
}

// One employee clocks in at 10:00, pauses at 12:00, resumes at 12:30 and clocks out at 16:00.
// After each punch the In table is checked, and at the end the time records the four punches leave
// behind.
TEST_F(DesktopProgramTest, KeyboardPunchCycleWritesTheInRowAndTheTimeRecords) {
    const auto identify = [](IdentifyForm& form) { Identify(form, QStringLiteral("DAVID")); };
    const auto accept = [](PunchDialogWindow& dialog) { PressEnter(dialog); };
    // The administrator's own new-mail question of start-up comes first.
    const int offersAtStart = m_messages.MailOffers();
    // The count is the base for the offers of the four punches and also the index of the first of
    // them.
    ASSERT_EQ(offersAtStart, 1);

    DialogScript clockIn;
    // The windows are answered in the order the punch opens them: who is punching, then the
    // details.
    clockIn.On<IdentifyForm>("Clock In", identify).On<PunchDialogWindow>("clock-in dialog", accept);
    Press(Qt::Key_F5);
    ASSERT_TRUE(clockIn.Done());
    std::vector<Record> rows = InRows(kDavid);
    // Must hold before rows[0] is read.
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(Text(rows[0].Date(In::InDate)), At(QTime(10, 0)));
    EXPECT_EQ(rows[0].Int(In::InHT), static_cast<int>(HoursType::Regular));
    // The test chose no job or phase; these are the values the clock-in dialog proposed and Enter
    // accepted.
    EXPECT_EQ(rows[0].Text(In::Job), QStringLiteral("000000000001"));
    EXPECT_EQ(rows[0].Text(In::Phase), QStringLiteral("000000000005"));
    // The two employees of the demo start and the new one.
    EXPECT_EQ(m_program->Station()->List().LineCount(), 3);

    // rowState is compared only when stillIn is true, since after the clock-out there is no row to
    // hold it.
    struct Step {
        Qt::Key key;
        QTime at;
        const char* what;
        bool stillIn;
        int rowState;
    };
    const Step steps[] = {
        {Qt::Key_F3, QTime(12, 0), "Pause Time", true, static_cast<int>(HoursType::Lunch)},
        {Qt::Key_F4, QTime(12, 30), "Resume Time", true, static_cast<int>(HoursType::Regular)},
        {Qt::Key_F8, QTime(16, 0), "Clock Out", false, 0},
    };
    // The steps build on each other: a pause needs the clock-in above, a resume needs the pause,
    // so their order matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Set before the key, because the punch takes its time from the clock.
        SetTime(step.at);
        DialogScript script;
        script.On<IdentifyForm>(step.what, identify).On<PunchDialogWindow>("punch dialog", accept);
        Press(step.key);
        ASSERT_TRUE(script.Done());
        // Read again after the punch; the copy from the previous step does not change with the
        // table.
        rows = InRows(kDavid);
        ASSERT_EQ(rows.size(), step.stillIn ? 1U : 0U);
        if (step.stillIn) {
            EXPECT_EQ(rows[0].Int(In::InHT), step.rowState);
        }
    }

    struct Expected {
        QTime in;
        QTime out;
        HoursType type;
    };
    // Four punches enclose three spans, and each begins where the one before ended: 10:00 to
    // 12:00, 12:00 to 12:30, 12:30 to 16:00. The middle one is of the Lunch type.
    const Expected expected[] = {{QTime(10, 0), QTime(12, 0), HoursType::Regular},
                                 {QTime(12, 0), QTime(12, 30), HoursType::Lunch},
                                 {QTime(12, 30), QTime(16, 0), HoursType::Regular}};
    const std::vector<Record> times = TodaysTimes(kDavid);
    // Equal sizes keep the index of the loop inside both lists.
    ASSERT_EQ(times.size(), std::size(expected));
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(times[i].Date(Times::InDate)), At(expected[i].in));
        EXPECT_EQ(Text(times[i].Date(Times::OutDate)), At(expected[i].out));
        EXPECT_EQ(times[i].Int(Times::TimeHT), static_cast<int>(expected[i].type));
    }
    // The clock-out takes the employee's line off the list again.
    EXPECT_EQ(m_program->Station()->List().LineCount(), 2);
    // The administrator password warning of start-up and one status text a punch, nothing else.
    EXPECT_LE(m_messages.Texts().size(), 5U) << qPrintable(m_messages.Texts().back());
    // David has unread mail in the demo data: each punch's status text comes with the new-mail question
    // in one box (declined here, so the mail stays unread).
    ASSERT_EQ(m_messages.MailOffers(), offersAtStart + 4);
    // The start-up question is at index 0, so index 1 is the question that came with the clock-in.
    const QString& firstPunch = m_messages.MailQuestions()[static_cast<std::size_t>(offersAtStart)];
    EXPECT_TRUE(firstPunch.startsWith(QStringLiteral("DAVID - David Okafor CLOCKED IN at "))) << qPrintable(firstPunch);
    // One box holds both texts, the punch at the beginning and the mail question at the end.
    EXPECT_TRUE(firstPunch.endsWith(QStringLiteral("You have 1 new Email messages.  Read now ?")));
}

// The same ten commands are checked in three states: the administrator from start-up, nobody after
// F12, and an ordinary employee after F9.
TEST_F(DesktopProgramTest, CommandsFollowTheRightsOfWhoIsLoggedIn) {
    struct Case {
        const char* command;
        bool administrator;
        bool nobody;
        bool defaultProfile;
    };
    // The columns follow the order of the struct. The punch commands stay enabled with nobody
    // logged in, while the tables and the log are for the administrator.
    const Case cases[] = {
        {"fvTimes", true, false, false},        {"fvPER", true, false, false},
        {"cmCreateDemoData", true, false, false}, {"cmClockIn", true, true, true},
        {"cmClockOut", true, true, true},       {"Logout", true, false, true},
        {"Login", true, true, true},            {"cmChangePassword", true, false, true},
        {"cmExitProgram", true, true, true},    {"fvLog", true, false, false},
    };
    // The column is passed as a pointer to member, so one loop checks any of the three
    // expectations and names the person and the command when one fails.
    const auto check = [&](bool Case::*column, const char* who) {
        for (const Case& c : cases) EXPECT_EQ(Enabled(c.command), c.*column) << who << " " << c.command;
    };
    // Has to come before F12, while the administrator of the start is still logged in.
    check(&Case::administrator, "administrator");

    Press(Qt::Key_F12);
    EXPECT_FALSE(m_program->Station()->User().IsLoggedIn());
    check(&Case::nobody, "nobody");

    DialogScript logIn;
    logIn.On<IdentifyForm>("Log In", [](IdentifyForm& form) { Identify(form, QStringLiteral("MARY")); });
    Press(Qt::Key_F9);
    ASSERT_TRUE(logIn.Done());
    EXPECT_EQ(m_program->Station()->User().Link(), QStringLiteral("000000000003"));
    // Differs from the logged-out state in Logout and cmChangePassword, which need somebody logged
    // in.
    check(&Case::defaultProfile, "a DEFAULT profile");
}

// The Database Location command reaches its dialog, which the sample database refuses.
TEST_F(DesktopProgramTest, DatabaseLocationOnTheSampleDatabaseSaysItCannotBeChanged) {
    m_program->RunCommand(QStringLiteral("feNetwork"));
    // Lets MessageCloser's timer run, so the refusal has been collected before it is read.
    QTest::qWait(50);
    ASSERT_FALSE(m_messages.Texts().empty());
    const QString& said = m_messages.Texts().back();
    EXPECT_TRUE(said.startsWith(QStringLiteral("You are using the demo database in "))) << qPrintable(said);
    EXPECT_TRUE(said.endsWith(QStringLiteral(" Unable to change demo database location."))) << qPrintable(said);
    // The refusal must leave the program running.
    EXPECT_FALSE(m_program->IsEnding());
}

// Load Saved Report opens a report file in the preview; a file that is not one is refused.
TEST_F(DesktopProgramTest, LoadSavedReportShowsTheFileInThePreview) {
    // Builds a report of two pages: PageEnd closes the first, Finish the second, and the bytes are
    // taken after that.
    PageWriter w;
    w.Start(QStringLiteral("Saved hours"), 8, 10);
    w.Text(0.3, 0.2, 3, kAlignLeft, QStringLiteral("Page 1"));
    w.PageEnd();
    w.Text(0.3, 0.2, 3, kAlignLeft, QStringLiteral("Page 2"));
    w.Finish();
    const QString good = m_dir.File(QStringLiteral("hours.rpt"));
    const QString bad = m_dir.File(QStringLiteral("notes.rpt"));
    // Both files get the same extension, so nothing but the content can tell the report from the
    // plain text.
    for (const auto& [path, bytes] : {std::pair{good, w.Bytes()}, std::pair{bad, QByteArray("notes")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The bad file comes first: the program must still load a good one after the refusal, and the
    // preview checked below shows the good one.
    for (const QString& path : {bad, good}) {
        DialogScript script;
        script.On<QFileDialog>("Open Report File", [path](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Report File"));
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            // Queued, so the dialog closes from its own event loop once the handler has returned.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
        });
        m_program->RunCommand(QStringLiteral("cmLoadReport"));
        ASSERT_TRUE(script.Done());
    }
    QTest::qWait(50);
    // Searched for anywhere in the list, as other messages may have come before or after it.
    EXPECT_NE(std::find(m_messages.Texts().begin(), m_messages.Texts().end(), QStringLiteral("Not a report file: notes.rpt")),
              m_messages.Texts().end());
    auto* preview = test::ShownWindow<PreviewWindow>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Saved hours"));
    // The page count shows that the whole file was read, not just its title.
    EXPECT_EQ(preview->Model().PageCount(), 2);
    preview->close();
}

TEST_F(DesktopProgramTest, TickShowsTheTimeButDoesNoWorkWhileADialogIsOpen) {
    ClockPanel& panel = *m_program->Window()->Panel();
    // Both start with the value the test must not find, so a handler that did not run would fail
    // the checks below.
    bool workedDuringDialog = true;
    int readyDuringDialog = 1;
    QString timeBefore;
    QString timeDuring;
    DialogScript script;
    script.On<IdentifyForm>("Clock In", [&](IdentifyForm& form) {
        timeBefore = panel.TimeText();
        // 61 seconds take the clock from 10:00:00 to 10:01:01, so the label changes even where it
        // shows no seconds.
        Clock().AdvanceMs(61'000);
        // The fixture starts no timer, so the tick is called by hand inside the open dialog.
        m_program->Tick();
        workedDuringDialog = m_program->TheTick()->HasRunFirstTick();
        readyDuringDialog = m_program->Ready().Value();
        timeDuring = panel.TimeText();
        // Escape leaves the punch undone; without it the dialog would hold the key press that
        // opened it.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    Press(Qt::Key_F5);
    ASSERT_TRUE(script.Done());
    EXPECT_FALSE(workedDuringDialog);
    EXPECT_LE(readyDuringDialog, 0);
    EXPECT_NE(timeDuring, timeBefore) << "the labels follow the clock on every tick";

    m_program->Tick();
    EXPECT_TRUE(m_program->TheTick()->HasRunFirstTick()) << "the work resumes on the first tick after the dialog";
    // The ready value was 0 or less inside the dialog and is back at 1 once it has closed.
    EXPECT_EQ(m_program->Ready().Value(), 1);
}

// The name cell of an employee's line in the list, empty when he is not listed.
QString NameCellOf(QWidget& window, const QString& employee, int role) {
    // Without the list widget a text of its own is returned, so a failed comparison shows that the
    // list was missing and not the employee.
    auto* list = window.findChild<ClockedInListWidget*>(QStringLiteral("ClockedInList"));
    if (list == nullptr) return QStringLiteral("no list");
    const ClockedInItemModel& model = list->ItemModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            // The cell must carry the employee's link and show David's name, so this finds a cell
            // only for him. It looks for the name anywhere in the text, because the mark of a
            // queued punch stands in front of it.
            if (cell.data(ClockedInItemModel::EmployeeLinkRole).toString() == employee &&
                cell.data(Qt::DisplayRole).toString().contains(QStringLiteral("DAVID - David"))) {
                // The cell is found by its display text, but the caller gets the role he asked
                // for, such as the tooltip.
                return cell.data(role).toString();
            }
        }
    }
    return QString();
}

TEST_F(DesktopProgramTest, PunchesWhileTheDatabaseIsAwayAreCountedMarkedAndSentWhenItIsBack) {
    // cleanPath removes a trailing slash; with one left in place, adding ".away" would name an
    // entry inside the folder instead of a folder beside it.
    const QString folder = QDir::cleanPath(m_program->TheSession()->DataFolder());
    auto* status = m_program->Window()->findChild<QLabel*>(QStringLiteral("StatusConnection"));
    ASSERT_NE(status, nullptr);
    // Renaming takes the database away while the program has it open. Without this step the punch
    // would go straight into the table.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));

    DialogScript clockIn;
    clockIn.On<IdentifyForm>("Clock In", [](IdentifyForm& form) { Identify(form, QStringLiteral("DAVID")); })
        .On<PunchDialogWindow>("clock-in dialog", [](PunchDialogWindow& dialog) { PressEnter(dialog); });
    Press(Qt::Key_F5);
    ASSERT_TRUE(clockIn.Done());
    // Gives the message closer time to collect the text about the punch saved offline.
    QTest::qWait(100);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Offline: 1 punches waiting"))) << qPrintable(status->text());
    EXPECT_TRUE(NameCellOf(*m_program->Window(), kDavid, Qt::DisplayRole).startsWith(QLatin1String(kQueuedMark)));
    // The mark is explained by a tooltip on the same cell.
    EXPECT_EQ(NameCellOf(*m_program->Window(), kDavid, Qt::ToolTipRole), QString::fromLatin1(kQueuedTip));
    EXPECT_NE(std::find(m_messages.Texts().begin(), m_messages.Texts().end(), QString::fromLatin1(kSavedOfflineText)),
              m_messages.Texts().end());
    // The punch is to be saved quietly, with no message about reconnecting.
    EXPECT_TRUE(std::none_of(m_messages.Texts().begin(), m_messages.Texts().end(), [](const QString& t) {
        return t.contains(QStringLiteral("Reconnecting"));
    }));

    // The folder must be back under its old name before the tick looks for the database.
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    // The tick asks a database that was away again after a few seconds.
    Clock().AdvanceMs(6'000);
    m_program->Tick();
    EXPECT_FALSE(status->text().contains(QStringLiteral("Offline:"))) << qPrintable(status->text());
    // Exactly one row: the waiting punch has arrived and was not entered twice.
    ASSERT_EQ(InRows(kDavid).size(), 1U);
    // The punch keeps the time it was made, 10:00:00, although the clock stands at 10:00:06 when
    // it is sent.
    EXPECT_EQ(Text(InRows(kDavid)[0].Date(In::InDate)), At(QTime(10, 0)));
    EXPECT_FALSE(NameCellOf(*m_program->Window(), kDavid, Qt::DisplayRole).startsWith(QLatin1String(kQueuedMark)));
    // An empty text would also pass the check for the missing mark, so this makes sure the
    // employee is still listed.
    EXPECT_FALSE(NameCellOf(*m_program->Window(), kDavid, Qt::DisplayRole).isEmpty());
}

}  // namespace
}  // namespace horvik::ui
