/*
 * These tests run the data export and import commands and check what they remember between runs.
 * The fixture starts the demo program and stores a known export period, then scripted dialogs
 * change dates and paths. One test follows a finished export into an import that reads a file back
 * from the same folder. The other ends its export dialogs without an export, once by cancelling
 * and once by declining to overwrite a file, and expects the stored period unchanged.
 */
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "shell/Session.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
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

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

QPushButton& Ok(QDialog& dialog) { return Child<QPushButton>(dialog, "ok"); }

// Export Data and Import Data on the demo data, as its administrator runs them.
class DataExchangeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<DesktopProgram>(PrivateDesktop(m_dir, {QStringLiteral("demo")}, kNow));
        ASSERT_TRUE(m_program->Start());
        // Stores a period different from the dates the tests enter, so that a kept pair and an
        // overwritten pair can be told apart. It needs the started program.
        KeepExportPeriod(*m_program, QDate(2026, 2, 22), QDate(2026, 3, 7));
    }

    bool Said(const QString& text) const {
        const auto& texts = m_messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Declared first and so destroyed last, after the program that works inside this folder.
    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

// The export opens on the shared period pair; the export that ran stores its dates into the pair and its
// folder as the export folder, where the import's file dialog then starts. Its file comes back equal.
TEST_F(DataExchangeCommandsTest, AnExportKeepsItsPeriodAndFolderForTheImport) {
    const QString folder = m_dir.File(QStringLiteral("exchange"));
    QDate shownStart;
    QDate shownEnd;
    DialogScript exportRun;
    exportRun.On<QDialog>("the export dialog", [&](QDialog& dialog) {
        // Both dates are read before the start is changed; they show what the dialog opened with.
        shownStart = Child<QDateEdit>(dialog, "StartDate").date();
        shownEnd = Child<QDateEdit>(dialog, "EndDate").date();
        // Just the start moves. The pair expected afterwards therefore mixes the new 1 March with
        // the stored end of 7 March.
        Child<QDateEdit>(dialog, "StartDate").setDate(QDate(2026, 3, 1));
        auto& file = Child<QLineEdit>(dialog, "FileEdit");
        file.clear();
        // Key clicks reach the field as a person's typing would, including the signals for edited
        // text that setText does not send.
        QTest::keyClicks(&file, folder);
        Ok(dialog).click();
    });
    m_program->RunCommand(QStringLiteral("cmBackupData"));
    ASSERT_TRUE(exportRun.Done());
    EXPECT_EQ(shownStart, QDate(2026, 2, 22));
    EXPECT_EQ(shownEnd, QDate(2026, 3, 7));
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Times.hvt"))));
    EXPECT_EQ(ExportPeriod(*m_program), std::make_pair(QDate(2026, 3, 1), QDate(2026, 3, 7)));

    QString dialogFolder;
    DialogScript importRun;
    // The steps are registered in the order the windows come up: the import's own dialog first,
    // then the file dialog it opens.
    importRun.On<QDialog>("the import dialog", [](QDialog& dialog) { Ok(dialog).click(); });
    importRun.On<QFileDialog>("the open dialog", [&](QFileDialog& dialog) {
        dialogFolder = dialog.directory().absolutePath();
        // Typed, since the open dialog lists the folder's files only once its model has read them.
        Child<QLineEdit>(dialog, "fileNameEdit").setText(QDir(folder).filePath(QStringLiteral("Dept.hvt")));
        // accept is protected in QFileDialog but public in QDialog; the cast makes the call
        // possible, and being virtual it still runs the file dialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
    m_program->RunCommand(QStringLiteral("cmImportData"));
    ASSERT_TRUE(importRun.Done());
    EXPECT_EQ(dialogFolder, QDir(folder).absolutePath());
    // The number of records read is left open by matching the end of the text; what counts is that
    // nothing was replaced or added.
    EXPECT_TRUE(std::any_of(m_messages.Texts().begin(), m_messages.Texts().end(), [](const QString& text) {
        return text.endsWith(QStringLiteral("source records read.  0 records replaced.  0 records added."));
    })) << "every department came back equal";
}

// A cancelled dialog, or an export the overwrite question keeps open, leaves the pair and the folder.
TEST_F(DataExchangeCommandsTest, AnExportThatDidNotRunKeepsThePeriod) {
    const QString archive = m_dir.File(QStringLiteral("kept.Zip"));
    // The empty file makes the export ask before overwriting, and its size of 0 serves at the end
    // as proof that nothing was written to it.
    QFile existing(archive);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    DialogScript cancelled;
    cancelled.On<QDialog>("the export dialog", [](QDialog& dialog) {
        // A changed date followed by a cancel: 1 January must not reach the stored pair.
        Child<QDateEdit>(dialog, "StartDate").setDate(QDate(2026, 1, 1));
        dialog.reject();
    });
    m_program->RunCommand(QStringLiteral("cmBackupData"));
    ASSERT_TRUE(cancelled.Done());

    DialogScript refused;
    refused.On<QDialog>("the export dialog", [&](QDialog& dialog) {
        Child<QDateEdit>(dialog, "EndDate").setDate(QDate(2026, 3, 9));
        dialog.findChild<QAbstractButton*>(QStringLiteral("Compress"))->click();
        auto& file = Child<QLineEdit>(dialog, "FileEdit");
        // The field is emptied first, as typing would otherwise be mixed with the path already in
        // it.
        file.clear();
        QTest::keyClicks(&file, archive);
        Ok(dialog).click();
    });
    QString asked;
    refused.On<QMessageBox>("the overwrite question", [&](QMessageBox& box) {
        asked = box.text();
        Child<QAbstractButton>(box, "no").click();
    });
    // Answering No brings the export dialog back, so the script needs this third step to end it;
    // otherwise the command would go on waiting for an answer.
    refused.On<QDialog>("the export dialog again", [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("TExpForm"));
        dialog.reject();
    });
    m_program->RunCommand(QStringLiteral("cmBackupData"));
    ASSERT_TRUE(refused.Done());
    // Neither the cancelled start of 1 January nor the refused end of 9 March has replaced the
    // dates from SetUp.
    EXPECT_EQ(ExportPeriod(*m_program), std::make_pair(QDate(2026, 2, 22), QDate(2026, 3, 7)));
    EXPECT_EQ(asked, QStringLiteral("Overwrite ") + QDir::toNativeSeparators(archive));
    EXPECT_EQ(QFileInfo(archive).size(), 0) << "the archive was not replaced";
    // The typed path is not remembered as the export folder either.
    EXPECT_TRUE(m_program->TheSession()->TheFolders().ChosenExport().isEmpty());
}

}  // namespace
}  // namespace horvik::ui
