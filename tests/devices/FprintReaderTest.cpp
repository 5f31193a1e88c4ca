/*
 * Runs the fingerprint reader class against libfprint's virtual device, which takes its fingers as
 * text commands over a socket. The tests queue commands such as SCAN with a finger's id, start an
 * enrolment or identification, and let the event loop run until the listener m_heard has recorded
 * the outcome. Prints that one test step enrols become the candidates of the next, so
 * identification is tried with real templates.
 */
#include "access/devices/FprintReader.h"

#include <gtest/gtest.h>

#include "devices/VirtualReader.h"
#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

// SetUp insists on exactly one reader, driven by virtual_device, so that the tests never run
// against a real scanner attached to the machine.
class FprintReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_reader = std::make_unique<FprintReader>();
        ASSERT_EQ(m_reader->ReaderCount(), 1) << m_reader->OpenError().toStdString();
        ASSERT_EQ(m_reader->Driver(), QStringLiteral("virtual_device"));
        m_reader->SetListener(&m_heard);
    }
    // The reader goes first, as it still holds a pointer to m_heard.
    void TearDown() override { m_reader.reset(); }

    // An enrolment of the finger with that id, every press queued first.
    QByteArray Enroll(const QString& id) {
        // The wait below ends as soon as a print is there, so one left from an earlier enrolment
        // would end it at once and be returned as the new one.
        m_heard.print.clear();
        for (int i = 0; i < m_reader->EnrollStages(); ++i) EXPECT_TRUE(m_socket.Send(QStringLiteral("SCAN ") + id));
        m_reader->StartEnroll();
        EXPECT_TRUE(RunUntil([&] { return !m_heard.print.isEmpty(); }));
        return m_heard.print;
    }

    // Gives the index of the matching candidate in the list passed in, or nullopt when the finger
    // matches none.
    std::optional<std::size_t> IdentifyAmong(const std::vector<QByteArray>& candidates, const QString& id) {
        // A finger without a match is recorded too, so the wait looks for one more entry and not
        // for a value.
        const std::size_t before = m_heard.identified.size();
        m_reader->StartIdentify(candidates);
        EXPECT_TRUE(m_socket.Send(QStringLiteral("SCAN ") + id));
        EXPECT_TRUE(RunUntil([&] { return m_heard.identified.size() > before; }));
        return m_heard.identified.empty() ? std::nullopt : m_heard.identified.back();
    }

    VirtualReaderSocket m_socket;
    RecordingListener m_heard;
    std::unique_ptr<FprintReader> m_reader;
};

// The last stage is reported like the others, and the finished print follows as an event of its
// own. A print that is empty, a single byte or cut in half must be refused.
TEST_F(FprintReaderTest, EnrolmentCountsItsStagesAndGivesAPrintThatLoadsAgain) {
    const QByteArray print = Enroll(QStringLiteral("ann"));
    std::vector<QString> expected;
    for (int i = 1; i <= m_reader->EnrollStages(); ++i) expected.push_back(QStringLiteral("stage ") + QString::number(i));
    expected.push_back(QStringLiteral("enrolled"));
    EXPECT_EQ(m_heard.events, expected);
    EXPECT_GT(print.size(), 1);
    EXPECT_TRUE(m_reader->Loads(print));
    for (const QByteArray& other : {QByteArray(), QByteArray("x"), print.left(print.size() / 2)}) {
        EXPECT_FALSE(m_reader->Loads(other)) << other.size();
    }
}

TEST_F(FprintReaderTest, APoorPressIsReportedAndTheEnrolmentGoesOn) {
    // These two go ahead of the scans that Enroll queues: the first scan gives stage 1, the retry
    // is the poor press, and the next scan gives stage 2.
    ASSERT_TRUE(m_socket.Send(QStringLiteral("SCAN bob")));
    ASSERT_TRUE(m_socket.Send(QStringLiteral("RETRY 0")));
    (void)Enroll(QStringLiteral("bob"));
    ASSERT_GE(m_heard.events.size(), 3u);
    EXPECT_EQ(m_heard.events[0], QStringLiteral("stage 1"));
    EXPECT_EQ(m_heard.events[1], QStringLiteral("poor press"));
    EXPECT_EQ(m_heard.events[2], QStringLiteral("stage 2"));
    EXPECT_EQ(m_heard.events.back(), QStringLiteral("enrolled"));
}

TEST_F(FprintReaderTest, IdentificationGivesTheFirstMatchingCandidateInOrder) {
    const QByteArray ann = Enroll(QStringLiteral("ann"));
    const QByteArray bob = Enroll(QStringLiteral("bob"));
    // The entry that is no print still takes index 0, so Ann is 1 and Bob 2. Bob's duplicate at 3
    // is never the answer, because the first match wins.
    const std::vector<QByteArray> candidates = {QByteArray("not a print"), ann, bob, bob};
    struct Case {
        const char* finger;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {{"bob", 2}, {"ann", 1}, {"cat", std::nullopt}, {"bob", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(IdentifyAmong(candidates, QString::fromLatin1(c.finger)), c.found) << c.finger;
    }
}

TEST_F(FprintReaderTest, ARetryDuringIdentificationWaitsForTheNextFinger) {
    const QByteArray ann = Enroll(QStringLiteral("ann"));
    // Enroll has left its stages in the list, and the comparison below is for the identification
    // alone.
    m_heard.events.clear();
    ASSERT_TRUE(m_socket.Send(QStringLiteral("RETRY 0")));
    EXPECT_EQ(IdentifyAmong({ann}, QStringLiteral("ann")), std::optional<std::size_t>(0));
    EXPECT_EQ(m_heard.events, (std::vector<QString>{QStringLiteral("poor press"), QStringLiteral("identified")}));
}

TEST_F(FprintReaderTest, ChangedCandidatesRestartTheRunningIdentification) {
    const QByteArray ann = Enroll(QStringLiteral("ann"));
    const QByteArray bob = Enroll(QStringLiteral("bob"));
    m_reader->StartIdentify({ann});
    // The condition never holds, so this simply lets the event loop run for 100 ms and the first
    // identification get under way before it is replaced.
    RunUntil([] { return false; }, 100);
    // Bob is only in the second list, so index 1 shows that the new candidates were in use.
    EXPECT_EQ(IdentifyAmong({ann, bob}, QStringLiteral("bob")), std::optional<std::size_t>(1));
    EXPECT_EQ(m_heard.identified.size(), 1u) << "the first identification ended without a result";
}

TEST_F(FprintReaderTest, AnUnpluggedReaderIsCountedOut) {
    const QByteArray ann = Enroll(QStringLiteral("ann"));
    m_reader->StartIdentify({ann});
    ASSERT_TRUE(m_socket.Send(QStringLiteral("UNPLUG")));
    EXPECT_TRUE(RunUntil([&] { return m_reader->ReaderCount() == 0; }));
    EXPECT_NE(std::find(m_heard.events.begin(), m_heard.events.end(), QStringLiteral("readers 0 unplugged")),
              m_heard.events.end());
    EXPECT_EQ(m_reader->EnrollStages(), 0);
    // With no reader left, both calls must simply return; the test expects no result from them.
    m_reader->StartIdentify({ann});
    m_reader->StartEnroll();
}

}  // namespace
}  // namespace horvik::test
