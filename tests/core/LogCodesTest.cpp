/*
 * Pins the numbers of the log codes and the texts that LogCodeText gives for them. The first test
 * walks the unbroken run from 1 to 29, the second probes numbers around that run, and the third
 * checks four queue codes that lie above it. LogCodeText takes a plain int, so numbers without a
 * text of their own must also give a fixed result: "Status" above the run, and an empty text at
 * zero and below.
 */
#include "core/LogCodes.h"

#include <gtest/gtest.h>

namespace horvik {
namespace {

TEST(LogCodesTest, EveryCodeHasItsText) {
    const struct {
        int number;
        LogCode code;
        const char* text;
    } cases[] = {
        {1, LogCode::DeleteRecord, "Delete record"},
        {2, LogCode::ChangeRecord, "Change record"},
        {3, LogCode::ReadEmail, "Read Email"},
        {4, LogCode::AddRecord, "Add record"},
        {5, LogCode::ComputerTimeCorrected, "Computer time corrected"},
        {6, LogCode::CommunicationsError, "Communications error"},
        {7, LogCode::ExportToQuickbooks, "Export to Quickbooks"},
        {8, LogCode::ImportFromFile, "Import from file"},
        {9, LogCode::ExportToFile, "Export to file"},
        {10, LogCode::QuitProgram, "Quit Horvik"},
        {11, LogCode::UserLogin, "User login"},
        {12, LogCode::UserLogout, "User logout"},
        {13, LogCode::ComputerTimeChanged, "Computer time changed"},
        {14, LogCode::BackupError, "Backup error"},
        {15, LogCode::RestoreData, "Restore data"},
        {16, LogCode::StartProgram, "Start Horvik"},
        {17, LogCode::GeneralError, "General Error"},
        {18, LogCode::UpdateFromRemoteServer, "Update data from remote server"},
        {19, LogCode::ImportChangedData, "Import changed data"},
        {20, LogCode::ManuallyAddTimeRecord, "Manually Add Time Record"},
        {21, LogCode::BackupFailed, "Backup Failed"},
        {22, LogCode::AccrueVacationSick, "Accrue Vacation/Sick"},
        {23, LogCode::DrugTestClockIn, "Selected for drug test when clocking in"},
        {24, LogCode::DrugTestClockOut, "Selected for drug test when clocking out"},
        {25, LogCode::ExportToAdp, "Export to ADP"},
        {26, LogCode::ExportToSharpPayroll, "Export to Sharp Payroll"},
        {27, LogCode::Error, "Error"},
        {28, LogCode::Status, "Status"},
        {29, LogCode::Information, "Information"},
    };
    // The loop would also pass with a row missing, so the count is checked first.
    ASSERT_EQ(std::size(cases), 29u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The number is written out in the table and not taken from the enum, so an enumerator
        // whose value shifts fails here.
        EXPECT_EQ(static_cast<int>(c.code), c.number);
        EXPECT_EQ(LogCodeText(c.number), QString::fromLatin1(c.text));
    }
}

TEST(LogCodesTest, CodesOutsideTheTable) {
    for (int code : {30, 35, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(LogCodeText(code), QStringLiteral("Status"));
    }
    // Zero and below give no text at all, unlike the numbers above the table. ProgramLogTest
    // depends on this: with code 0 or -1 a log line goes straight from the time to the message.
    for (int code : {0, -1, -28}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(LogCodeText(code).isEmpty());
    }
}

TEST(LogCodesTest, TheQueueCodesAboveTheTableHaveTheirOwnTexts) {
    const struct {
        LogCode code;
        const char* text;
    } cases[] = {
        {LogCode::QueuedPunchSent, "Queued punch sent"},
        {LogCode::QueuedPunchRefused, "Queued punch refused"},
        {LogCode::QueuedPunchDiscarded, "Queued punch discarded"},
        {LogCode::QueuedPunchRecorded, "Queued punches made a time record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The queue codes must stay clear of the numbers 1 to 29 used by the table in the first
        // test.
        EXPECT_GT(static_cast<int>(c.code), 29);
        EXPECT_EQ(LogCodeText(static_cast<int>(c.code)), QString::fromLatin1(c.text));
    }
    // 39 and 44 belong to none of the queue codes, so they fall back to "Status" as 30 and 35 do.
    EXPECT_EQ(LogCodeText(39), QStringLiteral("Status"));
    EXPECT_EQ(LogCodeText(44), QStringLiteral("Status"));
}

}  // namespace
}  // namespace horvik
