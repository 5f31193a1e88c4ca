/*
 * Checks how messages, questions and dialogs pass through one interface and what they do to a
 * shared ready counter. The public calls settle text, kind, lifetime and waiting, lower the
 * counter if the call waits, and hand over to an implementation that here either records the
 * request or throws. Afterwards the counter must be back at its earlier value, also after an
 * exception; a fatal error is the exception and leaves it lowered. The other tests cover the text
 * helpers and the countdown that closes a message.
 */
#include "core/HorvikError.h"
#include "core/Interaction.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

#include "support/ScriptedInteraction.h"

namespace horvik {
namespace {

// Start-up is complete: the counter stands at 1 while nothing waits.
class InteractionTest : public ::testing::Test {
protected:
    InteractionTest() { m_ready.Raise(); }

    // Has to stay declared before m_ui, which is constructed from it: members are built in the
    // order of their declaration and destroyed in reverse.
    ReadyCounter m_ready;
    test::ScriptedInteraction m_ui{m_ready};
};

// Pairs one call on the interface with the request that has to arrive at the implementation.
struct MessageCase {
    const char* name;
    std::function<void(Interaction&)> show;
    MessageRequest expected;
};

TEST_F(InteractionTest, StandardMessagesHaveTheirKindLifetimeAndWaiting) {
    // Code 0 means that there is no code, so the text stays as it is, while 17 adds the suffix.
    // The calls with a time of their own and the passing errors do not wait, and the plain error
    // and information calls do. ShowTimedMessage hands its request on unchanged.
    const MessageCase cases[] = {
        {"error",
         [](Interaction& ui) { ui.ShowError(QStringLiteral("Disk full")); },
         {QStringLiteral("Disk full"), MessageKind::Error, 120, true}},
        {"error with code 0",
         [](Interaction& ui) { ui.ShowError(QStringLiteral("Disk full"), 0); },
         {QStringLiteral("Disk full"), MessageKind::Error, 120, true}},
        {"error with a code",
         [](Interaction& ui) { ui.ShowError(QStringLiteral("Disk full"), 17); },
         {QStringLiteral("Disk full Error Code: 17"), MessageKind::Error, 120, true}},
        {"passing error",
         [](Interaction& ui) { ui.ShowPassingError(QStringLiteral("Busy"), 0); },
         {QStringLiteral("Busy"), MessageKind::Error, 10, false}},
        {"passing error with a code",
         [](Interaction& ui) { ui.ShowPassingError(QStringLiteral("Busy"), 5); },
         {QStringLiteral("Busy Error Code: 5"), MessageKind::Error, 10, false}},
        {"passing error for seconds",
         [](Interaction& ui) { ui.ShowPassingErrorFor(QStringLiteral("Busy"), 3); },
         {QStringLiteral("Busy"), MessageKind::Error, 3, false}},
        {"information",
         [](Interaction& ui) { ui.ShowInformation(QStringLiteral("Saved")); },
         {QStringLiteral("Saved"), MessageKind::Information, 60, true}},
        {"information for seconds",
         [](Interaction& ui) { ui.ShowInformationFor(QStringLiteral("Saved"), 5); },
         {QStringLiteral("Saved"), MessageKind::Information, 5, false}},
        {"timed message as asked",
         [](Interaction& ui) {
             ui.ShowTimedMessage({QStringLiteral("Note"), MessageKind::Warning, 30, true});
         },
         {QStringLiteral("Note"), MessageKind::Warning, 30, true}},
        {"plain message that does not wait",
         [](Interaction& ui) {
             ui.ShowTimedMessage({QStringLiteral("Hello"), MessageKind::Plain, 0, false});
         },
         {QStringLiteral("Hello"), MessageKind::Plain, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the request of the row before, so that the size check sees this row's message
        // alone.
        m_ui.Clear();
        c.show(m_ui);
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        const MessageRequest& shown = m_ui.Messages().front();
        EXPECT_EQ(shown.text, c.expected.text);
        EXPECT_EQ(shown.kind, c.expected.kind);
        EXPECT_EQ(shown.seconds, c.expected.seconds);
        EXPECT_EQ(shown.wait, c.expected.wait);
        // A waiting message holds the counter while it is shown; one that does not wait leaves it alone.
        EXPECT_EQ(m_ui.ReadyDuringLast(), c.expected.wait ? 0 : 1);
        EXPECT_EQ(m_ready.Value(), 1);
    }
}

TEST_F(InteractionTest, QuestionAnswersAndHoldsTheCounter) {
    // Answers are used up in the order they are queued. Both are the opposite of the default given
    // with their question, so a result taken from the default would fail here.
    m_ui.QueueAnswer(false);
    m_ui.QueueAnswer(true);
    EXPECT_FALSE(m_ui.Question(QStringLiteral("Delete this record?"), true));
    EXPECT_EQ(m_ui.ReadyDuringLast(), 0);
    EXPECT_EQ(m_ready.Value(), 1);
    EXPECT_TRUE(m_ui.Question(QStringLiteral("Clock out?"), false));
    // With no answer queued the person takes the default.
    EXPECT_TRUE(m_ui.Question(QStringLiteral("Save?"), true));
    EXPECT_FALSE(m_ui.Question(QStringLiteral("Quit?"), false));

    ASSERT_EQ(m_ui.Questions().size(), 4u);
    EXPECT_EQ(m_ui.Questions()[0].text, QStringLiteral("Delete this record?"));
    EXPECT_TRUE(m_ui.Questions()[0].defaultYes);
    EXPECT_FALSE(m_ui.Questions()[1].defaultYes);
    EXPECT_EQ(m_ready.Value(), 1);
    EXPECT_EQ(QuestionCaption(), QStringLiteral("Confirm"));
}

TEST_F(InteractionTest, CountersNestUnderAnOpenOperation) {
    {
        // The guard lowers the counter from 1 to 0 and the message inside lowers it again to -1,
        // which a simple flag could not express. Each level gives back its own step: the value is
        // 0 after the message and 1 once the guard leaves its scope.
        ReadyGuard dialog(m_ready);
        m_ui.ShowError(QStringLiteral("Inside"));
        EXPECT_EQ(m_ui.ReadyDuringLast(), -1);
        EXPECT_EQ(m_ready.Value(), 0);
    }
    EXPECT_EQ(m_ready.Value(), 1);
}

// An implementation whose window fails, as a broken display or a refused dialog would.
class FailingInteraction final : public Interaction {
public:
    using Interaction::Interaction;
    // Starts at a number that no case expects, so the first check cannot pass unless an override
    // has run.
    int readyDuringLast = 99;

protected:
    void DoShowMessage(const MessageRequest&) override {
        // Read before the throw, because for a waiting message the counter has been raised again
        // by the time the test catches the exception.
        readyDuringLast = Ready().Value();
        throw HorvikError(QStringLiteral("Cannot show the message"));
    }
    bool DoQuestion(const QString&, bool) override {
        readyDuringLast = Ready().Value();
        throw HorvikError(QStringLiteral("Cannot ask"));
    }
};

// The exception skips whatever follows the window call, so the counter has to be raised while the
// stack unwinds. If it stayed at 0, IsReady would remain false after a message that nobody can see
// or close.
TEST(InteractionFailureTest, CounterIsRaisedAgainWhenTheWindowFails) {
    ReadyCounter ready;
    ready.Raise();
    FailingInteraction ui(ready);
    const struct {
        const char* name;
        std::function<void()> show;
        int readyDuring;
    } cases[] = {
        {"error", [&] { ui.ShowError(QStringLiteral("x"), 3); }, 0},
        {"information", [&] { ui.ShowInformation(QStringLiteral("x")); }, 0},
        {"question", [&] { (void)ui.Question(QStringLiteral("x"), true); }, 0},
        {"passing error", [&] { ui.ShowPassingError(QStringLiteral("x"), 0); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.show(), HorvikError);
        EXPECT_EQ(ui.readyDuringLast, c.readyDuring);
        EXPECT_EQ(ready.Value(), 1);
        EXPECT_TRUE(ready.IsReady());
    }
}

// The counter goes from 1 to 0 for the message and is not raised afterwards, so IsReady stays
// false once a fatal error has been shown.
TEST(InteractionFailureTest, FatalErrorLeavesTheCounterLowered) {
    ReadyCounter ready;
    ready.Raise();
    test::ScriptedInteraction ui(ready);
    ui.ShowFatalError(QStringLiteral("Shuting down due to serious error: Disk full"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, QStringLiteral("Shuting down due to serious error: Disk full"));
    EXPECT_EQ(ui.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.Messages()[0].seconds, 120);
    EXPECT_TRUE(ui.Messages()[0].wait);
    EXPECT_EQ(ui.ReadyDuringLast(), 0);
    EXPECT_EQ(ready.Value(), 0);
    EXPECT_FALSE(ready.IsReady());

    FailingInteraction failing(ready);
    // This call starts from 0, lowers the counter to -1 and leaves it there, so a window that
    // throws does not undo the lowering either.
    EXPECT_THROW(failing.ShowFatalError(QStringLiteral("again")), HorvikError);
    EXPECT_EQ(ready.Value(), -1);
}

// Zero alone stands for no code, and a negative code keeps its sign. The free function and the
// exception have to build the same text, so that an error reads alike whichever of them produced
// it.
TEST(MessageTextTest, ErrorCodeSuffix) {
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {0, "Cannot open the file"},
        {17, "Cannot open the file Error Code: 17"},
        {-5, "Cannot open the file Error Code: -5"},
        {6137, "Cannot open the file Error Code: 6137"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WithErrorCode(QStringLiteral("Cannot open the file"), c.code), QString::fromLatin1(c.expected));
        EXPECT_EQ(HorvikError(QStringLiteral("Cannot open the file"), c.code).TextWithCode(),
                  QString::fromLatin1(c.expected));
    }
}

TEST(MessageTextTest, CaptionsOfTheKinds) {
    EXPECT_EQ(MessageCaption(MessageKind::Warning), QStringLiteral("Warning"));
    EXPECT_EQ(MessageCaption(MessageKind::Error), QStringLiteral("Error"));
    EXPECT_EQ(MessageCaption(MessageKind::Information), QStringLiteral("Information"));
    EXPECT_EQ(MessageCaption(MessageKind::Plain), QStringLiteral("Horvik"));
}

// %d stands for the seconds and %% for one percent sign; a percent sign followed by something else
// is kept. In printf the text "50% done" contains a valid conversion, the space flag followed by
// d, so it would swallow characters there. A percent sign at the very end also stays.
TEST(MessageTextTest, LifetimeIsTheOnlyFormatArgument) {
    const struct {
        const char* text;
        int seconds;
        const char* expected;
    } cases[] = {
        {"Closing in %d seconds", 60, "Closing in 60 seconds"},
        {"%d", 0, "0"},
        {"No placeholder here", 60, "No placeholder here"},
        {"50% done", 10, "50% done"},
        {"", 120, ""},
        {"100%% sure in %d", 5, "100% sure in 5"},
        {"ends with %", 5, "ends with %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatMessageText(QString::fromLatin1(c.text), c.seconds), QString::fromLatin1(c.expected));
    }
}

// Data has to pass through MessageLiteral before it joins a message. Without it A%dB would show as
// A30B and %%d would lose a percent sign. The %d outside the data must still be replaced, here by
// 30.
TEST(MessageTextTest, DataInAMessageShowsAsItWasRead) {
    for (const char* data : {"A%dB", "%%d", "50%", "%", "plain"}) {
        EXPECT_EQ(FormatMessageText(QStringLiteral("Code ") + MessageLiteral(QString::fromLatin1(data)) + QStringLiteral(" for %d"), 30),
                  QStringLiteral("Code ") + QString::fromLatin1(data) + QStringLiteral(" for 30"))
            << data;
    }
}

TEST(MessageTextTest, ClipboardTextSitsBetweenLinesOfDashes) {
    const QString dashes(27, QLatin1Char('-'));
    const QString text =
        MessageClipboardText(QStringLiteral("Error"), QStringLiteral("Disk full"), QStringLiteral("OK"));
    EXPECT_EQ(text, dashes + QStringLiteral("\r\nError\r\n") + dashes + QStringLiteral("\r\nDisk full\r\n") + dashes +
                        QStringLiteral("\r\nOK\r\n") + dashes + QStringLiteral("\r\n"));
    // The text ends with a line break, so a plain split would add an empty eighth part. The seven
    // lines left have dashes at 0, 2, 4 and 6, around the caption, the text and the button.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    for (qsizetype i = 0; i < lines.size(); i += 2) EXPECT_EQ(lines[i], QStringLiteral("---------------------------"));
}

struct CountdownCase {
    const char* name;
    int lifetime;
    int ticks;
    const char* caption;
    bool closes;
};

// The seconds left are the lifetime minus the ticks, and the suffix appears once they are 20 or
// fewer. With 120 s, 99 ticks leave 21 and the caption is plain, while 100 ticks leave 20. A
// lifetime of 10 s shows the suffix from the start, and a lifetime of 0 has neither suffix nor
// end.
TEST(MessageCountdownTest, CaptionCountsDownTheLastTwentySeconds) {
    const CountdownCase cases[] = {
        {"120 s, at the start", 120, 0, "Error", false},
        {"120 s, just before the countdown", 120, 99, "Error", false},
        {"120 s, after 100 s", 120, 100, "Error (closing in 20)", false},
        {"120 s, one second left", 120, 119, "Error (closing in 1)", false},
        {"120 s, closes after 120 s", 120, 120, "Error (closing in 0)", true},
        {"30 s, plain for the first 10 s", 30, 9, "Error", false},
        {"30 s, after 10 s", 30, 10, "Error (closing in 20)", false},
        {"30 s, after 15 s", 30, 15, "Error (closing in 15)", false},
        {"30 s, closes", 30, 30, "Error (closing in 0)", true},
        {"10 s counts down from the start", 10, 0, "Error (closing in 10)", false},
        {"10 s, closes", 10, 10, "Error (closing in 0)", true},
        {"no lifetime never closes", 0, 10'000, "Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCountdown countdown(QStringLiteral("Error"), c.lifetime);
        for (int i = 0; i < c.ticks; ++i) {
            // Asked before each tick, so closing even one second early fails; the state after the
            // last tick is compared below.
            EXPECT_FALSE(countdown.ShouldClose()) << "closed early at " << i;
            countdown.Tick();
        }
        EXPECT_EQ(countdown.Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(countdown.ShouldClose(), c.closes);
    }
}

TEST(MessageCountdownTest, AClickStopsTheCountdownUntilTheNext) {
    MessageCountdown countdown(QStringLiteral("Information"), 30);
    for (int i = 0; i < 15; ++i) countdown.Tick();
    countdown.ToggleStopped();
    EXPECT_TRUE(countdown.IsStopped());
    // Ticks that arrive while the countdown is stopped are dropped and not saved up, so 15 seconds
    // are still left after a thousand of them. Once it runs again, 14 ticks bring the elapsed time
    // to 29 and one more to 30, where it closes.
    for (int i = 0; i < 1000; ++i) countdown.Tick();
    EXPECT_EQ(countdown.Elapsed(), 15);
    EXPECT_EQ(countdown.Caption(), QStringLiteral("Information (closing in 15)"));
    EXPECT_FALSE(countdown.ShouldClose());

    countdown.ToggleStopped();
    EXPECT_FALSE(countdown.IsStopped());
    for (int i = 0; i < 14; ++i) countdown.Tick();
    EXPECT_EQ(countdown.Caption(), QStringLiteral("Information (closing in 1)"));
    EXPECT_FALSE(countdown.ShouldClose());
    countdown.Tick();
    EXPECT_TRUE(countdown.ShouldClose());
}

// The elapsed time stops at the lifetime, so ticks that come late cannot push the seconds left
// below zero.
TEST(MessageCountdownTest, AClosedWindowStopsCounting) {
    MessageCountdown countdown(QStringLiteral("Error"), 10);
    for (int i = 0; i < 50; ++i) countdown.Tick();
    EXPECT_EQ(countdown.Elapsed(), 10);
    EXPECT_TRUE(countdown.ShouldClose());
}

}  // namespace
}  // namespace horvik

namespace horvik {
namespace {

// The handler is given a plain DialogModel, so the extra field carries a value from inside the
// open dialog back to the test.
struct NamedDialog final : DialogModel {
    QString DialogName() const override { return QStringLiteral("Clock In"); }
    int filled = 0;
};

TEST(InteractionDialogs, ADialogHoldsTheReadyCounterAndIsAnsweredOrCancelled) {
    ReadyCounter ready;
    ready.Raise();
    test::ScriptedInteraction ui(ready);
    // A queued handler serves one run, and what it returns becomes the result of RunDialog.
    ui.QueueDialog([&](DialogModel& d) {
        // The cast holds because this handler is used for a NamedDialog; with another model type
        // it would be undefined behaviour.
        static_cast<NamedDialog&>(d).filled = ready.Value();
        return true;
    });
    NamedDialog dialog;
    EXPECT_TRUE(ui.RunDialog(dialog));
    EXPECT_EQ(dialog.filled, 0) << "the counter is lowered while the dialog is open";
    EXPECT_EQ(ready.Value(), 1);
    EXPECT_FALSE(ui.RunDialog(dialog)) << "nothing queued: cancelled";
    // The cancelled run is recorded as well, so the name appears twice.
    EXPECT_EQ(ui.DialogsShown(), (std::vector<QString>{QStringLiteral("Clock In"), QStringLiteral("Clock In")}));
    ui.QueueDialog([](DialogModel&) -> bool { throw HorvikError(QStringLiteral("broken")); });
    EXPECT_THROW((void)ui.RunDialog(dialog), HorvikError);
    EXPECT_EQ(ready.Value(), 1) << "raised again after an error";
}

}  // namespace
}  // namespace horvik
