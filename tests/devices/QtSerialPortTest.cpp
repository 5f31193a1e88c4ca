/*
 * Runs the serial port class, and the badge scanner reading from it, against a real
 * pseudo-terminal pair. The tests that need a line start the pair first, open its near end, send
 * bytes into the far end and then turn the Qt event loop until the expected state shows. They
 * cover codes split over sends, old input, a missing device, a lost line that comes back, and
 * writing.
 */
#include "access/devices/BadgeScanner.h"
#include "access/devices/QtSerialPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "devices/PtyPair.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    const QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds succeeds however
    // short the time is.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Returns once no events are pending and after about 20 ms at the latest, so a stream of
        // events cannot keep the deadline from being checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class QtSerialPortTest : public ::testing::Test {
protected:
    // Declared before the pair, whose link paths lie in it; destruction runs the other way, so
    // socat has been stopped before the folder object goes.
    TempDir m_dir;
    PtyPair m_pty{m_dir.Path() + QStringLiteral("scanner"), m_dir.Path() + QStringLiteral("reader")};
};

TEST_F(QtSerialPortTest, CodesSentInPiecesArriveAsOneCode) {
    ASSERT_TRUE(m_pty.Start());
    QtSerialPort port;
    BadgeScanner scanner(port);
    QString reason;
    ASSERT_TRUE(scanner.Open(m_pty.Near(), &reason)) << reason.toStdString();
    ASSERT_TRUE(m_pty.Send("12"));
    ASSERT_TRUE(m_pty.Send("34\r\n56\r"));
    QString taken;
    EXPECT_TRUE(WaitFor(
        [&] {
            // What was taken in earlier rounds is kept, as the text may come out in several parts.
            // The line feed is not expected back: "12" and "34\r\n56\r" give "1234\r56\r".
            taken += scanner.TakePendingText();
            return taken == QStringLiteral("1234\r56\r");
        },
        5000))
        << taken.toStdString();
}

TEST_F(QtSerialPortTest, CodesSentBeforeTheScannerOpensAreDropped) {
    ASSERT_TRUE(m_pty.Start());
    ASSERT_TRUE(m_pty.Send("OLD\r"));
    QThread::msleep(200);  // the pair has passed them on and holds them for the next reader
    QtSerialPort port;
    BadgeScanner scanner(port);
    ASSERT_TRUE(scanner.Open(m_pty.Near()));
    ASSERT_TRUE(m_pty.Send("NEW\r"));
    EXPECT_TRUE(WaitFor([&] { return !scanner.PendingText().isEmpty(); }, 5000));
    // A condition that never holds makes this a 200 ms pause with the event loop running, in which
    // a late "OLD" would still turn up.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(scanner.PendingText(), QStringLiteral("NEW\r"));
}

TEST_F(QtSerialPortTest, AMissingDeviceGivesTheReason) {
    QtSerialPort port;
    QString reason;
    EXPECT_FALSE(port.Open(m_dir.Path() + QStringLiteral("nothing"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(port.IsOpen());
}

// The far end goes away (an unplugged adapter): the line closes, the pending text stays, and once the
// device is back the line opens again by itself and codes arrive.
TEST_F(QtSerialPortTest, ALostLineIsReopenedAndKeepsThePendingText) {
    ASSERT_TRUE(m_pty.Start());
    QtSerialPort port;
    BadgeScanner scanner(port);
    ASSERT_TRUE(scanner.Open(m_pty.Near()));
    ASSERT_TRUE(m_pty.Send("A1\r"));
    ASSERT_TRUE(WaitFor([&] { return !scanner.PendingText().isEmpty(); }, 5000));

    m_pty.Stop();
    ASSERT_TRUE(WaitFor([&] { return port.IsReopening(); }, 5000)) << "the line did not notice the loss";
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(scanner.PendingText(), QStringLiteral("A1\r"));

    ASSERT_TRUE(m_pty.Start());
    // Leaves room for three reopening intervals and a second more, so one try that comes too early
    // does not fail the test.
    ASSERT_TRUE(WaitFor([&] { return port.IsOpen(); }, 3 * QtSerialPort::kReopenMs + 1000));
    EXPECT_EQ(port.Device(), m_pty.Near());
    ASSERT_TRUE(m_pty.Send("B2\r"));
    EXPECT_TRUE(WaitFor([&] { return scanner.PendingText() == QStringLiteral("A1\rB2\r"); }, 5000))
        << scanner.PendingText().toStdString();
}

TEST_F(QtSerialPortTest, WrittenBytesReachTheFarEnd) {
    ASSERT_TRUE(m_pty.Start());
    QtSerialPort port;
    ASSERT_TRUE(port.Open(m_pty.Near(), nullptr));
    // The far end is a port too here, because the pair's own helper can only write.
    QtSerialPort far;
    ASSERT_TRUE(far.Open(m_dir.Path() + QStringLiteral("reader"), nullptr));
    QByteArray got;
    far.SetReceiver([&] { got += far.ReadAll(); });
    port.Write("/E/D/FA\r");
    EXPECT_TRUE(WaitFor([&] { return got == QByteArray("/E/D/FA\r"); }, 5000)) << got.toStdString();
}

}  // namespace
}  // namespace horvik::test
