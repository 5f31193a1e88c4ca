/*
 * Checks the lock that lets one instance run per folder, at three levels. Objects within one
 * process compete for it, a table of command lines exercises the start-or-end rule built on it,
 * and a helper program holds it from a second process. The helper reports its state on standard
 * output and ends when its standard input closes, so the tests read its first line before they
 * rely on the lock being taken or refused.
 */
#include "core/ReadyCounter.h"
#include "shell/CommandLine.h"
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace horvik {
namespace {

// An upper limit for a single wait on the helper process; a wait returns as soon as its event
// arrives.
constexpr int kProcessWaitMs = 30'000;

TEST(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempDir dir;
    // Held by pointer so that the test can destroy this instance midway. Both instances live in
    // one process, which shows that the lock belongs to the object and not to the process.
    auto first = std::make_unique<SingleInstance>(dir.Path());
    SingleInstance second(dir.Path());

    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(first->TryAcquire()) << "asking again keeps the lock";
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(second.IsHeld());

    first->Release();
    EXPECT_TRUE(second.TryAcquire());
    // Having held the lock earlier gives no claim to it: after Release the first instance is
    // refused like any other.
    EXPECT_FALSE(first->TryAcquire());

    second.Release();
    ASSERT_TRUE(first->TryAcquire());
    // No Release call comes first here, so the destructor has to give the lock up.
    first.reset();
    EXPECT_TRUE(second.TryAcquire()) << "the lock goes with its holder";
}

TEST(SingleInstanceTest, LongRunningHolderKeepsTheLock) {
    test::TempDir dir;
    SingleInstance first(dir.Path());
    ASSERT_TRUE(first.TryAcquire());
    // A program that has run all day has an old lock file; age alone must not make it stale.
    QFile lockFile(first.LockFilePath());
    // ReadWrite keeps the contents of the lock file, while WriteOnly alone would empty it.
    // setFileTime needs the file to be open.
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    lockFile.close();

    SingleInstance second(dir.Path());
    EXPECT_FALSE(second.TryAcquire());
}

// Starting up and holding the lock are separate expectations, because an instance may be allowed
// to start beside another one without getting the lock.
struct RuleCase {
    const char* name;
    bool otherRunning;
    std::vector<const char*> arguments;
    bool startsUp;
    bool holdsLock;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// With another instance running, NODUPCHECK ahead of "demo" starts up without the lock, while
// "demo" ahead of "nodupcheck" is refused. With nobody else running, the parameter does not stop
// the instance from taking the lock.
const RuleCase kRuleCases[] = {
    {"AloneStartsAndHolds", false, {}, true, true},
    {"SecondInstanceEnds", true, {"demo"}, false, false},
    {"NoDupCheckFirstStartsBeside", true, {"NODUPCHECK", "demo"}, true, false},
    {"NoDupCheckLaterDoesNotSkip", true, {"demo", "nodupcheck"}, false, false},
    {"NoDupCheckAloneStillHolds", false, {"nodupcheck"}, true, true},
};

class SingleInstanceRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SingleInstanceRuleTest, StartOrEnd) {
    const RuleCase& c = GetParam();
    test::TempDir dir;
    // Constructed for each case but acquired only when the case asks for it; an instance that has
    // not acquired does not block others. It stays in scope to the end, so the lock is held
    // throughout the check.
    SingleInstance other(dir.Path());
    if (c.otherRunning) {
        ASSERT_TRUE(other.TryAcquire());
    }
    QStringList arguments;
    for (const char* a : c.arguments) arguments << QString::fromUtf8(a);
    ReadyCounter ready;
    test::ScriptedInteraction interaction(ready);
    SingleInstance instance(dir.Path());

    // The duplicate check comes before the command line is parsed, so a refused start shows the
    // one error and nothing about its parameters.
    bool startsUp = CheckSingleInstance(instance, HasNoDupCheckParameter(arguments), interaction);
    // Parsing reports to the same interaction, so a complaint about NODUPCHECK as an unknown
    // parameter would break the expectation of no messages below.
    if (startsUp) (void)ParseCommandLine(arguments, interaction);

    EXPECT_EQ(startsUp, c.startsUp);
    EXPECT_EQ(instance.IsHeld(), c.holdsLock);
    if (c.startsUp) {
        EXPECT_TRUE(interaction.Messages().empty()) << "no duplicate or parameter message";
    } else {
        ASSERT_EQ(interaction.Messages().size(), 1u);
        EXPECT_EQ(interaction.Messages()[0].text.toStdString(), "Horvik is already running on this computer.");
        EXPECT_EQ(interaction.Messages()[0].kind, MessageKind::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleInstanceRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

// The lock holder program is a second process with its own lock.
class SingleInstanceProcessTest : public ::testing::Test {
protected:
    // Waits until the process has started, not until it has tried the lock; callers read FirstLine
    // before they depend on the lock. The function returns void because ASSERT_TRUE requires it.
    void StartHolder(QProcess& holder) {
        holder.setProgram(QStringLiteral(HORVIK_LOCK_HOLDER));
        holder.setArguments({m_dir.Path()});
        holder.start();
        ASSERT_TRUE(holder.waitForStarted(kProcessWaitMs)) << holder.errorString().toStdString();
    }

    // Output may arrive in pieces, so this keeps waiting until a whole line is there. It also
    // stops when a wait fails, by timeout or because the process ended, and then returns whatever
    // is left, possibly an empty string.
    static std::string FirstLine(QProcess& holder) {
        while (!holder.canReadLine() && holder.waitForReadyRead(kProcessWaitMs)) {
        }
        return holder.readLine().trimmed().toStdString();
    }

    test::TempDir m_dir;
};

TEST_F(SingleInstanceProcessTest, CrashedHolderLeavesNoLockBehind) {
    QProcess holder;
    StartHolder(holder);
    ASSERT_EQ(FirstLine(holder), "held");
    SingleInstance instance(m_dir.Path());
    EXPECT_FALSE(instance.TryAcquire());

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(kProcessWaitMs));
    ASSERT_EQ(holder.exitStatus(), QProcess::CrashExit);
    // The file that stays behind is the point of the test: TryAcquire has to see that its owner is
    // gone and take the lock despite the file.
    ASSERT_TRUE(QFileInfo::exists(instance.LockFilePath())) << "a killed holder cannot clean up after itself";

    EXPECT_TRUE(instance.TryAcquire());
}

TEST_F(SingleInstanceProcessTest, HolderThatEndsNormallyReleases) {
    QProcess holder;
    StartHolder(holder);
    ASSERT_EQ(FirstLine(holder), "held");

    // Closing the pipe gives the helper end of input, which ends its read loop and lets it return
    // 0 after its instance is destroyed.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(kProcessWaitMs));
    EXPECT_EQ(holder.exitCode(), 0);

    SingleInstance instance(m_dir.Path());
    EXPECT_TRUE(instance.TryAcquire());
}

TEST_F(SingleInstanceProcessTest, SecondProcessIsRefused) {
    SingleInstance instance(m_dir.Path());
    // Taken before the helper starts, so the helper's single attempt is certain to find the lock
    // in use.
    ASSERT_TRUE(instance.TryAcquire());

    QProcess holder;
    StartHolder(holder);
    EXPECT_EQ(FirstLine(holder), "busy");
    ASSERT_TRUE(holder.waitForFinished(kProcessWaitMs));
    // The helper uses 3 for a busy lock and 2 for a missing argument, so this also shows that it
    // received the folder.
    EXPECT_EQ(holder.exitCode(), 3);
}

}  // namespace
}  // namespace horvik
