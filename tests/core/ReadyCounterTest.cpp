/*
 * Checks a counter that is ready only above zero, and a guard that lowers it for the length of a
 * scope. The guard lowers on construction and raises again on destruction, so the old value
 * returns whether the scope ends normally, by return or by exception. Abandon cancels that raise
 * and leaves the counter one lower. The guard tests raise the counter once first, because a new
 * one stands at 0 and is not ready.
 */
#include "core/HorvikError.h"
#include "core/ReadyCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace horvik {
namespace {

TEST(ReadyCounterTest, ReadyOnlyAboveZero) {
    ReadyCounter counter;
    EXPECT_EQ(counter.Value(), 0);
    EXPECT_FALSE(counter.IsReady());
    counter.Raise();
    EXPECT_TRUE(counter.IsReady());
    counter.Lower();
    // The counter does not stop at zero: it goes 1, 0, -1, and would then need two raises to be
    // ready again.
    counter.Lower();
    EXPECT_EQ(counter.Value(), -1);
    EXPECT_FALSE(counter.IsReady());
}

// Each way out of a guarded operation; `during` receives the counter as the operation saw it.
struct ExitCase {
    const char* name;
    // The value comes out through a reference because an operation that throws cannot return it.
    std::function<void(ReadyCounter&, int& during)> run;
};

TEST(ReadyGuardTest, RaisesOnEveryExitPath) {
    const ExitCase cases[] = {
        {"normal end",
         [](ReadyCounter& c, int& during) {
             ReadyGuard guard(c);
             during = c.Value();
         }},
        {"early return",
         [](ReadyCounter& c, int& during) {
             ReadyGuard guard(c);
             during = c.Value();
             // Inside the guard the value is 0, so this return is taken; a guard that did not
             // lower would leave 99 behind.
             if (during == 0) return;
             during = 99;
         }},
        {"HorvikError",
         [](ReadyCounter& c, int& during) {
             ReadyGuard guard(c);
             during = c.Value();
             throw HorvikError(QStringLiteral("Export failed"));
         }},
        {"other exception",
         [](ReadyCounter& c, int& during) {
             ReadyGuard guard(c);
             during = c.Value();
             throw std::runtime_error("broken");
         }},
        {"nested guards",
         [](ReadyCounter& c, int& during) {
             ReadyGuard outer(c);
             ReadyGuard inner(c);
             // Two guards take the counter from 1 to -1; adding 1 brings it to the 0 that the
             // common check expects.
             during = c.Value() + 1;  // one level deeper than the others
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyCounter counter;
        counter.Raise();
        // Starts at a value no case should leave, so an operation that never stores its reading
        // fails.
        int during = 99;
        try {
            c.run(counter, during);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(during, 0);
        EXPECT_EQ(counter.Value(), 1);
        EXPECT_TRUE(counter.IsReady());
    }
}

TEST(ReadyGuardTest, AbandonLeavesTheCounterLowered) {
    ReadyCounter counter;
    counter.Raise();
    {
        ReadyGuard guard(counter);
        guard.Abandon();
    }
    EXPECT_EQ(counter.Value(), 0);
    EXPECT_FALSE(counter.IsReady());

    try {
        // The counter stands at 0 from the first part and the guard takes it to -1. Abandon comes
        // before the throw, so unwinding does not raise it.
        ReadyGuard guard(counter);
        guard.Abandon();
        throw HorvikError(QStringLiteral("fatal"), 0, true);
    } catch (const HorvikError&) {
    }
    EXPECT_EQ(counter.Value(), -1);
}

}  // namespace
}  // namespace horvik
