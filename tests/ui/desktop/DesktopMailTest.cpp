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
#include <QTableView>
#include <QTest>

namespace horvik::ui {
namespace {

using test::DialogScript;

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

void TypeAndEnter(QWidget& form, const char* name, const QString& text) {
    auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

class DesktopMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<DesktopProgram>(PrivateDesktop(m_dir, {QStringLiteral("demo")}, kStart));
        ASSERT_TRUE(m_program->Start());
        MainWindow& window = *m_program->Window();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Press(Qt::Key key) {
        MainWindow* window = m_program->Window();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && window->isAncestorOf(target) ? target : window, key);
    }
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
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->model()->rowCount(), 8);
    // The first request for an advance: High, drawn bold and red.
    const QModelIndex advance = list->model()->index(4, 5);
    EXPECT_EQ(advance.data().toString(), QStringLiteral("Paycheck advance"));
    EXPECT_TRUE(advance.data(Qt::FontRole).value<QFont>().bold());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(advance).center());
    EXPECT_EQ(list->model()->index(4, 0).data().toString(), QStringLiteral("Yes"));
    EXPECT_TRUE(mail->findChild<QPlainTextEdit*>(QStringLiteral("mailText"))->toPlainText().contains(
        QStringLiteral("Dear boss,")));

    // The one screen is reused.
    Press(Qt::Key_F11);
    EXPECT_EQ(m_program->Window()->findChildren<MailWindow*>().size(), 1);
    EXPECT_TRUE(mail->isVisible());
    // Nobody else sees the administrator's mail once he has logged out.
    Press(Qt::Key_F12);
    EXPECT_FALSE(mail->isVisible());
}

// The demo location asks a password at log-in but none at clock-in: the puncher's own password opens
// his mail.
TEST_F(DesktopMailTest, APunchsYesOpensThePunchersMailAfterHisPassword) {
    m_messages.ReadMail();
    DialogScript script;
    script.On<IdentifyForm>("Clock In", [](IdentifyForm& form) {
              auto* combo = form.findChild<QComboBox*>(QStringLiteral("employee"));
              ASSERT_NE(combo, nullptr);
              QWidget* target = combo->lineEdit() != nullptr ? static_cast<QWidget*>(combo->lineEdit()) : combo;
              target->setFocus();
              QTest::keyClicks(target, QStringLiteral("DAVID"));
              QTest::keyClick(target, Qt::Key_Return);
          })
        .On<PunchDialogWindow>("clock-in dialog",
                               [](PunchDialogWindow& dialog) {
                                   QWidget* focus = QApplication::focusWidget();
                                   QTest::keyClick(focus != nullptr && dialog.isAncestorOf(focus) ? focus : &dialog,
                                                   Qt::Key_Return);
                               })
        .On<PasswordForm>("Password Entry",
                          [](PasswordForm& form) { TypeAndEnter(form, "password", QStringLiteral("DAVID")); });
    Press(Qt::Key_F5);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(m_messages.MailOffers(), 1);
    MailWindow* mail = Mail();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->windowTitle(), QStringLiteral("EMail for David Okafor"));
    EXPECT_EQ(mail->Screen().Rows().size(), 2U);
}

}  // namespace
}  // namespace horvik::ui
