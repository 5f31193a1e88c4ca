/*
 * Describes the table of locations as a single list from which the field declarations and
 * DefineLocFields are generated, so that a field's name, column and type are stated once.
 * DefineLoc in the .cpp runs the generated function and adds the block size and indexes;
 * DescribeLoc sets the display properties of a table object. The two work on different objects, a
 * TableDef for the structure and a Tdb for the screen side. Many settings here return in the
 * employee table, where a record can override them, so a change to a field often concerns
 * PerTable.h as well.
 */
#pragma once

#include "store/schema/FieldList.h"

namespace horvik {

class Tdb;

// One record per location; the Current location's record is the configuration of the whole program.
// No Link: the key is ID.
#define HORVIK_LOC_FIELDS(X)                                                                \
    HORVIK_AUDIT_FIELDS(X)                                                                  \
    X(ID, "ID", schema::Word())                                                             \
    X(Current, "Current", schema::Boolean())                                                \
    X(Name, "Name", schema::Text(40))                                                       \
    X(Addr, "Addr", schema::Text(40))                                                       \
    X(City, "City", schema::Text(40))                                                       \
    X(State, "State", schema::Text(20))                                                     \
    X(Zip, "Zip", schema::Text(20))                                                         \
    X(Phone, "Phone", schema::Text(20))                                                     \
    X(Manager, "Manager", schema::LinkField())                                              \
    X(Password, "Password", schema::Text(40))                                               \
    X(QBName, "QBName", schema::Text(80))                                                   \
    X(LastQBDate, "LastQBDate", schema::DateField())                                        \
    X(NextSync, "NextSync", schema::DateTimeField())                                        \
    X(LastSync, "LastSync", schema::DateTimeField())                                        \
    X(LastQBExport, "Last QB Export", schema::DateTimeField())                              \
    X(LastDBDate, "LastDBDate", schema::DateTimeField())                                    \
    X(QBTimeStamp, "QBTimeStamp", schema::Text(12))                                         \
    X(MasterLocation, "MasterLocation", schema::Word())                                     \
    X(WizardDone, "WizardDone", schema::Boolean())                                          \
    X(TeleEnabled, "TeleEnabled", schema::Boolean())                                        \
    X(TelePath, "TelePath", schema::Text(100))                                              \
    X(TeleFreq, "TeleFreq", schema::Integer())                                              \
    X(ServerName, "ServerName", schema::Text(100))                                          \
    X(ServerAlias, "ServerAlias", schema::Text(40))                                         \
    X(ServerProtocol, "ServerProtocol", schema::Enum("tcp,ipx"))                            \
    X(ServerLoginID, "ServerLoginID", schema::Text(20))                                     \
    X(ServerLoginPwd, "ServerLoginPwd", schema::Text(40))                                   \
    X(HomeLocOnly, "HomeLocOnly", schema::Boolean())                                        \
    X(ExtendedLog, "Extended Log", schema::Boolean())                                       \
    X(UseAutoSync, "UseAutoSync", schema::Boolean())                                        \
    X(AutoChoose, "AutoChoose", schema::Boolean())                                          \
    X(ADPCode, "ADPCode", schema::Text(20))                                                 \
    X(ADPHours3Code, "ADPHours3Code", schema::Text(20))                                     \
    X(ADPHours3Type, "ADPHours3Type", schema::Enum("Lunch,Break,Sick,Holiday,Vacation"))    \
    X(ADPHours4Code, "ADPHours4Code", schema::Text(20))                                     \
    X(ADPHours4Type, "ADPHours4Type", schema::Enum("Lunch,Break,Sick,Holiday,Vacation"))    \
    X(ADPHours5Code, "ADPHours5Code", schema::Text(20))                                     \
    X(ADPHours5Type, "ADPHours5Type", schema::Enum("Lunch,Break,Sick,Holiday,Vacation"))    \
    X(ADPGroup, "ADPGroup", schema::Boolean())                                              \
    X(PayChexClientID, "PayChexClientID", schema::Text(6))                                  \
    X(PayChexRegID, "PayChexRegID", schema::Text(2))                                        \
    X(PayChexOTID, "PayChexOTID", schema::Text(2))                                          \
    X(PaychexDTID, "PaychexDTID", schema::Text(2))                                          \
    X(PaychexLunchID, "PaychexLunchID", schema::Text(2))                                    \
    X(PaychexBreakID, "PaychexBreakID", schema::Text(2))                                    \
    X(PaychexSickID, "PaychexSickID", schema::Text(2))                                      \
    X(PaychexHolidayID, "PaychexHolidayID", schema::Text(2))                                \
    X(PaychexVacationID, "PaychexVacationID", schema::Text(2))                              \
    X(PaychexPath, "PaychexPath", schema::Text(80))                                         \
    X(PaychexUseHVRates, "PaychexUseHVRates", schema::Boolean())                            \
    X(PaychexUseZero, "PaychexUseZero", schema::Boolean())                                  \
    X(SharpPath, "SharpPath", schema::Text(80))                                             \
    X(SharpIncZero, "SharpIncZero", schema::Boolean())                                      \
    X(ShowTimeDlg, "ShowTimeDlg", schema::Boolean())                                        \
    X(SyncLoc, "Sync Loc", schema::Boolean())                                               \
    X(ChangeOff, "Change Off", schema::Boolean())                                           \
    X(SyncStart, "Sync Start", schema::TimeField())                                         \
    X(SyncEnd, "Sync End", schema::TimeField())                                             \
    X(SyncFreq, "SyncFreq", schema::Word())                                                 \
    X(SyncClock, "Sync Clock", schema::Boolean())                                           \
    X(UseTZ, "UseTZ", schema::Boolean())                                                    \
    X(UseBackup, "UseBackup", schema::Boolean())                                            \
    X(BackupFreq, "BackupFreq", schema::Integer())                                          \
    X(BackupPath, "BackupPath", schema::Text(100))                                          \
    X(LastBackup, "LastBackup", schema::DateTimeField())                                    \
    X(NextBackup, "NextBackup", schema::DateTimeField())                                    \
    X(UseRounding, "UseRounding", schema::Boolean())                                        \
    X(RoundTime, "Round Time", schema::Word())                                              \
    X(RoundPause, "RoundPause", schema::Boolean())                                          \
    X(CfgRoundMethod, "Cfg Round Method", schema::Enum("Average,Up,Down"))                  \
    X(UseRoundingOut, "UseRoundingOut", schema::Boolean())                                  \
    X(RoundTimeOut, "Round Time Out", schema::Word())                                       \
    X(CfgRoundMethodOut, "Cfg Round Method Out", schema::Enum("Average,Up,Down"))           \
    X(SOW, "SOW", schema::Enum("Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday")) \
    X(UseAutoOut, "Use Auto Out", schema::Boolean())                                        \
    X(UseAutoHrs, "Use Auto Hrs", schema::Boolean())                                        \
    X(UseAutoLunch, "Use Auto Lunch", schema::Boolean())                                    \
    X(AutoLunch, "Auto lunch", schema::Float(7, 2))                                         \
    X(LunchDed, "LunchDed", schema::Integer())                                              \
    X(LunchTime, "LunchTime", schema::TimeField())                                          \
    X(MaxLunch, "MaxLunch", schema::Integer())                                              \
    X(UseAutoBreak, "UseAutoBreak", schema::Boolean())                                      \
    X(AutoBreak, "AutoBreak", schema::Float(7, 2))                                          \
    X(BreakDed, "BreakDed", schema::Integer())                                              \
    X(BreakTime, "BreakTime", schema::TimeField())                                          \
    X(MaxBreak, "MaxBreak", schema::Integer())                                              \
    X(ForceCentury, "Force Century", schema::Boolean())                                     \
    X(ShowMail, "ShowMail", schema::Boolean())                                              \
    X(AutoOut, "AutoOut", schema::TimeField())                                              \
    X(AutoOut2, "AutoOut2", schema::TimeField())                                            \
    X(AutoOutHrs, "AutoOutHrs", schema::Float(7, 2))                                        \
    X(AutoWS, "AutoWS", schema::Text(15))                                                   \
    X(ForceAutoWS, "ForceAutoWS", schema::Boolean())                                        \
    X(AutoWSActive, "AutoWSActive", schema::DateTimeField())                                \
    X(UseMgrOut, "UseMgrOut", schema::Boolean())                                            \
    X(MgrOutHrs, "MgrOutHrs", schema::Float(7, 2))                                          \
    X(IgnoreOverlap, "IgnoreOverlap", schema::Boolean())                                    \
    X(AddBreak, "AddBreak", schema::Integer())                                              \
    X(BoClkInPwd, "boClkInPwd", schema::Boolean())                                          \
    X(BoLoginPwd, "boLoginPwd", schema::Boolean())                                          \
    X(SwitchPwd, "SwitchPwd", schema::Boolean())                                            \
    X(LockoutJob, "LockoutJob", schema::Boolean())                                          \
    X(BlankDept, "BlankDept", schema::Boolean())                                            \
    X(BoClkInDept, "boClkInDept", schema::Boolean())                                        \
    X(BoClkInJob, "boClkInJob", schema::Boolean())                                          \
    X(BoClkInPhase, "boClkInPhase", schema::Boolean())                                      \
    X(BoClkOutProd, "boClkOutProd", schema::Boolean())                                      \
    X(BoClkInNotes, "boClkInNotes", schema::Boolean())                                      \
    X(BoClkoutNotes, "boClkoutNotes", schema::Boolean())                                    \
    X(SplitDays, "SplitDays", schema::Boolean())                                            \
    X(ShowInTime, "ShowInTime", schema::Boolean())                                          \
    X(NoLunchWarn, "NoLunchWarn", schema::Float(7, 2))                                      \
    X(BoAskLunch, "boAskLunch", schema::Boolean())                                          \
    X(ExcludeZero, "ExcludeZero", schema::Boolean())                                        \
    X(MilitaryTime, "MilitaryTime", schema::Boolean())                                      \
    X(HoursFormat, "HoursFormat", schema::Enum("Short,Long,Decimal"))                       \
    X(HoursPlaces, "HoursPlaces", schema::Word())                                           \
    X(PausePwd, "PausePwd", schema::Boolean())                                              \
    X(ShowRemain, "ShowRemain", schema::Boolean())                                          \
    X(AlarmRemain, "AlarmRemain", schema::Boolean())                                        \
    X(AlarmRemainFile, "AlarmRemainFile", schema::Text(80))                                 \
    X(BreakJob, "BreakJob", schema::LinkField())                                            \
    X(BreakPhase, "BreakPhase", schema::LinkField())                                        \
    X(BreakAlarm, "BreakAlarm", schema::Boolean())                                          \
    X(BreakAlarmFile, "BreakAlarmFile", schema::Text(80))                                   \
    X(BreakAlarmMins, "BreakAlarmMins", schema::Integer())                                  \
    X(AlarmRepeat, "AlarmRepeat", schema::Integer())                                        \
    X(LunchAlarm, "LunchAlarm", schema::Boolean())                                          \
    X(LunchAlarmFile, "LunchAlarmFile", schema::Text(80))                                   \
    X(DoClockinAlert, "DoClockinAlert", schema::Boolean())                                  \
    X(ClockinAlert, "ClockinAlert", schema::Text(80))                                       \
    X(DoClockoutAlert, "DoClockoutAlert", schema::Boolean())                                \
    X(ClockOutAlert, "ClockOutAlert", schema::Text(80))                                     \
    X(DoFPAlert, "DoFPAlert", schema::Boolean())                                            \
    X(FPAlert, "FPAlert", schema::Text(80))                                                 \
    X(LunchJob, "LunchJob", schema::LinkField())                                            \
    X(LunchPhase, "LunchPhase", schema::LinkField())                                        \
    X(LunchAlarmMins, "LunchAlarmMins", schema::Integer())                                  \
    X(LockPhases, "LockPhases", schema::Boolean())                                          \
    X(AutoPauseLunch, "AutoPauseLunch", schema::Boolean())                                  \
    X(AutoPauseBreak, "AutoPauseBreak", schema::Boolean())                                  \
    X(AutoPauseJob, "AutoPauseJob", schema::Boolean())                                      \
    X(ProductionName, "ProductionName", schema::Text(30))                                   \
    X(FeAskLunch1, "feAskLunch1", schema::Word())                                           \
    X(FeAskLunch2, "feasklunch2", schema::Word())                                           \
    X(FeAskLunch3, "feasklunch3", schema::Word())                                           \
    X(FeAskLunch4, "feasklunch4", schema::Word())                                           \
    X(FeAskLunch5, "feasklunch5", schema::Word())                                           \
    X(FeAskLunch6, "feasklunch6", schema::Word())                                           \
    X(AllowNegHrs, "AllowNegHrs", schema::Boolean())                                        \
    X(BoAskLunchSel, "boAskLunchSel", schema::Boolean())                                    \
    X(AskOutTime, "AskOutTime", schema::Boolean())                                          \
    X(AskOutTimeHrs, "AskOutTimeHrs", schema::Float(6, 2))                                  \
    X(AutoUpload, "AutoUpload", schema::Boolean())                                          \
    X(ScanDlg, "ScanDlg", schema::Boolean())                                                \
    X(Refresh, "Refresh", schema::Integer())                                                \
    X(IdleLogout, "IdleLogout", schema::Integer())                                          \
    X(IdleClockout, "IdleClockout", schema::Integer())                                      \
    X(IdleClockin, "IdleClockin", schema::Boolean())                                        \
    X(IdleShutdown, "idleshutdown", schema::Integer())                                      \
    X(CloseClockout, "CloseClockout", schema::Boolean())                                    \
    X(UpdatePC, "updatepc", schema::Boolean())                                              \
    X(StartTiny, "starttiny", schema::Boolean())                                            \
    X(LockTimeout, "LockTimeout", schema::Integer())                                        \
    X(DTelRegID, "DTelRegID", schema::Text(4))                                              \
    X(DTelOTID, "DTelOTID", schema::Text(4))                                                \
    X(DTelDTID, "DTelDTID", schema::Text(4))                                                \
    X(DTelLunchID, "DTelLunchID", schema::Text(4))                                          \
    X(DTelBreakID, "DTelBreakID", schema::Text(4))                                          \
    X(DTelSickID, "DTelSickID", schema::Text(4))                                            \
    X(DTelHolidayID, "DTelHolidayID", schema::Text(4))                                      \
    X(DTelVacationID, "DTelVacationID", schema::Text(4))                                    \
    X(TestLow, "TestLow", schema::Integer())                                                \
    X(TestHigh, "TestHigh", schema::Integer())                                              \
    X(TestNotify, "TestNotify", schema::LinkField())                                        \
    X(TestIn, "TestIn", schema::Boolean())                                                  \
    X(TestOut, "TestOut", schema::Boolean())                                                \
    X(TestMsg, "TestMsg", schema::Memo())
// Expands the list above into the declarations for Loc. Each entry gives the C++ name, the column
// name and the type, and the first two can differ: LastQBExport is the column "Last QB Export",
// SyncLoc is "Sync Loc", and FeAskLunch2 is "feasklunch2" while FeAskLunch1 is "feAskLunch1". A
// lookup by text needs the column string, and code that uses the generated constant needs the C++
// name. The audit entries expand first, so ID is not the first field of the table and positions
// cannot be counted from the visible entries alone.
HORVIK_DECLARE_FIELDS(Loc, HORVIK_LOC_FIELDS)

namespace schema {

// The location record is larger than the others and needs a bigger storage block.
inline constexpr int kLocBlockSize = 8192;

// Expects a definition to fill and adds the fields before the indexes that refer to them. The
// indexes name their columns by text, "ID" and "Current", so renaming either column string in the
// list means changing DefineLoc too; the compiler will not notice a mismatch. A new plain setting
// needs only a new entry in the list. That entry must keep the trailing backslash unless it is the
// last, and a // comment between entries would swallow the lines after it, because continued lines
// are joined before comments are removed. Commas inside an Enum string or the parentheses of
// Float(7, 2) do not split the macro's arguments.
void DefineLoc(TableDef& def);
// Assigns just the form class and the record caption and leaves the rest of the table object as it
// was. It neither reads nor changes the definition, so a new column needs no change here.
void DescribeLoc(Tdb& table);

}  // namespace schema
}  // namespace horvik
