/*
 * Tests the two readers that take a scanner's codes away from punching: the port setup form and
 * the capture of a badge for one employee. Bytes fed into a fake port become codes, and while a
 * form or capture exists it receives them, looks them up among the employees and shows a message
 * or keeps the code. Once it is gone, codes wait as pending text again.
 */
#include "access/devices/ScanSetup.h"

#include <gtest/gtest.h>

#include "devices/DeviceFixture.h"
#include "devices/FakeSerialPort.h"

namespace horvik::test {
namespace {

// Ann "A1" and Bob "B1" active, Cat "C1" inactive, on a scanner whose line the test feeds.
class ScanSetupTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        m_cat = AddEmployee(QStringLiteral("CAT"), QStringLiteral("Cat"));
        SetEmployee(m_ann, {{Per::ScanID, QStringLiteral("A1")}});
        SetEmployee(m_bob, {{Per::ScanID, QStringLiteral("B1")}});
        SetEmployee(m_cat, {{Per::ScanID, QStringLiteral("C1")}, {Per::Active, false}});
        // Comes after the scan codes and Cat's inactive flag are written, so that what it loads
        // includes them.
        LoadEmployees();
        ASSERT_TRUE(m_scanner.Open(QStringLiteral("/dev/ttyS0")));
    }
    ScanLookup Lookup() { return {m_per, m_data->Per()}; }

    FakeSerialPort m_port;
    // Built on the port above and destroyed before it, so the order of these two members matters.
    BadgeScanner m_scanner{m_port};
    QString m_ann, m_bob, m_cat;
};

TEST_F(ScanSetupTest, ThePortListHoldsTheMachinesPortsAndThePortPassedIn) {
    // The function answers for the machine: ports 1, 3 and 17 exist. The 3 before it is the port
    // passed in.
    TScanForm form(m_scanner, Lookup(), m_ui, 3, [](int n) { return n == 1 || n == 3 || n == 17; });
    EXPECT_EQ(form.Entries(), (QStringList{QStringLiteral("Don't use barcode scanner"), QStringLiteral("COM1"),
                                           QStringLiteral("COM3"), QStringLiteral("COM17")}));
    EXPECT_EQ(form.EntryPorts(), (std::vector<int>{0, 1, 3, 17}));
    EXPECT_EQ(form.SelectedPort(), 3);
    EXPECT_TRUE(form.Choose(0));
    EXPECT_FALSE(m_scanner.IsOpen());
    // Takes a port number, not a place in the list, and one that is not listed will do: 2 opens
    // COM2, which is /dev/ttyS1, while the third entry is COM3.
    EXPECT_TRUE(form.Choose(2));
    EXPECT_EQ(m_port.Device(), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(form.SelectedPort(), 2);
}

TEST_F(ScanSetupTest, CodesReadWhileTheDialogIsOpenAreShownNotPunched) {
    {
        // The form lives only in this block; its end is what gives the codes back to the input
        // handling.
        TScanForm form(m_scanner, Lookup(), m_ui, 1, nullptr);
        m_port.Feed("A", 1);
        // The carriage return ends a code, so "A" alone showed nothing yet. The line feed after it
        // does not count as an empty code: three codes, three messages.
        m_port.Feed("1\r\nZZ\rC1\r", 1);
        EXPECT_EQ(Texts(), (std::vector<QString>{QStringLiteral("Got Scan Code: A1\rANN - Ann"),
                                                 QStringLiteral("Got Scan Code: ZZ\rNo active employee record found for this code."),
                                                 QStringLiteral("Got Scan Code: C1\rNo active employee record found for this code.")}));
        for (const MessageRequest& m : m_ui.Messages()) {
            EXPECT_EQ(m.seconds, 30);
            EXPECT_FALSE(m.wait);
            EXPECT_EQ(m.kind, MessageKind::Information);
        }
        EXPECT_EQ(m_scanner.TakePendingText(), QString());
    }
    m_port.Feed("B1\r");
    EXPECT_EQ(m_scanner.TakePendingText(), QStringLiteral("B1\r")) << "closed, the input handling takes over";
}

TEST_F(ScanSetupTest, ResetScannerSendsItsBytesWithTheirWaits) {
    TScanForm form(m_scanner, Lookup(), m_ui, 1, nullptr);
    form.ResetScanner();
    // Compared as a list, so the order of the four writes counts along with the bytes and the wait
    // of each.
    EXPECT_EQ(m_port.written, (std::vector<std::pair<QByteArray, int>>{
                                  {"\r\r", 55}, {"/E/D/FA\r", 110}, {"AW\r", 110}, {"AZ\r", 110}}));
}

TEST_F(ScanSetupTest, CaptureTakesTheNextCodeUnlessAnotherActiveEmployeeHoldsIt) {
    struct Case {
        const char* label;
        QByteArray sent;
        // Empty while the capture is still waiting for a code it can take.
        std::optional<QString> code;
        std::vector<QString> errors;
    };
    const Case cases[] = {
        {"a new code, split over two reads", "N", std::nullopt, {}},
        {"his own code", "A1\r", QStringLiteral("A1"), {}},
        {"an inactive employee's code is free", "C1\r\n", QStringLiteral("C1"), {}},
        {"another's code is refused and the capture waits", "B1\r",  std::nullopt,
         {QStringLiteral("Code: B1 is already in use by BOB - Bob")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_ui.Clear();
        BadgeCapture capture(m_scanner, Lookup(), m_ui, m_ann);
        m_port.Feed(c.sent, 1);
        EXPECT_EQ(capture.Code(), c.code);
        EXPECT_EQ(Texts(), c.errors);
        if (!c.code) {
            // A capture that still waits gets the rest. "N" was unfinished and becomes "N7"; "B1"
            // was finished and refused, so nothing of it is left and the result is "7", not "B17".
            m_port.Feed("7\r");
            EXPECT_EQ(capture.Code(), QByteArray(c.sent) == "N" ? std::optional<QString>(QStringLiteral("N7"))
                                                                : std::optional<QString>(QStringLiteral("7")));
        }
    }
    EXPECT_EQ(m_scanner.TakePendingText(), QString()) << "nothing captured was punched";
}

TEST_F(ScanSetupTest, CaptureNeedsAnOpenScanner) {
    m_scanner.Close();
    // Asked without a capture object. On a closed scanner it shows the reason itself as well as
    // saying no.
    EXPECT_FALSE(BadgeCapture::CanBegin(m_scanner, m_ui));
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral(
                           "Card Scanner not setup.  Setup scanner in Workstation Settings (Ctrl+W).")});
}

}  // namespace
}  // namespace horvik::test
