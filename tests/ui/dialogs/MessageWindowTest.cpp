/*
 * Checks message windows and the question box in two ways. Tests that go through QtInteraction
 * prepare a DialogScript for the calls that wait, and expect the ReadyCounter to read 0 during the
 * wait and 1 after it. The others build a MessageWindow themselves and, where the countdown
 * matters, call Tick() by hand, one call for one second, so that long lifetimes are tested without
 * waiting.
 */
#include "core/Version.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/dialogs/QtInteraction.h"

#include <gtest/gtest.h>

#include <QStyle>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "support/QtPrinters.h"
#include "support/DialogScript.h"

namespace horvik::test {
namespace {

using ui::MessageWindow;
using ui::QtInteraction;

// The counter as start-up leaves it: 1, nothing waiting.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { m_ready.Raise(); }

    // The interaction is built from the counter, so the counter has to be declared first.
    ReadyCounter m_ready;
    QtInteraction m_interaction{m_ready};
};

TEST_F(MessageTest, ATimedMessageClosesItselfAndOnlyAWaitingOneHoldsTheCounter) {
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        int readyWhileShown = 99;
        QString textShown;
        DialogScript script;
        if (wait) {
            // The step only looks: the window must go away by itself for the call to return.
            script.On<MessageWindow>("the waiting message", [&](MessageWindow& window) {
                readyWhileShown = m_ready.Value();
                textShown = window.Text();
            });
        }
        // Returns after the window has gone when wait is set, and at once otherwise. The number of
        // seconds replaces %d in the text, which gives "Gone in 1 second".
        m_interaction.ShowTimedMessage({QStringLiteral("Gone in %d second"), MessageKind::Information, 1, wait});
        // A QPointer turns null when its window is deleted, so it can be asked about the window
        // after that.
        QPointer<MessageWindow> window = ShownWindow<MessageWindow>();
        if (wait) {
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(readyWhileShown, 0);
            EXPECT_EQ(window, nullptr);
        } else {
            ASSERT_NE(window, nullptr);
            // Text and counter are read now, because the window deletes itself during the wait
            // below.
            textShown = window->Text();
            readyWhileShown = m_ready.Value();
            // A message that does not wait frees itself when its lifetime is over.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
            EXPECT_EQ(readyWhileShown, 1);
        }
        EXPECT_EQ(textShown, QStringLiteral("Gone in 1 second"));
        EXPECT_EQ(m_ready.Value(), 1);
    }
}

TEST_F(MessageTest, TheCaptionCountsDownTheLastTwentySeconds) {
    const QString product = QString::fromLatin1(kProductName);
    struct Case {
        MessageKind kind;
        int seconds;
        int ticks;
        QString caption;
        bool open;
        bool icon;
    };
    // The caption counts once 20 seconds or fewer are left: 21 seconds show nothing at first and
    // "20" after one tick, and 120 seconds need 100 ticks. At 0 the window closes. A lifetime of 0
    // means no countdown at all, so 500 ticks leave the plain message open under the product's
    // name.
    const Case cases[] = {
        {MessageKind::Error, 21, 0, QStringLiteral("Error"), true, true},
        {MessageKind::Error, 21, 1, QStringLiteral("Error (closing in 20)"), true, true},
        {MessageKind::Error, 21, 2, QStringLiteral("Error (closing in 19)"), true, true},
        {MessageKind::Error, 21, 21, QStringLiteral("Error (closing in 0)"), false, true},
        {MessageKind::Warning, 120, 99, QStringLiteral("Warning"), true, true},
        {MessageKind::Warning, 120, 100, QStringLiteral("Warning (closing in 20)"), true, true},
        {MessageKind::Information, 30, 10, QStringLiteral("Information (closing in 20)"), true, true},
        {MessageKind::Plain, 0, 500, product, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " after " + std::to_string(c.ticks));
        MessageWindow window({QStringLiteral("Text"), c.kind, c.seconds, false});
        window.show();
        // No events are processed between these calls, so the window's own timer cannot add a tick
        // to the count.
        for (int i = 0; i < c.ticks; ++i) window.Tick();
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(window.isVisible(), c.open);
        // isVisible would be false for the icon of a closed window, as in the row with 21 ticks;
        // isHidden still tells whether the icon itself was left out.
        EXPECT_EQ(!Child<QLabel>(window, "icon").isHidden(), c.icon);
    }
}

// A one-word message still leaves its title bar room for the countdown beside the title bar's buttons.
TEST_F(MessageTest, AShortMessageIsWideEnoughForItsCountdownCaption) {
    struct Case {
        MessageKind kind;
        const char* caption;
    };
    const Case cases[] = {{MessageKind::Information, "Information (closing in 20)"},
                          {MessageKind::Warning, "Warning (closing in 20)"},
                          {MessageKind::Error, "Error (closing in 20)"}};
    for (const Case& c : cases) {
        // With 120 seconds the countdown is not in the caption yet, so the width must allow for it
        // from the start.
        MessageWindow window({QStringLiteral("OK"), c.kind, 120, false});
        window.show();
        // The style gives the height of the title bar, and three times that is taken as the room
        // its buttons need.
        const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        EXPECT_GE(window.width(), window.fontMetrics().horizontalAdvance(QLatin1String(c.caption)) + 3 * titleBar)
            << c.caption;
    }
}

// A status line is read at a glance: one that fits the window's width limit is not broken in two.
TEST_F(MessageTest, ALineThatFitsIsNotWrapped) {
    const QString line = QStringLiteral("DAVID - David Okafor CLOCKED IN at 04:54:00");
    MessageWindow window({line, MessageKind::Information, 5, false});
    window.show();
    auto* text = window.findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    // A label at least as wide as the whole line has no need to break it.
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(line));
}

TEST_F(MessageTest, AClickOnTheBodyStopsTheCountdownAndTheNextResumesIt) {
    MessageWindow window({QStringLiteral("Stop me"), MessageKind::Error, 21, false});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&Child<QLabel>(window, "text"), Qt::LeftButton);
    // These ticks must not count: the window has 21 seconds left, and after the countdown resumes
    // a single tick brings it to 20.
    for (int i = 0; i < 5; ++i) window.Tick();
    EXPECT_TRUE(window.Countdown().IsStopped());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Error"));

    // The point near the corner lies on the window itself, where the first click went to the text
    // label; both have to work as the switch.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(2, 2));
    window.Tick();
    EXPECT_FALSE(window.Countdown().IsStopped());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Error (closing in 20)"));
}

TEST_F(MessageTest, CtrlCPutsTheWindowOnTheClipboard) {
    // The %d is replaced by the 30 seconds of the lifetime, which gives the "Disk 30 full"
    // expected below.
    MessageWindow window({QStringLiteral("Disk %d full"), MessageKind::Warning, 30, false});
    window.show();
    // Cleared first, so that text left from before cannot pass for the window's own.
    QGuiApplication::clipboard()->clear();
    // The OK button has the focus; the window answers the keys it leaves.
    QTest::keyClick(&Child<QPushButton>(window, "ok"), Qt::Key_C, Qt::ControlModifier);
    // The layout is the one a Windows message box copies: caption, text and buttons between rows
    // of 27 dashes, with CRLF line ends.
    const QString dashes(27, QLatin1Char('-'));
    const QString crlf = QStringLiteral("\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dashes + crlf + QStringLiteral("Warning") + crlf + dashes + crlf +
                                                         QStringLiteral("Disk 30 full") + crlf + dashes + crlf +
                                                         QStringLiteral("OK") + crlf + dashes + crlf);
}

TEST_F(MessageTest, TheOkButtonClosesAWaitingMessage) {
    int readyWhileShown = 99;
    DialogScript script;
    script.On<MessageWindow>("the error", [&](MessageWindow& window) {
        readyWhileShown = m_ready.Value();
        // ShowError adds the code to the message text itself, so there is one string to compare.
        EXPECT_EQ(window.Text(), QStringLiteral("No paper Error Code: 17"));
        QTest::mouseClick(&Child<QPushButton>(window, "ok"), Qt::LeftButton);
    });
    m_interaction.ShowError(QStringLiteral("No paper"), 17);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(readyWhileShown, 0);
    EXPECT_EQ(m_ready.Value(), 1);
}

TEST_F(MessageTest, TheQuestionAnswersWithItsDefaultOnEnterAndWithTheButtonPressed) {
    struct Case {
        const char* label;
        bool defaultYes;
        const char* press;  // a button's name, or a key
        bool answer;
    };
    // The two button rows have the opposite answer as their default, so the result must come from
    // the click. Escape is tried with Yes as the default for the same reason.
    const Case cases[] = {
        {"Enter takes Yes when it is the default", true, "Enter", true},
        {"Enter takes No when it is the default", false, "Enter", false},
        {"Escape is No", true, "Escape", false},
        {"the No button", true, "no", false},
        {"the Yes button", false, "yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int readyWhileShown = 99;
        DialogScript script;
        script.On<QMessageBox>("the question", [&](QMessageBox& box) {
            readyWhileShown = m_ready.Value();
            EXPECT_EQ(box.objectName(), QStringLiteral("QuestionBox"));
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
            EXPECT_EQ(box.text(), QStringLiteral("Delete it?\nReally?"));
            const QString press = QString::fromLatin1(c.press);
            if (press == QStringLiteral("Enter")) {
                QTest::keyClick(&box, Qt::Key_Return);
            } else if (press == QStringLiteral("Escape")) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                QTest::mouseClick(&Child<QPushButton>(box, c.press), Qt::LeftButton);
            }
        });
        // The carriage return in the question must arrive in the box as a line feed, which the
        // step compares.
        EXPECT_EQ(m_interaction.Question(QStringLiteral("Delete it?\rReally?"), c.defaultYes), c.answer);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(readyWhileShown, 0);
        EXPECT_EQ(m_ready.Value(), 1);
    }
}

}  // namespace
}  // namespace horvik::test
