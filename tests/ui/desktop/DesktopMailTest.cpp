/*
 * These tests cover mail in the desktop program: the logged-in employee's mail window, the
 * question about new mail, the archive, and the mail a puncher opens after clocking in. Keys are
 * sent to the main window while MessageCloser answers the new-mail question on its timer, with No
 * until a test calls ReadMail. Mail windows are then looked up and read through their widgets or
 * their screen objects. The expected counts and names come from the demo database that the fixture
 * starts.
 */
#include "core/Clock.h"
#include "mail/MailScreen.h"
#include "shell/Session.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/IdentifyForm.h"
#include "ui/mail/MailWindow.h"
#include "ui/punch/PunchDialogWindow.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace horvik::ui {
namespace {

using test::DialogScript;

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

// A failed ASSERT leaves this helper but not the handler that called it; the step would then go on
// without its Enter.
void TypeAndEnter(QWidget& form, const char* name, const QString& text) {
    auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// MessageCloser is constructed before SetUp starts the program, so it is already there for the
// new-mail question of start-up.
class DesktopMailTest : public ::testing::Test {
protected:
    void SetUp() override { StartDemoWindow(m_program, m_dir, kStart); }
    // Brings the main window back to the front first, because a mail or message window may have
    // taken the activation. The key goes to the focused control if that lies inside the main
    // window, otherwise to the main window itself.
    void Press(Qt::Key key) {
        MainWindow* window = m_program->Window();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && window->isAncestorOf(target) ? target : window, key);
    }
    // Null while no mail window has been opened. A closed one may still be found, so tests check
    // isVisible as well.
    MailWindow* Mail() const {
        return m_program->Window()->findChild<MailWindow*>(QStringLiteral("MailWindow"), Qt::FindDirectChildrenOnly);
    }

    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(DesktopMailTest, F11OpensTheLoggedInEmployeesMailAndAClickReadsIt) {
    Press(Qt::Key_F11);
    MailWindow* mail = Mail();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isVisible());
    EXPECT_EQ(mail->windowTitle(), QStringLiteral("EMail for Administrator"));
    auto* list = mail->findChild<QTableView*>(QStringLiteral("mailList"));
    ASSERT_NE(list, nullptr);
    // Checks the model's consistency from here on, also during the changes the click causes; in
    // Fatal mode a violation ends the test process.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->model()->rowCount(), 8);
    // The first request for an advance: High, drawn bold and red.
    const QModelIndex advance = list->model()->index(4, 5);
    EXPECT_EQ(advance.data().toString(), QStringLiteral("Paycheck advance"));
    EXPECT_TRUE(advance.data(Qt::FontRole).value<QFont>().bold());
    // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(advance).center());
    // The first column of the clicked row now shows the mail as read.
    EXPECT_EQ(list->model()->index(4, 0).data().toString(), QStringLiteral("Yes"));
    EXPECT_TRUE(mail->findChild<QPlainTextEdit*>(QStringLiteral("mailText"))->toPlainText().contains(
        QStringLiteral("Dear boss,")));

    // The one screen is reused.
    Press(Qt::Key_F11);
    // A second F11 must bring up the existing window, not add another child.
    EXPECT_EQ(m_program->Window()->findChildren<MailWindow*>().size(), 1);
    EXPECT_TRUE(mail->isVisible());
    // Nobody else sees the administrator's mail once he has logged out.
    Press(Qt::Key_F12);
    // Logging out hides the window without deleting it, so the pointer can still be used here.
    EXPECT_FALSE(mail->isVisible());
}

// The administrator the demo start logs in has unread mail: start-up asks once, as a log-in does.
TEST_F(DesktopMailTest, TheLogInOfStartUpAsksAboutNewMail) {
    // An ASSERT, because front() on the next line needs a question to be there.
    ASSERT_EQ(m_messages.MailOffers(), 1);
    EXPECT_TRUE(m_messages.MailQuestions().front().startsWith(QStringLiteral("You have "))) << qPrintable(m_messages.MailQuestions().front());
    // Declined: no mail screen opened.
    EXPECT_EQ(Mail(), nullptr);
}

// The archive's navigation buttons move its selection and the text box follows.
TEST_F(DesktopMailTest, TheArchiveNavigatesItsRows) {
    // Reading files the copies the archive shows.
    Press(Qt::Key_F11);
    ASSERT_NE(Mail(), nullptr);
    MailScreen& inbox = Mail()->Screen();
    // Clicking a row reads its mail. The size is asked again on each pass, so the loop keeps to
    // the current row count.
    for (int row = 0; row < static_cast<int>(inbox.Rows().size()); ++row) inbox.Click(row);
    Mail()->close();
    m_program->RunCommand(QStringLiteral("fvSent"));
    auto* archive = test::ShownWindow<MailArchiveWindow>();
    ASSERT_NE(archive, nullptr);
    const std::vector<MailRow>& rows = archive->Archive().Rows();
    // With a single row, first and last would be the same and "next" could not reach row 1.
    ASSERT_GE(rows.size(), 2U);
    auto& text = test::Child<QPlainTextEdit>(*archive, "mailText");
    test::Child<QPushButton>(*archive, "last").click();
    // Rows count from 0, so the last of 8 rows would be row 7.
    EXPECT_EQ(archive->Archive().Current(), static_cast<int>(rows.size()) - 1);
    test::Child<QPushButton>(*archive, "first").click();
    EXPECT_EQ(archive->Archive().Current(), 0);
    test::Child<QPushButton>(*archive, "next").click();
    EXPECT_EQ(archive->Archive().Current(), 1);
    // Read while row 1 is current, before "prior" moves back to row 0.
    EXPECT_FALSE(text.toPlainText().isEmpty());
    test::Child<QPushButton>(*archive, "prior").click();
    EXPECT_EQ(archive->Archive().Current(), 0);
    archive->close();
}

// The demo location asks a password at log-in but none at clock-in: the puncher's own password opens
// his mail.
TEST_F(DesktopMailTest, APunchsYesOpensThePunchersMailAfterHisPassword) {
    // Called after SetUp has answered the start-up question with No, so the Yes applies to the
    // offer that follows the punch.
    m_messages.ReadMail();
    // Counted from here, as the administrator's own offer is already included.
    const int offersAtStart = m_messages.MailOffers();
    DialogScript script;
    script.On<IdentifyForm>("Clock In", [](IdentifyForm& form) {
              auto* combo = form.findChild<QComboBox*>(QStringLiteral("employee"));
              ASSERT_NE(combo, nullptr);
              // An editable combo box takes its typing in the inner line edit; one without it gets
              // the keys itself.
              QWidget* target = combo->lineEdit() != nullptr ? static_cast<QWidget*>(combo->lineEdit()) : combo;
              target->setFocus();
              QTest::keyClicks(target, QStringLiteral("DAVID"));
              QTest::keyClick(target, Qt::Key_Return);
          })
        .On<PunchDialogWindow>("clock-in dialog",
                               [](PunchDialogWindow& dialog) {
                                   // The focus may be outside this dialog, and Enter sent there
                                   // would not accept the punch.
                                   QWidget* focus = QApplication::focusWidget();
                                   QTest::keyClick(focus != nullptr && dialog.isAncestorOf(focus) ? focus : &dialog,
                                                   Qt::Key_Return);
                               })
        .On<PasswordForm>("Password Entry",
                          [](PasswordForm& form) { TypeAndEnter(form, "password", QStringLiteral("DAVID")); });
    Press(Qt::Key_F5);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(m_messages.MailOffers(), offersAtStart + 1);
    MailWindow* mail = Mail();
    ASSERT_NE(mail, nullptr);
    // The administrator is the one logged in, yet the window must carry the name of the employee
    // who punched.
    EXPECT_EQ(mail->windowTitle(), QStringLiteral("EMail for David Okafor"));
    EXPECT_EQ(mail->Screen().Rows().size(), 2U);
}

}  // namespace
}  // namespace horvik::ui
