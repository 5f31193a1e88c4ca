/*
 * Runs the payroll export commands of the main window through their modal dialogs and checks the
 * file written, the period pair in the window's view state and the folder a later save dialog
 * starts in. A DialogScript is set up before the command whose dialogs it answers, and its Done is
 * read once RunCommand has returned. The first test chains three commands, so the file, folder and
 * dates left by one are the starting point of the next; the second test checks that nothing opens
 * after a log-out.
 */
#include "shell/ViewState.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/interchange/PayrollForms.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// The payroll commands of the main window on the demo data, as its administrator runs them.
class PayrollCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<DesktopProgram>(PrivateDesktop(m_dir, {QStringLiteral("demo")}, kNow));
        ASSERT_TRUE(m_program->Start());
    }

    // The live state, not a copy: a write before a command sets what its dialog shows, a read
    // afterwards tells what the dialog left.
    ViewState& Period() { return m_program->Window()->ViewKeeper().State(); }

    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

// The dialog opens over the shared period pair; OK writes the file and the pair takes the dialog's
// dates. The next export's save dialog starts in the folder of that file.
TEST_F(PayrollCommandsTest, AnExportRunsOverTheSharedPeriodAndRemembersItsFolder) {
    Period().startDate = QDate(2026, 2, 22);
    Period().endDate = QDate(2026, 3, 7);
    const QString folder = m_dir.File(QStringLiteral("payroll"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = QDir(folder).filePath(QStringLiteral("adp.csv"));

    QString title;
    QDate shownStart;
    QDate shownEnd;
    DialogScript script;
    script.On<PayrollForm>("the ADP dialog", [&](PayrollForm& form) {
        title = form.windowTitle();
        shownStart = Child<QDateEdit>(form, "StartDate").date();
        shownEnd = Child<QDateEdit>(form, "EndDate").date();
        // Only the start is changed, so the pair must go from 22 February - 7 March to 1 March - 7
        // March, with the untouched end date handed back as it was shown.
        Child<QDateEdit>(form, "StartDate").setDate(QDate(2026, 3, 1));
        Child<QLineEdit>(form, "FileEdit").setText(out);
        Child<QCheckBox>(form, "View").setChecked(false);
        Child<QPushButton>(form, "ok").click();
    });
    m_program->RunCommand(QStringLiteral("cmADPExport"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, QStringLiteral("ADP Export"));
    EXPECT_EQ(shownStart, QDate(2026, 2, 22));
    EXPECT_EQ(shownEnd, QDate(2026, 3, 7));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // readLine takes the heading line off, so the readAll after it counts the line ends of the
    // data lines alone.
    EXPECT_TRUE(written.readLine().startsWith("Co Code,Batch ID,File #,Earnings #,Reg Hours,O/T Hours"));
    EXPECT_GT(written.readAll().count("\r\n"), 0) << "a line for the demo employees' hours";
    EXPECT_EQ(Period().startDate, QDate(2026, 3, 1));
    EXPECT_EQ(Period().endDate, QDate(2026, 3, 7));

    QString dialogFolder;
    DialogScript select;
    // The form is matched twice: SelBut brings up the save dialog, and once that is rejected the
    // form is in front again and has to be closed as well.
    select.On<PayrollForm>("the EasyPay dialog", [](PayrollForm& form) { Child<QPushButton>(form, "SelBut").click(); });
    select.On<QFileDialog>("the save dialog", [&](QFileDialog& dialog) {
        dialogFolder = dialog.directory().absolutePath();
        dialog.reject();
    });
    select.On<PayrollForm>("the EasyPay dialog again", [](PayrollForm& form) { form.reject(); });
    m_program->RunCommand(QStringLiteral("cmEasyPay"));
    EXPECT_TRUE(select.Done());
    EXPECT_EQ(dialogFolder, QDir(folder).absolutePath());
    EXPECT_EQ(Period().startDate, QDate(2026, 3, 1)) << "a cancelled dialog leaves the pair";

    // OK takes the dates even when the overwrite question keeps the dialog open.
    const QByteArray before = [&out] {
        // Read before the Payroll CS command runs, as the yardstick for the last check that
        // answering no leaves the file's bytes alone.
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString asked;
    bool stayedOpen = false;
    DialogScript refused;
    refused.On<PayrollForm>("the Payroll CS dialog", [&](PayrollForm& form) {
        // The end date moves from 7 to 8 March, and the file named is the one the first export
        // wrote, which is what raises the overwrite question.
        Child<QDateEdit>(form, "EndDate").setDate(QDate(2026, 3, 8));
        Child<QLineEdit>(form, "FileEdit").setText(out);
        Child<QPushButton>(form, "ok").click();
    });
    refused.On<QMessageBox>("the overwrite question", [&](QMessageBox& box) {
        asked = box.text();
        Child<QAbstractButton>(box, "no").click();
    });
    refused.On<PayrollForm>("the Payroll CS dialog again", [&](PayrollForm& form) {
        stayedOpen = true;
        form.reject();
    });
    m_program->RunCommand(QStringLiteral("cmPayrollCS"));
    EXPECT_TRUE(refused.Done());
    EXPECT_EQ(asked, QStringLiteral("Overwrite ") + out);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Period().endDate, QDate(2026, 3, 8));
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// Without the export rights (nobody logged in) the commands open nothing.
TEST_F(PayrollCommandsTest, AProfileWithoutTheRightOpensNoDialog) {
    m_program->RunCommand(QStringLiteral("Logout"));
    for (const char* command :
         {"cmADPExport", "cmPayChexExport", "cmSharpExport", "cmPayrollCS", "cmEasyPay", "CMEXPORTDATATEL"}) {
        SCOPED_TRACE(command);
        bool opened = false;
        // A form opened by the command would run its own event loop inside RunCommand. The timer
        // still fires in that loop, notes the form and rejects it, so a failing case ends with a
        // report instead of hanging.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            if (auto* form = qobject_cast<PayrollForm*>(QApplication::activeModalWidget())) {
                opened = true;
                form->reject();
            }
        });
        watch.start(10);
        m_program->RunCommand(QString::fromLatin1(command));
        // Leaves time for about three more ticks of the timer, in case a form opens only after
        // RunCommand has returned.
        QTest::qWait(30);
        EXPECT_FALSE(opened);
    }
}

}  // namespace
}  // namespace horvik::ui
