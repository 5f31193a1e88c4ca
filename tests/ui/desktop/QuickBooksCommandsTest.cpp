/*
 * Runs the QuickBooks import and export commands on the demo data in the order the export demands,
 * as it is refused until timer lists have been imported. DialogScripts fill in the forms,
 * m_messages collects the texts the program shows, and Said searches that collection. The outcome
 * is then checked outside the dialogs as well: in the employee and times tables, in the bytes of
 * the exported file and in the window's view state.
 */
#include "shell/Session.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/interchange/QuickBooksForms.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

// The demo database with the administrator logged in, as the desktop program shows it.
class QuickBooksCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { StartDemoWindow(m_program, m_dir, kStart); }

    DataModule& Data() { return m_program->TheSession()->Data(); }

    // Compares whole texts, and over everything collected since the fixture was built, so a match
    // does not tell at which step the text was shown.
    [[nodiscard]] bool Said(const QString& text) const {
        const std::vector<QString>& texts = m_messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(QuickBooksCommandsTest, ImportAndExportRunThroughTheirDialogs) {
    const QString timer = m_dir.File(QStringLiteral("timer.iif"));
    {
        // The scope closes the file, and so flushes it, before the import opens it.
        QFile f(timer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two employees differ in the last field: the one with N is imported, the one with Y
        // is left out, which gives the count of 1 in the message below.
        f.write(
            "TIMERHDR\t8\t0\tDemo Company\tN\tN\t1111\r\n"
            "EMP\tQuinn Quick\t\t\tQQ\t\t\t\t\tN\r\n"
            "EMP\tHidden Hal\t\t\tHH\t\t\t\t\tY\r\n");
    }
    // Before an import the export is refused.
    m_program->RunCommand(QStringLiteral("cmExportQuickbooks"));
    QTest::qWait(50);
    EXPECT_TRUE(Said(QStringLiteral("You must first import timer lists from Quickbooks Pro")));

    DialogScript importing;
    importing.On<ImpQBForm>("Import from Quickbooks Pro", [&](ImpQBForm& form) {
        auto& inactiveJobs = Child<QCheckBox>(form, "InactiveJobs");
        EXPECT_TRUE(inactiveJobs.isEnabled());
        // Unticking ImpJobs must disable InactiveJobs at once, hence the look at that box before
        // and after.
        Child<QCheckBox>(form, "ImpJobs").setChecked(false);
        EXPECT_FALSE(inactiveJobs.isEnabled());
        Child<QLineEdit>(form, "qbPath").setText(timer);
        Child<QPushButton>(form, "ok").click();
    });
    m_program->RunCommand(QStringLiteral("cmImportQuickbooks"));
    ASSERT_TRUE(importing.Done());
    QTest::qWait(50);
    EXPECT_TRUE(Said(QStringLiteral("1 Employees; 0 Jobs; 0 Phases imported or updated from Quickbooks")));
    // An empty record of the table for FindImage to work on; the checks use only its yes or no.
    Record quinn = Data().Per().NewImage();
    EXPECT_TRUE(Data().Per().FindImage(Per::ID, QStringLiteral("QQ"), quinn));
    EXPECT_FALSE(Data().Per().FindImage(Per::ID, QStringLiteral("HH"), quinn));

    const QString out = m_dir.File(QStringLiteral("ExportQB.iif"));
    DialogScript exporting;
    // The export form is answered twice, first with dates it refuses and then with good ones; only
    // the second round leads on to the save dialog.
    exporting
        .On<ExpQBForm>("Export to Quickbooks",
                       [&](ExpQBForm& form) {
                           auto& end = Child<QDateEdit>(form, "EndDate");
                           // One day before whatever start the form opened with, so the period is
                           // reversed without knowing that date.
                           end.setDate(Child<QDateEdit>(form, "StartDate").date().addDays(-1));
                           Child<QCheckBox>(form, "ViewAfter").setChecked(false);
                           EXPECT_GT(Child<QComboBox>(form, "EmpLookup").count(), 1);
                           Child<QPushButton>(form, "ok").click();
                       })
        .On<ExpQBForm>("Export to Quickbooks, after the refusal",
                       [&](ExpQBForm& form) {
                           // 10 March less 14 days is 24 February, the start date expected in the
                           // view state at the end.
                           Child<QDateEdit>(form, "StartDate").setDate(kStart.date().addDays(-14));
                           Child<QDateEdit>(form, "EndDate").setDate(kStart.date());
                           Child<QPushButton>(form, "ok").click();
                       })
        .On<QFileDialog>("Save Exported Data as", [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Exported Data as"));
            dialog.selectFile(out);
            // QFileDialog keeps its own accept, which checks the name, behind the one of QDialog.
            static_cast<QDialog&>(dialog).accept();
        });
    m_program->RunCommand(QStringLiteral("cmExportQuickbooks"));
    ASSERT_TRUE(exporting.Done());
    EXPECT_TRUE(Said(QStringLiteral("Starting date must be before ending date")));

    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("!TIMERHDR\t")) << bytes.left(200).toStdString();
    // Company and number are those of the imported header line, while its two N fields come out as
    // Y and a space precedes 8 and 0.
    EXPECT_TRUE(bytes.contains("TIMERHDR\t 8\t 0\tDemo Company\tY\tY\t1111\r\n"));
    // The line break in the pattern ties the match to the start of a line, so a heading such as
    // "!TIMEACT" would not count.
    EXPECT_GT(bytes.count("\r\nTIMEACT\t"), 0);
    const std::vector<Record> marked = Data().Times().Select(Query().Equals(Times::Exported, true));
    EXPECT_FALSE(marked.empty());
    const ViewState& view = m_program->Window()->ViewKeeper().State();
    // The path is kept as a folder with its separator at the end, since the bare file name is
    // simply appended to it.
    EXPECT_EQ(view.qbPath + QStringLiteral("ExportQB.iif"), out);
    EXPECT_EQ(view.startDate, kStart.date().addDays(-14));
}

}  // namespace
}  // namespace horvik::ui
