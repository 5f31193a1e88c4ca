/*
 * Runs TExpForm against the fixture's database and checks what it leaves behind: the files or
 * archive in m_out, the records that stay in the Times and Log tables, and the questions and
 * messages recorded by m_ui. A test sets type, employee, compression and deletion on the form,
 * queues answers in m_ui, and then calls BitBtn1Click, which does the export and the deletion in
 * one go. Its return value tells whether the dialog may close; whether anything was written or
 * aborted has to be asked of the form afterwards.
 */
#include "core/LogCodes.h"
#include "core/Version.h"
#include "core/Zip.h"
#include "interchange/DataExchangeFixture.h"
#include "interchange/DataExport.h"
#include "interchange/dbase/DBaseFile.h"
#include "store/TableFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <string>

namespace horvik::test {
namespace {

class DataExport : public DataExchangeFixture {
protected:
    std::unique_ptr<TExpForm> Form(QDate from = QDate(2026, 12, 1), QDate to = QDate(2026, 12, 10)) {
        auto form = std::make_unique<TExpForm>(Context(), from, to);
        form->SetFileEdit(m_out.Path());
        return form;
    }
};

TEST_F(DataExport, FileEditFollowsTypeDatesAndCompress) {
    std::unique_ptr<TExpForm> form = Form();
    form->SetFileEdit(QStringLiteral("/srv/exports/"));
    form->SetCompress(true);
    // The archive name is put after the folder. For the native type two spaces stand next to each
    // other; for dBase the type's name stands between them.
    EXPECT_EQ(form->FileEdit(), QStringLiteral("/srv/exports/Export  2026-12-01 thru 2026-12-10.Zip"));
    form->SetExpType(TableFileType::DBase);
    form->SetEndDate(QDate(2026, 12, 31));
    EXPECT_EQ(form->FileEdit(), QStringLiteral("/srv/exports/Export dBase 2026-12-01 thru 2026-12-31.Zip"));
    EXPECT_EQ(form->SelectChoice().title, QStringLiteral("Save Exported Data as"));
    form->SetCompress(false);
    EXPECT_EQ(form->FileEdit(), QStringLiteral("/srv/exports/"));
    EXPECT_TRUE(form->SelectChoice().folder);
    EXPECT_EQ(form->SelectChoice().title, QStringLiteral("Select Export Path"));
}

TEST_F(DataExport, AllEmployeesWriteTheRangeAndEveryTableItRefersTo) {
    std::unique_ptr<TExpForm> form = Form();
    ASSERT_TRUE(form->BitBtn1Click());
    EXPECT_TRUE(form->ExportWritten());
    QStringList names;
    for (const QString& f : form->FilesWritten()) names << QFileInfo(f).fileName();
    // Sent holds one record, User one; ID never goes.
    EXPECT_EQ(names, QStringList({"Times.hvt", "Log.hvt", "Per.hvt", "Acct.hvt", "Est.hvt", "Mail.hvt", "Sent.hvt",
                                  "Loc.hvt", "User.hvt", "In.hvt", "Dept.hvt", "SP.hvt"}));
    // Days 1, 4, 7 and 10 for two employees.
    EXPECT_EQ(TableFile(m_out.File(QStringLiteral("Times.hvt"))).RecordCount(), 8);
    // The run's own entry heads the log, in seven lines.
    const std::vector<Record> log = All(m_data->Log());
    const auto entry = std::find_if(log.begin(), log.end(), [](const Record& r) {
        return r.Int(LogTable::Code) == static_cast<int>(LogCode::ExportToFile);
    });
    ASSERT_NE(entry, log.end());
    // One line for each setting of the run, parted by CR LF with none at the end. The dates are
    // day first, so 01/12 is 1 December.
    EXPECT_EQ(entry->Text(LogTable::Data),
              QStringLiteral("Dates: 01/12/2026 thru 10/12/2026\r\nEmployee: All\r\nDestination: ") + m_out.Path() +
                  QStringLiteral("\r\nType: Horvik native\r\nCompress: No\r\nDelete Log: No\r\nDelete Time: No"));
}

// m_ann has no Times records from 20 to 31 December. The click still returns true, as the run is
// over, and ExportWritten tells that it came to nothing; even the lookup tables are left out.
TEST_F(DataExport, OneEmployeeWithoutTimesWritesNoFileAtAll) {
    std::unique_ptr<TExpForm> form = Form(QDate(2026, 12, 20), QDate(2026, 12, 31));
    form->SetEmpLookup(m_ann);
    ASSERT_TRUE(form->BitBtn1Click());
    EXPECT_FALSE(form->ExportWritten());
    EXPECT_TRUE(FilesIn(m_out.Path()).isEmpty());
}

TEST_F(DataExport, OneEmployeeWritesTheEmployeeAndTheLookups) {
    std::unique_ptr<TExpForm> form = Form();
    form->SetEmpLookup(m_ann);
    form->SetExpType(TableFileType::DBase);
    ASSERT_TRUE(form->BitBtn1Click());
    // With one employee chosen, Log, Mail and User stay out. Per and Times bring a DBT memo file
    // beside their DBF.
    EXPECT_EQ(FilesIn(m_out.Path()),
              QStringList({"Acct.DBF", "Dept.DBF", "Est.DBF", "Per.DBF", "Per.DBT", "Times.DBF", "Times.DBT"}));
    std::unique_ptr<DBaseFile> per = DBaseFile::Open(m_out.Path(), QStringLiteral("Per"), m_db->Formats(), QDate());
    EXPECT_EQ(per->RecordCount(), 1);
}

// Deletion after the export removes what the export wrote, nothing more.
struct DeleteCase {
    const char* name;
    bool compress;
    bool oneEmployee;
    bool delTime;
    // Has no effect when one employee is exported, since the Log table is then not written.
    bool delLog;
    int timesLeft;  // of 10 (plus the record just after the range)
    bool logEmptied;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DataExportDeletion : public DataExport, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DataExportDeletion, RemovesExactlyTheExportedRange) {
    const DeleteCase& c = GetParam();
    // Past the exported end (end + 0.99999999 day) but before end + 0.999999999 day.
    AddTime(m_bob, HoursType::Regular, DateTime::FromDate(QDate(2026, 12, 10)).AddDays(0.9999999995), At(11, 2));
    // Counted after the extra record is added and before the run writes its own entry, so the
    // difference below belongs to the export.
    const std::int64_t logBefore = Count(m_data->Log());
    std::unique_ptr<TExpForm> form = Form();
    form->SetCompress(c.compress);
    if (c.compress) form->SetFileEdit(m_out.File(QStringLiteral("out.zip")));
    if (c.oneEmployee) form->SetEmpLookup(m_ann);
    form->SetDelTime(c.delTime);
    form->SetDelLog(c.delLog);
    ASSERT_TRUE(form->BitBtn1Click());
    ASSERT_TRUE(form->ExportWritten());
    EXPECT_EQ(Count(m_data->Times()), c.timesLeft + 1);
    if (c.logEmptied) {
        // Only the export's own entry of today is left outside the range.
        EXPECT_LT(Count(m_data->Log()), logBefore);
    } else {
        // The one new entry is the run's own; deleting Times records adds none to the log.
        EXPECT_EQ(Count(m_data->Log()), logBefore + 1);
    }
    // The count cannot tell which record survived. This window runs from 0.00000001 day, or 0.864
    // ms, before midnight up to midnight of the 11th, both ends left out, and holds just the extra
    // record.
    Query late;
    late.Where(Times::InDate, CompareOp::Greater, DateTime::FromDate(QDate(2026, 12, 10)).AddDays(0.99999999))
        .Where(Times::InDate, CompareOp::Less, At(11, 0));
    EXPECT_EQ(m_data->Times().Select(late).size(), 1U) << "the record after the range was deleted";
}

// The range holds 8 of the 10 records, 4 of them m_ann's, so deleting for all leaves 2 and
// deleting for one employee leaves 6.
INSTANTIATE_TEST_SUITE_P(Cases, DataExportDeletion,
                         ::testing::Values(DeleteCase{"TimesOfAll", false, false, true, false, 2, false},
                                           DeleteCase{"TimesOfAllCompressed", true, false, true, false, 2, false},
                                           DeleteCase{"LogOnly", false, false, false, true, 10, true},
                                           DeleteCase{"OneEmployeeKeepsTheLog", false, true, true, true, 6, false},
                                           DeleteCase{"NothingAsked", true, false, false, false, 10, false}),
                         [](const ::testing::TestParamInfo<DeleteCase>& param) {
                             // This becomes part of the test's name, so it must be unique and hold
                             // no spaces.
                             return std::string(param.param.name);
                         });

TEST_F(DataExport, ATableSkippedWithNoIsNotDeleted) {
    WriteFile(m_out.File(QStringLiteral("Times.hvt")), "the user's own file");
    // One answer is enough, as Times.hvt is the one file in the way. No skips that table and the
    // run goes on with the next.
    m_ui.QueueFour(FourAnswer::No);
    std::unique_ptr<TExpForm> form = Form();
    form->SetDelTime(true);
    form->SetDelLog(true);
    ASSERT_TRUE(form->BitBtn1Click());
    ASSERT_EQ(m_ui.FourQuestions().size(), 1U);
    EXPECT_EQ(m_ui.FourQuestions()[0].text, QStringLiteral("Overwrite Times.hvt ?"));
    // Deletion is decided table by table: Times was not written, so its records stay although
    // SetDelTime was set.
    EXPECT_EQ(Count(m_data->Times()), 10);
    // The log's file was written, so its entries of the range went.
    Query logInRange;
    logInRange.Range(LogTable::UpdDate, At(1, 0), At(11, 0));
    EXPECT_TRUE(m_data->Log().Select(logInRange).empty());
    EXPECT_EQ(ReadFile(m_out.File(QStringLiteral("Times.hvt"))), QByteArray("the user's own file"));
}

TEST_F(DataExport, CancelAbortsAndDeletesNothing) {
    std::unique_ptr<TExpForm> first = Form();
    ASSERT_TRUE(first->BitBtn1Click());
    m_ui.QueueFour(FourAnswer::Yes);
    // Cancel comes at the second question, after the first file has been agreed to, and must still
    // prevent the deletion of Times.
    m_ui.QueueFour(FourAnswer::Cancel);
    std::unique_ptr<TExpForm> form = Form();
    form->SetDelTime(true);
    ASSERT_TRUE(form->BitBtn1Click());
    EXPECT_TRUE(form->ExportAborted());
    EXPECT_EQ(m_ui.FourQuestions().size(), 2U);
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("Export aborted."));
    EXPECT_EQ(Count(m_data->Times()), 10);
}

TEST_F(DataExport, YesToAllAsksOnce) {
    std::unique_ptr<TExpForm> first = Form();
    ASSERT_TRUE(first->BitBtn1Click());
    // All also answers for the files still to come: 12 are in the way, one question is asked and
    // 12 are written.
    m_ui.QueueFour(FourAnswer::All);
    std::unique_ptr<TExpForm> form = Form();
    ASSERT_TRUE(form->BitBtn1Click());
    EXPECT_EQ(m_ui.FourQuestions().size(), 1U);
    EXPECT_EQ(form->FilesWritten().size(), 12);
}

TEST_F(DataExport, CompressWritesOnlyTheArchiveBesideTheUsersFiles) {
    WriteFile(m_out.File(QStringLiteral("Times.hvt")), "mine");
    std::unique_ptr<TExpForm> form = Form();
    form->SetCompress(true);
    ASSERT_TRUE(form->BitBtn1Click());
    const QString archive = m_out.File(QStringLiteral("Export  2026-12-01 thru 2026-12-10.Zip"));
    EXPECT_EQ(form->FilesWritten(), QStringList{archive});
    EXPECT_EQ(FilesIn(m_out.Path()), QStringList({"Export  2026-12-01 thru 2026-12-10.Zip", "Times.hvt"}));
    // The tables go into the archive, so the user's Times.hvt is not in their way and no question
    // comes up.
    EXPECT_TRUE(m_ui.FourQuestions().empty());
    EXPECT_EQ(ReadFile(m_out.File(QStringLiteral("Times.hvt"))), QByteArray("mine"));
    // No working folder may stay behind, hidden ones included, which entryList leaves out unless
    // asked.
    EXPECT_EQ(QDir(m_out.Path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    ZipReader zip(archive);
    EXPECT_EQ(zip.EntryCount(), 12);
    EXPECT_EQ(zip.Comment(),
              QStringLiteral("Horvik ") + VersionText() + QStringLiteral(" exported data 20261201 20261210"));

    // The archive as other tools see it.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString zipinfo = QStandardPaths::findExecutable(QStringLiteral("zipinfo"));
    if (unzip.isEmpty() || zipinfo.isEmpty()) GTEST_SKIP() << "unzip and zipinfo are not installed";
    QProcess test;
    // With -t unzip checks the entries against their checksums without writing files.
    test.start(unzip, {QStringLiteral("-t"), archive});
    ASSERT_TRUE(test.waitForFinished());
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
    QProcess info;
    info.start(zipinfo, {QStringLiteral("-z"), archive});
    ASSERT_TRUE(info.waitForFinished());
    EXPECT_TRUE(info.readAllStandardOutput().contains("exported data 20261201 20261210"));
}

TEST_F(DataExport, AnArchiveInTheWayIsReplacedOnlyWhenAllowed) {
    const QString archive = m_out.File(QStringLiteral("out.zip"));
    WriteFile(archive, "old");
    std::unique_ptr<TExpForm> form = Form();
    form->SetCompress(true);
    form->SetFileEdit(archive);
    // No answer is queued, and the question then counts as No: the click returns false and the
    // same form can be clicked again.
    EXPECT_FALSE(form->BitBtn1Click());
    EXPECT_EQ(m_ui.Questions().back().text, QStringLiteral("Overwrite ") + archive);
    EXPECT_FALSE(m_ui.Questions().back().defaultYes);
    m_ui.QueueAnswer(true);
    EXPECT_TRUE(form->BitBtn1Click());
    EXPECT_EQ(ZipReader(archive).EntryCount(), 12);
}

TEST_F(DataExport, AFolderThatCannotBeMadeKeepsTheDialogOpen) {
    WriteFile(m_out.File(QStringLiteral("file")), "a file where a folder would be");
    std::unique_ptr<TExpForm> form = Form();
    // A path cannot lead through a regular file, so making the folder sub fails.
    form->SetFileEdit(m_out.File(QStringLiteral("file/sub/")));
    EXPECT_FALSE(form->BitBtn1Click());
    EXPECT_EQ(m_ui.Messages().back().text, QStringLiteral("No valid export path selected"));
}

TEST_F(DataExport, ANumberTooWideForItsColumnFailsTheExportAndDeletesNothing) {
    // The entry lies inside the range, and its 9 digits do not fit the dBase column.
    AddLogEntry(At(5, 12), 123456789);
    const std::int64_t logBefore = Count(m_data->Log());
    std::unique_ptr<TExpForm> form = Form();
    form->SetExpType(TableFileType::DBase);
    form->SetDelLog(true);
    form->SetDelTime(true);
    try {
        form->BitBtn1Click();
        // FAIL returns from the test and does not throw, so the catch below cannot take it for the
        // expected error.
        FAIL() << "the export went through";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("dbase export error #%1").arg(DBaseFile::kNumberTooWide));
    }
    EXPECT_EQ(Count(m_data->Times()), 10);
    // The wide entry was already counted in logBefore; the one more comes from the run, although
    // it failed.
    EXPECT_EQ(Count(m_data->Log()), logBefore + 1);
    EXPECT_FALSE(QFileInfo::exists(m_out.File(QStringLiteral("Log.DBF"))));
}

}  // namespace
}  // namespace horvik::test
