/*
 * Checks how port names become device paths and how bytes from a badge scanner become codes.
 * FakeSerialPort stands in for the line: a test feeds it bytes, and the scanner, once opened,
 * collects them into frames that end at a carriage return. Finished frames go to TakePendingText,
 * or to a ScannerListening while one exists. An unfinished frame stays with the scanner until its
 * carriage return arrives.
 */
#include "access/devices/BadgeScanner.h"

#include <gtest/gtest.h>

#include "devices/FakeSerialPort.h"
#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

TEST(PortNames, ComPortsAndPathsNameTheirDevices) {
    struct Case {
        const char* name;
        const char* device;
    };
    // COM names count from 1 and ttyS devices from 0, so COM12 is ttyS11. Letter case does not
    // matter for COM names. COM0 would have no device and comes back unchanged, as a path does.
    const Case cases[] = {{"COM1", "/dev/ttyS0"},
                          {"com4", "/dev/ttyS3"},
                          {"COM12", "/dev/ttyS11"},
                          {"/dev/ttyUSB0", "/dev/ttyUSB0"},
                          {"/tmp/a very long pty link name beyond twenty", "/tmp/a very long pty link name beyond twenty"},
                          {"COM0", "COM0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceOfPortName(QString::fromLatin1(c.name)), QString::fromLatin1(c.device)) << c.name;
    }
}

TEST(PortNames, TheDevicePathTakesThePlaceOfThePortNumber) {
    // Port number 0 with no path means no scanner, and gives an empty device. A path wins over the
    // number, and may itself be a COM name.
    EXPECT_EQ(ScannerDevice(0, QString()), QString());
    EXPECT_EQ(ScannerDevice(2, QString()), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(ScannerDevice(2, QStringLiteral("/dev/pts/7")), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(ScannerDevice(0, QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
}

// Input cut into pieces of every size gives the same pending text: what a reader sends, what the tick
// then takes, and what still waits for its carriage return.
TEST(BadgeScannerInput, FramesEndAtCarriageReturnsWhateverThePieces) {
    struct Case {
        const char* name;
        QByteArray sent;
        QString taken;
    };
    const Case cases[] = {
        {"code and CR", "1234\r", QStringLiteral("1234\r")},
        {"line feed dropped", "1234\r\n", QStringLiteral("1234\r")},
        {"leading line feed dropped", "\n1234\r", QStringLiteral("1234\r")},
        {"two codes in reading order", "11\r22\r\n", QStringLiteral("11\r22\r")},
        {"tail waits for its CR", "11\r2", QStringLiteral("11\r")},
        {"no CR yet", "123", QString()},
        {"Latin-1 byte per character", "K\xe9y\r", QString::fromLatin1("K\xe9y\r")},
        {"empty pieces kept for the tick to skip", "\r\r7\r", QStringLiteral("\r\r7\r")},
    };
    for (const Case& c : cases) {
        // With pieces of 1, the carriage return and the line feed arrive apart; 64 is longer than
        // any row, so its bytes arrive at once.
        for (qsizetype piece : {1, 2, 3, 64}) {
            // A new port and scanner for each size keep an unfinished tail, such as the 2 of the
            // fourth row, out of the next round.
            FakeSerialPort port;
            BadgeScanner scanner(port);
            ASSERT_TRUE(scanner.Open(QStringLiteral("/dev/ttyS0")));
            port.Feed(c.sent, piece);
            EXPECT_EQ(scanner.TakePendingText(), c.taken) << c.name << " in pieces of " << piece;
            EXPECT_EQ(scanner.TakePendingText(), QString()) << c.name << ": taking empties it";
        }
    }
}

// A scanner on an open line.
class OpenScanner : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests below can rely
    // on an open scanner.
    void SetUp() override { ASSERT_TRUE(scanner.Open(QStringLiteral("/dev/ttyS0"))); }
    FakeSerialPort port;
    // The scanner is built on the port, so the port must be declared first: it is then constructed
    // before the scanner and destroyed after it.
    BadgeScanner scanner{port};
};

TEST_F(OpenScanner, ACodeSplitAcrossTicksIsTakenWhole) {
    port.Feed("AB\rCD");
    EXPECT_EQ(scanner.TakePendingText(), QStringLiteral("AB\r"));
    // CD was held back by the first take and is completed here, so the code comes out whole as
    // CDE.
    port.Feed("E\r");
    EXPECT_EQ(scanner.TakePendingText(), QStringLiteral("CDE\r"));
}

TEST_F(OpenScanner, TextWithoutCarriageReturnIsBounded) {
    // One byte more than the limit, with no carriage return, makes the scanner drop what it has
    // gathered. Without the drop the code would come out behind a long run of x.
    port.Feed(QByteArray(BadgeScanner::kMaxUnframedBytes + 1, 'x'), 100);
    port.Feed("42\r");
    EXPECT_EQ(scanner.TakePendingText(), QStringLiteral("42\r")) << "the noise before the code is gone";
}

TEST(BadgeScannerInput, OpeningEmptiesWhatThePortHolds) {
    FakeSerialPort port;
    BadgeScanner scanner(port);
    // These bytes are in the port before it is opened. Open must discard them, or the old code
    // would be taken together with the new one.
    port.Hold("stale\r");
    ASSERT_TRUE(scanner.Open(QStringLiteral("/dev/ttyS0")));
    port.Feed("9\r");
    EXPECT_EQ(scanner.TakePendingText(), QStringLiteral("9\r"));
}

TEST_F(OpenScanner, AListenerTakesTheFramesUntilItEnds) {
    std::vector<QString> heard;
    {
        // The listener lasts as long as this object, and the inner braces end it before D is fed.
        // D therefore goes to the pending text and is not heard.
        ScannerListening listening(scanner, [&](const QByteArray& frame) {
            heard.push_back(BadgeScanner::CodeOfFrame(frame));
        });
        port.Feed("AB", 1);
        port.Feed("C\r\n", 1);
    }
    port.Feed("D\r");
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("ABC")});
    // The line feed after the listener's frame is a frame's start that the input handling drops.
    EXPECT_EQ(scanner.TakePendingText(), QStringLiteral("D\r"));
}

TEST(BadgeScannerInput, AFailedOpenLeavesTheScannerClosedWithTheReason) {
    FakeSerialPort port;
    // Set before Open, which must then return false, leave the scanner closed and write the port's
    // error text to the reason.
    port.openable = false;
    BadgeScanner scanner(port);
    QString reason;
    EXPECT_FALSE(scanner.Open(QStringLiteral("/dev/ttyS9"), &reason));
    EXPECT_FALSE(scanner.IsOpen());
    EXPECT_EQ(reason, QStringLiteral("No such file or directory"));
}

}  // namespace
}  // namespace horvik::test
