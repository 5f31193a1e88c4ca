#pragma once

#include "support/TempDir.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace horvik::ui {

// A desktop program of its own: every folder, the settings and the instance lock inside dir, a clock
// that stands still and no timer, so a test runs the ticks itself.
inline DesktopOptions PrivateDesktop(const horvik::test::TempDir& dir, QStringList arguments, const QDateTime& now) {
    DesktopOptions options;
    options.arguments = std::move(arguments);
    options.programFolder = dir.File(QStringLiteral("program"));
    options.env = HostEnvironment::FromSystem();
    options.env.variables.insert(QStringLiteral("HORVIK_HOME"), dir.File(QStringLiteral("home")));
    options.env.variables.insert(QStringLiteral("HORVIK_SETTINGS"), dir.File(QStringLiteral("settings")));
    options.env.variables.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("CLOCK1"));
    options.lockFolder = dir.File(QStringLiteral("lock"));
    QDir().mkpath(options.lockFolder);
    options.fixedLocalNow = now;
    options.startTimer = false;
    return options;
}

// The demo database started and its main window on screen and active.
inline void StartDemoWindow(std::unique_ptr<DesktopProgram>& program, const horvik::test::TempDir& dir,
                            const QDateTime& now) {
    program = std::make_unique<DesktopProgram>(PrivateDesktop(dir, {QStringLiteral("demo")}, now));
    ASSERT_TRUE(program->Start());
    MainWindow& window = *program->Window();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Closes every message window that comes up and keeps its text, so a warning of start-up or a
// refusal of a punch shows in the test instead of holding it. The offer to read new mail after a punch
// (the demo employees have mail) is declined the same way, unless the test reads mail.
class MessageCloser {
public:
    MessageCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<MessageWindow*>(widget);
                if (message == nullptr || !message->isVisible()) continue;
                m_texts.push_back(message->Text());
                // A modal one is a message its caller waits for.
                if (message->isModal()) m_waited.push_back(message->Text());
                message->close();
            }
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && box->text().contains(QStringLiteral("new Email messages"))) {
                ++m_mailOffers;
                m_mailQuestions.push_back(box->text());
                if (QAbstractButton* answer = box->button(m_readMail ? QMessageBox::Yes : QMessageBox::No)) {
                    answer->click();
                }
            }
        });
        m_timer.start(10);
    }
    [[nodiscard]] const std::vector<QString>& Texts() const { return m_texts; }
    [[nodiscard]] const std::vector<QString>& Waited() const { return m_waited; }
    [[nodiscard]] int MailOffers() const { return m_mailOffers; }
    [[nodiscard]] const std::vector<QString>& MailQuestions() const { return m_mailQuestions; }
    // From here on the offers to read new mail are answered Yes.
    void ReadMail() { m_readMail = true; }

private:
    QTimer m_timer;
    std::vector<QString> m_texts;
    std::vector<QString> m_waited;
    int m_mailOffers = 0;
    std::vector<QString> m_mailQuestions;
    bool m_readMail = false;
};

}  // namespace horvik::ui
