#pragma once

#include <QString>

namespace horvik {

// Codes of the system log and of program log lines.
enum class LogCode : int {
    None = 0,
    DeleteRecord = 1,
    ChangeRecord = 2,
    ReadEmail = 3,
    AddRecord = 4,
    ComputerTimeCorrected = 5,
    CommunicationsError = 6,
    ExportToQuickbooks = 7,
    ImportFromFile = 8,
    ExportToFile = 9,
    QuitProgram = 10,
    UserLogin = 11,
    UserLogout = 12,
    ComputerTimeChanged = 13,
    BackupError = 14,
    RestoreData = 15,
    StartProgram = 16,
    GeneralError = 17,
    UpdateFromRemoteServer = 18,
    ImportChangedData = 19,
    ManuallyAddTimeRecord = 20,
    BackupFailed = 21,
    AccrueVacationSick = 22,
    DrugTestClockIn = 23,
    DrugTestClockOut = 24,
    ExportToAdp = 25,
    ExportToSharpPayroll = 26,
    Error = 27,
    Status = 28,
    Information = 29,
    // The workstation's punch queue; the entries name the queued punch's id.
    QueuedPunchSent = 40,
    QueuedPunchRefused = 41,
    QueuedPunchDiscarded = 42,
    QueuedPunchRecorded = 43,
};

// The text of a code; other codes above 29 read as code 28, codes below 1 have no text.
QString LogCodeText(int code);

}  // namespace horvik
