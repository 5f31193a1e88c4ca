/*
 * Checks which steps closing the program runs, in what order, and what the person is told when it
 * is refused or a step fails. Each row builds a fresh fake and a scripted interaction, passes them
 * to CloseProgram, and compares the return value, the recorded calls and the messages. The fake
 * keeps its calls as one space-separated string, so a missing, extra or reordered step fails a
 * single comparison. The first test covers rights and the clock-out setting, the second covers
 * steps that throw.
 */
#include "core/HorvikError.h"
#include "core/ReadyCounter.h"
#include "shell/ClosingRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/ScriptedInteraction.h"

namespace horvik {
namespace {

// Records what the close did, in order; a step named in failIn throws.
class FakeClosing final : public ClosingActions {
public:
    std::set<QString> rights;
    std::string failIn;
    std::string calls;

    bool HasRight(const QString& right) const override { return rights.contains(right); }
    void IdleClockOut() override { Call("IdleClockOut"); }
    void SaveStayOnTop() override { Call("SaveStayOnTop"); }
    void SaveViewState() override { Call("SaveViewState"); }
    void SaveMainWindowPlacement() override { Call("SavePlacement"); }

private:
    void Call(const char* step) {
        // The name is added before the throw, so a failing step still shows up in calls. Steps are
        // matched by the text passed here: SaveMainWindowPlacement is known as "SavePlacement",
        // and failIn has to use that form.
        calls += (calls.empty() ? "" : " ") + std::string(step);
        if (failIn == step) throw HorvikError(QString::fromLatin1(step) + QStringLiteral(" failed"));
    }
};

TEST(ClosingRulesTest, ExitNeedsTheRightAndClocksOutWhenAsked) {
    struct Case {
        const char* name;
        CloseOrigin origin;
        const char* right;
        bool closeClockout;
        bool ends;
        const char* calls;
    };
    // The toolbar rows fix the order around the check of the right: SaveStayOnTop is recorded even
    // when the exit is refused, while the clock-out and the other two saves come only after the
    // right is found.
    const Case cases[] = {
        {"no right", CloseOrigin::MainWindow, "", true, false, ""},
        {"another right only", CloseOrigin::MainWindow, "CMCLOCKIN", false, false, ""},
        {"right", CloseOrigin::MainWindow, "CMEXITPROGRAM", false, true, "SaveViewState SavePlacement"},
        {"right and clock-out", CloseOrigin::MainWindow, "CMEXITPROGRAM", true, true,
         "IdleClockOut SaveViewState SavePlacement"},
        {"tiny toolbar without right", CloseOrigin::TinyToolbar, "", true, false, "SaveStayOnTop"},
        {"tiny toolbar", CloseOrigin::TinyToolbar, "CMEXITPROGRAM", true, true,
         "SaveStayOnTop IdleClockOut SaveViewState SavePlacement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyCounter ready;
        ready.Raise();
        test::ScriptedInteraction ui(ready);
        FakeClosing closing;
        if (*c.right != '\0') closing.rights.insert(QString::fromLatin1(c.right));
        WorkstationSettings ws;
        ws.closeClockout = c.closeClockout;

        EXPECT_EQ(CloseProgram(c.origin, ws, ui, closing), c.ends);
        EXPECT_EQ(closing.calls, c.calls);
        if (c.ends) {
            EXPECT_TRUE(ui.Messages().empty());
        } else {
            // ASSERT leaves the whole test when the count differs, so Messages()[0] is not read
            // from an empty list.
            ASSERT_EQ(ui.Messages().size(), 1U);
            EXPECT_EQ(ui.Messages()[0].text, QStringLiteral("You need a higher security level to exit the program"));
            EXPECT_EQ(ui.Messages()[0].kind, MessageKind::Error);
            EXPECT_EQ(ui.Messages()[0].seconds, 120);
        }
    }
}

TEST(ClosingRulesTest, FailuresOfTheLastSteps) {
    struct Case {
        const char* failIn;
        bool throws;
        const char* calls;
        const char* message;
    };
    // A failing clock-out escapes as an exception and nothing is saved after it. A failing save is
    // only reported: with SaveViewState failing, SavePlacement still runs and the close still
    // returns true.
    const Case cases[] = {
        {"IdleClockOut", true, "IdleClockOut", nullptr},
        {"SaveViewState", false, "IdleClockOut SaveViewState SavePlacement", "SaveViewState failed"},
        {"SavePlacement", false, "IdleClockOut SaveViewState SavePlacement", "SavePlacement failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failIn);
        ReadyCounter ready;
        ready.Raise();
        test::ScriptedInteraction ui(ready);
        FakeClosing closing;
        closing.rights.insert(QStringLiteral("CMEXITPROGRAM"));
        closing.failIn = c.failIn;
        WorkstationSettings ws;
        ws.closeClockout = true;

        // When CloseProgram throws, the assignment inside EXPECT_THROW never happens, so ends
        // keeps this false and the shared check below holds for that row too.
        bool ends = false;
        if (c.throws) {
            EXPECT_THROW(ends = CloseProgram(CloseOrigin::MainWindow, ws, ui, closing), HorvikError);
        } else {
            ends = CloseProgram(CloseOrigin::MainWindow, ws, ui, closing);
        }
        EXPECT_EQ(ends, !c.throws);
        EXPECT_EQ(closing.calls, c.calls);
        if (c.message != nullptr) {
            ASSERT_EQ(ui.Messages().size(), 1U);
            EXPECT_EQ(ui.Messages()[0].text, QString::fromLatin1(c.message));
        }
    }
}

}  // namespace
}  // namespace horvik
