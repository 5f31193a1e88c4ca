/*
 * Starts the desktop program on demo data, opens an employee record for editing and plays badge
 * codes into it through a fake serial port. The fixture leaves the scanner closed, so a test that
 * wants codes must open it before clicking Scan. A dialog script registered before that click acts
 * as the person at the badge question. Each test then checks the messages shown since start-up,
 * and those that open the scanner also check the badge box and the text left pending.
 */
#include "access/devices/ScanSetup.h"
#include "shell/Session.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/dialogs/BadgeCaptureForm.h"
#include "ui/screens/RecordScreenWidget.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "devices/FakeSerialPort.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;

// The employee screen's "Scan" on the demo data, the scanner on a line the test feeds: the question
// waits for the next code, refuses one another active employee holds, and puts the next one, read in
// pieces, into the badge box; Cancel leaves the box; afterwards the codes go to the clock again.
class EmployeeBadgeScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopOptions options = PrivateDesktop(m_dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        // The program owns the port made here and the fixture keeps only a bare pointer for
        // feeding it, so m_port must not be used once the program is gone.
        options.makeSerialPort = [this] {
            auto port = std::make_unique<test::FakeSerialPort>();
            m_port = port.get();
            return port;
        };
        m_program = std::make_unique<DesktopProgram>(std::move(options));
        ASSERT_TRUE(m_program->Start());
        ASSERT_NE(m_port, nullptr);
        m_program->RunCommand(QStringLiteral("fvPER"));
        m_screen = qobject_cast<RecordScreenWidget*>(m_program->Window()->Tabs()->currentWidget());
        ASSERT_NE(m_screen, nullptr);
        m_screen->Button(QStringLiteral("Edit"))->click();
        ASSERT_TRUE(m_screen->Model().IsEditing());
        // Remembers the edited employee's key, so that GiveOtherBadge can skip this record and the
        // saved one can be found again.
        m_editing = m_screen->Model().Image().Text(Per::Link);
        // Lets messages still queued from start-up appear before they are counted; a later one
        // would turn up in Shown() and fail the exact comparisons.
        QTest::qWait(50);
        m_startMessages = m_messages.Texts().size();
    }
    // The messages shown since start-up's own.
    std::vector<QString> Shown() const {
        return {m_messages.Texts().begin() + static_cast<std::ptrdiff_t>(m_startMessages), m_messages.Texts().end()};
    }
    QLineEdit& BadgeBox() { return *qobject_cast<QLineEdit*>(m_screen->Editor(QStringLiteral("dScanID"))); }
    QPushButton& Scan() { return Child<QPushButton>(*m_screen, "ScanBadge"); }
    // Another active employee of the demo data, given a badge code.
    QString GiveOtherBadge(const QString& code) {
        Tdb& per = m_program->TheSession()->Data().Per();
        QString other;
        // The callback returns false once an active employee other than the edited one is found,
        // so the first match is the one used.
        m_program->TheSession()->Copies().PerMem().ForEach(QString(), [&](const Record& e) {
            if (e.Bool(Per::Active) && e.Text(Per::Link) != m_editing) other = e.Text(Per::Link);
            return other.isEmpty();
        });
        per.LocateForEdit(Value(other));
        // The code is set on a copy of the located record and reaches the table only through
        // UpdateImage.
        Record image = *per.Current();
        image.Set(Per::ScanID, code);
        EXPECT_TRUE(per.UpdateImage(image));
        return per.InfoText(image);
    }

    // Members are destroyed in reverse order, so the program goes before the message closer and
    // the temporary folder it works in.
    test::TempDir m_dir;
    MessageCloser m_messages;
    test::FakeSerialPort* m_port = nullptr;
    std::unique_ptr<DesktopProgram> m_program;
    RecordScreenWidget* m_screen = nullptr;
    QString m_editing;
    std::size_t m_startMessages = 0;
};

TEST_F(EmployeeBadgeScanTest, WithoutAnOpenScannerTheScreenSaysWhereToSetItUp) {
    Scan().click();
    QTest::qWait(50);
    EXPECT_EQ(Shown(), std::vector<QString>{QString::fromLatin1(kScannerNotSetUp)});
    EXPECT_EQ(test::ShownWindow<BadgeCaptureForm>(), nullptr);
}

TEST_F(EmployeeBadgeScanTest, TheNextFreeCodeFillsTheBadgeBox) {
    const QString holder = GiveOtherBadge(QStringLiteral("B-77"));
    ASSERT_TRUE(m_program->Scanner()->Open(QStringLiteral("fake")));
    const QString before = BadgeBox().text();
    QString question;
    DialogScript script;
    // The handler runs during the click below. B-77 is refused and the question stays open; NEW
    // and 42 arrive separately and count as one code, NEW42, at the line end.
    script.On<BadgeCaptureForm>("the question", [&](BadgeCaptureForm& form) {
        question = Child<QLabel>(form, "question").text();
        m_port->Feed("B-77\r\n");
        m_port->Feed("NEW", 1);
        m_port->Feed("42\r\n", 2);
    });
    Scan().click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(question, QStringLiteral("Please scan card now or click Cancel"));
    EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral("Code: B-77 is already in use by ") + holder});
    EXPECT_EQ(BadgeBox().text(), QStringLiteral("NEW42"));
    // Shows that NEW42 came from the scan and was not in the box already.
    EXPECT_NE(before, BadgeBox().text());

    m_screen->Button(QStringLiteral("Save"))->click();
    const Record* saved = m_program->TheSession()->Copies().PerMem().FindByKey(Value(m_editing));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Text(Per::ScanID), QStringLiteral("NEW42"));

    // The question is gone, and a code read now waits for the clock tick.
    m_port->Feed("NEW42\r");
    // With no question open to take it, the code stays pending with its carriage return.
    EXPECT_EQ(m_program->Scanner()->PendingText(), QStringLiteral("NEW42\r"));
}

TEST_F(EmployeeBadgeScanTest, CancelLeavesTheBadgeBox) {
    ASSERT_TRUE(m_program->Scanner()->Open(QStringLiteral("fake")));
    const QString before = BadgeBox().text();
    DialogScript script;
    script.On<BadgeCaptureForm>("the question", [](BadgeCaptureForm& form) {
        Child<QPushButton>(form, "cancel").click();
    });
    Scan().click();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(BadgeBox().text(), before);
    m_port->Feed("LATE\r");
    // The late code is still pending, so the cancelled question no longer takes what the scanner
    // reads.
    EXPECT_EQ(m_program->Scanner()->PendingText(), QStringLiteral("LATE\r"));
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace horvik::ui
