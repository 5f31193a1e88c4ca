/*
 * These tests drive the desktop program's commands for sending changed data to other locations and
 * taking it in. The fixture starts the program on the demo database with a clock standing still,
 * and RunCommand opens a command's dialogs while a DialogScript fills them in. A poller installed
 * on the status window collects its text into the test's own variables, and MessageCloser gathers
 * the message windows meanwhile. The first test exports to an archive and imports that same
 * archive; the second asks for an update with no server name set and follows the failure to its
 * end.
 */
#include "core/Zip.h"
#include "shell/Session.h"
#include "store/DataModule.h"
#include "store/schema/PerTable.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/interchange/UpdateStatusWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;

// The status window's button reads "&Cancel" until the run ends; then the window's lines are read and
// it is closed with its button.
void CloseWhenDone(UpdateStatusWindow& window, QStringList& lines, QString& button) {
    // The window is the timer's parent, so deleting the window ends the polling too.
    auto* timer = new QTimer(&window);
    QPointer<UpdateStatusWindow> alive(&window);
    // The text list and the button text are captured by reference: the caller's variables must
    // live until the window has closed, long after this function has returned.
    QObject::connect(timer, &QTimer::timeout, timer, [alive, timer, &lines, &button] {
        if (!alive || !alive->isVisible()) return;
        QPushButton& close = Child<QPushButton>(*alive, "button");
        // The run goes on between ticks, so any other button text means waiting for the next one.
        if (close.text() != QStringLiteral("&Close")) return;
        // Stopped before the click, so that no later tick can append the same lines a second time.
        timer->stop();
        button = close.text();
        const QListWidget& list = Child<QListWidget>(*alive, "lines");
        // Drops what stands before the first double space: "X  Update cancelled" gives "Update
        // cancelled". With four spaces after the X, two stay in front of the rest, which is how an
        // indented line remains recognisable to the caller.
        for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text().section(QStringLiteral("  "), 1);
        // The selection has to follow the newest line down to the last one.
        EXPECT_EQ(list.currentRow(), list.count() - 1);
        close.click();
    });
    timer->start(10);
}

class ChangeExchangeCommandsTest : public ::testing::Test {
protected:
    // ASSERT_TRUE in SetUp keeps the test body from running on a program that did not start.
    void SetUp() override {
        m_program = std::make_unique<DesktopProgram>(
            PrivateDesktop(m_dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
        ASSERT_TRUE(m_program->Start());
    }
    // Compares beginnings, since a message may go on after the part a test knows.
    [[nodiscard]] bool Shown(const QString& start) const {
        const std::vector<QString>& texts = m_messages.Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(start); });
    }

    // Members are destroyed in reverse order: the program goes first, while the message closer
    // still works and its folder still exists.
    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(ChangeExchangeCommandsTest, ExportThenImportTheSameArchiveShowsTheStatusWindow) {
    // The demo data carries no change stamps; one employee is added today.
    Tdb& per = m_program->TheSession()->Data().Per();
    Record added = per.NewImage();
    added.Set(Per::ID, QStringLiteral("NEWBIE"));
    added.Set(Per::Name, QStringLiteral("New Employee"));
    per.InsertImage(added);
    QString archive;
    DialogScript exporting;
    exporting.On<QDialog>("Export Changed Data to Other Locations", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("TExpChgForm"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Changed Data to Other Locations"));
        // The range holds the fixed day of 10 March 2026, and both ends come back in the archive's
        // name and in its zip comment.
        Child<QDateEdit>(dialog, "StartDate").setDate(QDate(2000, 1, 1));
        Child<QDateEdit>(dialog, "EndDate").setDate(QDate(2030, 12, 31));
        // Read after the dates are set, because the proposed file name contains them, and before
        // the click that ends the dialog.
        archive = Child<QLineEdit>(dialog, "FileEdit").text();
        Child<QPushButton>(dialog, "ok").click();
    });
    m_program->RunCommand(QStringLiteral("cmExportChanged"));
    ASSERT_TRUE(exporting.Done());
    EXPECT_TRUE(archive.endsWith(QStringLiteral("Changed Data 2000-01-01 thru 2030-12-31.Zip"))) << archive.toStdString();
    // Gives MessageCloser's 10 ms timer time to pick up the closing message.
    QTest::qWait(50);
    EXPECT_TRUE(Shown(QStringLiteral("Export complete to ") + archive));
    EXPECT_EQ(ZipReader(archive).Comment(), QStringLiteral("Changed data 20000101 20301231"));

    QStringList lines;
    QString button;
    DialogScript importing;
    importing
        .On<QFileDialog>("Select Changed Data ZIP file",
                         [&](QFileDialog& dialog) {
                             EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Changed Data ZIP file"));
                             dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(archive);
                             // Queued, so the dialog accepts from its event loop after this
                             // handler has returned. Calling by name also gets round accept being
                             // protected in QFileDialog.
                             QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
                         })
        .On<UpdateStatusWindow>("Update Status", [&](UpdateStatusWindow& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Update Status"));
            // Returns at once with the lines still empty; they are filled while the command runs,
            // and the checks below count on RunCommand returning after the window has closed.
            CloseWhenDone(window, lines, button);
        });
    m_program->RunCommand(QStringLiteral("cmImportChanged"));
    ASSERT_TRUE(importing.Done());
    // front() and back() below need at least one line.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("Importing changed data from: ") + archive);
    EXPECT_EQ(lines.back(), QStringLiteral("Update session finished."));
    // Its own changes are equal to what it holds: no count line.
    for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QStringLiteral("  "))) << line.toStdString();
    EXPECT_EQ(button, QStringLiteral("&Close"));
}

TEST_F(ChangeExchangeCommandsTest, UpdateFromALocationWithoutServerEndsInTheStatusWindow) {
    QString serverLabel = QStringLiteral("unset");
    QStringList lines;
    QString button;
    DialogScript script;
    script
        .On<QDialog>("Update Data From Location",
                     [&](QDialog& dialog) {
                         EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Data From Location"));
                         EXPECT_EQ(Child<QLabel>(dialog, "explanation").text(),
                                   QStringLiteral("Get data added or updated in the following date range"));
                         serverLabel = Child<QLabel>(dialog, "ServerName").text();
                         Child<QCheckBox>(dialog, "SyncTime").setChecked(false);
                         Child<QPushButton>(dialog, "ok").click();
                     })
        .On<UpdateStatusWindow>("Update Status", [&](UpdateStatusWindow& window) { CloseWhenDone(window, lines, button); });
    m_program->RunCommand(QStringLiteral("cmUpdParent"));
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(serverLabel.isEmpty());
    // The whole list is compared, so an extra line fails the test. The first line ends in a space
    // because the server name that would follow is empty.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Unable to connect to server: "), QStringLiteral("Update cancelled")}));
    EXPECT_TRUE(Shown(QStringLiteral("Unable to connect to server: ")));
}

}  // namespace
}  // namespace horvik::ui
