/*
 * Describes the employee table as one list that yields both the field declarations and
 * DefinePerFields. DefinePer in the .cpp calls that function and then adds the indexes on Link, ID
 * and ScanID, while DescribePer sets the form class and caption on a table object. The table is
 * keyed by Link, unlike the location table, which is keyed by its number. Links to other records,
 * such as the department, default job and default phase, are held as link fields in the employee's
 * own record.
 */
#pragma once

#include "store/schema/FieldList.h"

namespace horvik {

// Known by name only, since DescribePer takes a reference; the .cpp pulls in the full class.
class Tdb;

// One record per employee: identity, log-in, identification, schedule, the settings that override the
// location's ("OR" fields), pay rates, overtime thresholds, accrual balances and payroll export codes.
// The audit block comes first, so the Link index is declared after "Updated".
#define HORVIK_PER_FIELDS(X)                                                                                 \
    HORVIK_AUDIT_FIELDS(X)                                                                                   \
    X(Link, "Link", schema::RequiredLink())                                                                  \
    X(ID, "ID", schema::RequiredText())                                                                      \
    X(Active, "Active", schema::Boolean())                                                                   \
    X(Selected, "Selected", schema::Boolean())                                                               \
    X(Name, "Name", schema::Text(60))                                                                        \
    X(Title, "Title", schema::Text(60))                                                                      \
    X(Address1, "Address 1", schema::Text(80))                                                               \
    X(Address2, "Address 2", schema::Text(40))                                                               \
    X(City, "City", schema::Text(30))                                                                        \
    X(State, "State", schema::Text(30))                                                                      \
    X(ZipCode, "Zip Code", schema::Text(20))                                                                 \
    X(HomePhone, "Home Phone", schema::Text(20))                                                             \
    X(CellularPhone, "Cellular Phone", schema::Text(20))                                                     \
    X(PagerPhone, "Pager Phone", schema::Text(20))                                                           \
    X(OtherPhone, "Other Phone", schema::Text(20))                                                           \
    X(TelePIN, "TelePIN", schema::Integer())                                                                 \
    X(TeleID, "TeleID", schema::Integer())                                                                   \
    X(DataTelID, "DataTelID", schema::Text(7))                                                               \
    X(ScanID, "ScanID", schema::Text(20))                                                                    \
    X(ORScanDlg, "ORScanDlg", schema::Boolean())                                                             \
    X(ScanDlg, "ScanDlg", schema::Boolean())                                                                 \
    X(Sex, "Sex", schema::Enum("Unknown,Male,Female"))                                                       \
    X(Marital, "Marital", schema::Enum("Unknown,Married,Single"))                                            \
    X(ClockInBy, "Clock in by", schema::TimeField())                                                         \
    X(ClockOutBy, "Clock out by", schema::TimeField())                                                       \
    X(Force, "Force", schema::Boolean())                                                                     \
    X(Lunchby, "Lunchby", schema::TimeField())                                                               \
    X(ReturnLunchby, "ReturnLunchby", schema::TimeField())                                                   \
    X(EnforceLunch, "EnforceLunch", schema::Boolean())                                                       \
    X(Spouse, "Spouse", schema::Text(40))                                                                    \
    X(TaxID, "Tax ID", schema::Text(20))                                                                     \
    X(ORRounding, "OR Rounding", schema::Boolean())                                                          \
    X(UseRounding, "UseRounding", schema::Boolean())                                                         \
    X(RoundPause, "RoundPause", schema::Boolean())                                                           \
    X(RoundTime, "Round Time", schema::Integer())                                                            \
    X(PerRoundMethod, "Per Round Method", schema::Enum("Average,Up,Down"))                                   \
    X(UseRoundingOut, "UseRoundingOut", schema::Boolean())                                                   \
    X(RoundTimeOut, "Round Time Out", schema::Integer())                                                     \
    X(PerRoundMethodOut, "Per Round Method Out", schema::Enum("Average,Up,Down"))                            \
    X(ORAutoOut, "OR Auto Out", schema::Boolean())                                                           \
    X(UseAutoOut, "Use Auto Out", schema::Boolean())                                                         \
    X(ORAutoHrs, "OR Auto Hrs", schema::Boolean())                                                           \
    X(UseAutoHrs, "Use Auto Hrs", schema::Boolean())                                                         \
    X(ORAskLunch, "OR Ask Lunch", schema::Boolean())                                                         \
    X(LunchMethod, "LunchMethod", schema::Enum("Don't Ask,Minutes entry,Select from list"))                  \
    X(ORAutoLunch, "OR Auto Lunch", schema::Boolean())                                                       \
    X(UseAutoLunch, "Use Auto Lunch", schema::Boolean())                                                     \
    X(AutoLunch, "Auto lunch", schema::Float(7, 2))                                                          \
    X(LunchTime, "LunchTime", schema::TimeField())                                                           \
    X(LunchDed, "LunchDed", schema::Integer())                                                               \
    X(MaxLunch, "MaxLunch", schema::Integer())                                                               \
    X(MinLunch, "MinLunch", schema::Integer())                                                               \
    X(AllowPwd, "AllowPwd", schema::Boolean())                                                               \
    X(ORAutoBreak, "ORAutoBreak", schema::Boolean())                                                         \
    X(UseAutoBreak, "UseAutoBreak", schema::Boolean())                                                       \
    X(AutoBreak, "AutoBreak", schema::Float(7, 2))                                                           \
    X(BreakTime, "BreakTime", schema::TimeField())                                                           \
    X(BreakDed, "BreakDed", schema::Integer())                                                               \
    X(MaxBreak, "MaxBreak", schema::Integer())                                                               \
    X(ORAskOutTime, "ORAskOutTime", schema::Boolean())                                                       \
    X(AskOutTime, "AskOutTime", schema::Boolean())                                                           \
    X(AskOutHrs, "AskOutHrs", schema::Float(7, 2))                                                           \
    X(AutoOut, "AutoOut", schema::TimeField())                                                               \
    X(AutoOut2, "AutoOut2", schema::TimeField())                                                             \
    X(AutoOutHrs, "AutoOutHrs", schema::Float(7, 2))                                                         \
    X(HoursToWork, "HoursToWork", schema::Float(7, 2))                                                       \
    X(ORMgrOut, "OR MgrOut", schema::Boolean())                                                              \
    X(UseMgrOut, "UseMgrOut", schema::Boolean())                                                             \
    X(MgrOutHrs, "MgrOutHrs", schema::Float(7, 2))                                                           \
    X(HomeLocation, "Home Location", schema::Word())                                                         \
    X(EmergencyContact, "Emergency Contact", schema::Text(20))                                               \
    X(EmergencyPhone, "Emergency Phone", schema::Text(20))                                                   \
    X(Password, "Password", schema::SecretText(128))                                                         \
    X(Sec, "Sec", schema::RequiredLink())                                                                    \
    X(LockedOut, "Locked Out", schema::Boolean())                                                            \
    X(Dept, "Dept", schema::LinkField())                                                                     \
    X(OvertimeTH, "Overtime TH", schema::Float(7, 2))                                                        \
    X(DoubleTimeTH, "DoubleTime TH", schema::Float(7, 2))                                                    \
    X(DailyOTTH, "Daily OT TH", schema::Float(7, 2))                                                         \
    X(DailyDTTH, "Daily DT TH", schema::Float(7, 2))                                                         \
    X(HourlyRate, "Hourly Rate", schema::MoneyField())                                                       \
    X(SatRate, "SatRate", schema::Enum("Regular,Overtime,Doubletime"))                                       \
    X(SatTH, "SatTH", schema::Float(7, 2))                                                                   \
    X(SatMins, "SatMins", schema::Integer())                                                                 \
    X(SunTH, "SunTH", schema::Float(7, 2))                                                                   \
    X(SunMins, "SunMins", schema::Integer())                                                                 \
    X(SunRate, "SunRate", schema::Enum("Regular,Overtime,Doubletime"))                                       \
    X(OTRate, "OT Rate", schema::MoneyField())                                                               \
    X(MultiplyOT, "Multiply OT", schema::Boolean())                                                          \
    X(DTRate, "DT Rate", schema::MoneyField())                                                               \
    X(MultiplyDT, "Multiply DT", schema::Boolean())                                                          \
    X(VacationRate, "Vacation Rate", schema::MoneyField())                                                   \
    X(MultiplyVac, "Multiply Vac", schema::Boolean())                                                        \
    X(HolidayRate, "Holiday Rate", schema::MoneyField())                                                     \
    X(MultiplyHol, "Multiply Hol", schema::Boolean())                                                        \
    X(LunchRate, "Lunch Rate", schema::MoneyField())                                                         \
    X(MultiplyLunch, "Multiply Lunch", schema::Boolean())                                                    \
    X(BreakRate, "Break Rate", schema::MoneyField())                                                         \
    X(MultiplyBreak, "Multiply Break", schema::Boolean())                                                    \
    X(SickRate, "Sick Rate", schema::MoneyField())                                                           \
    X(MultiplySick, "Multiply Sick", schema::Boolean())                                                      \
    X(VacAccrued, "VacAccrued", schema::Float(7, 2))                                                         \
    X(SickAccrued, "SickAccrued", schema::Float(7, 2))                                                       \
    X(VacAccruedTotal, "VacAccruedTotal", schema::Float(7, 2))                                               \
    X(SickAccruedTotal, "SickAccruedTotal", schema::Float(7, 2))                                             \
    X(VactoAccrue, "VactoAccrue", schema::Float(10, 6))                                                      \
    X(SicktoAccrue, "SicktoAccrue", schema::Float(10, 6))                                                    \
    X(VacInterval, "VacInterval", schema::Float(7, 2))                                                       \
    X(SickInterval, "SickInterval", schema::Float(7, 2))                                                     \
    X(SickTaken, "SickTaken", schema::Float(7, 2))                                                           \
    X(VacTaken, "VacTaken", schema::Float(7, 2))                                                             \
    X(LastAccrual, "LastAccrual", schema::DateTimeField())                                                   \
    X(CountVac, "CountVac", schema::Boolean())                                                               \
    X(CountHol, "CountHol", schema::Boolean())                                                               \
    X(CountOT, "CountOT", schema::Boolean())                                                                 \
    X(HolOT, "HolOT", schema::Boolean())                                                                     \
    X(VacOT, "VacOT", schema::Boolean())                                                                     \
    X(MaxVac, "MaxVac", schema::Float(7, 2))                                                                 \
    X(MaxSick, "MaxSick", schema::Float(7, 2))                                                               \
    X(PauseKeepJob, "Pause Keep Job", schema::Boolean())                                                     \
    X(LunchKeepJob, "Lunch Keep Job", schema::Boolean())                                                     \
    X(BreakKeepJob, "Break Keep Job", schema::Boolean())                                                     \
    X(RegJobRate, "Reg Job Rate", schema::Boolean())                                                         \
    X(OTJobRate, "OT Job Rate", schema::Boolean())                                                           \
    X(DTJobRate, "DT Job Rate", schema::Boolean())                                                           \
    X(LunchJobRate, "Lunch Job Rate", schema::Boolean())                                                     \
    X(BreakJobRate, "Break Job Rate", schema::Boolean())                                                     \
    X(VacJobRate, "Vac Job Rate", schema::Boolean())                                                         \
    X(HolJobRate, "Hol Job Rate", schema::Boolean())                                                         \
    X(SickJobRate, "Sick Job Rate", schema::Boolean())                                                       \
    X(PayPeriod, "Pay Period", schema::Enum("Daily,Weekly,Bi Weekly,Semi Monthly,Monthly,Quarterly,Yearly")) \
    X(RecordBreaks, "Record Breaks", schema::Boolean())                                                      \
    X(RecordPauses, "Record Pauses", schema::Boolean())                                                      \
    X(BirthDate, "Birth Date", schema::DateField())                                                          \
    X(HiredDate, "Hired Date", schema::DateField())                                                          \
    X(Terminated, "Terminated", schema::DateField())                                                         \
    X(HideIn, "HideIn", schema::Boolean())                                                                   \
    X(DefaultJob, "Default Job", schema::LinkField())                                                        \
    X(DefaultPhase, "Default Phase", schema::LinkField())                                                    \
    X(Mail, "Mail", schema::LinkField())                                                                     \
    X(QBStamp, "QBStamp", schema::Text(12))                                                                  \
    X(ExptoPayroll, "ExptoPayroll", schema::Boolean())                                                       \
    X(ADPID, "ADPID", schema::Text(20))                                                                      \
    X(PayChexID, "PayChexID", schema::Text(6))                                                               \
    X(EasypayID, "EasypayID", schema::Text(6))                                                               \
    X(PayrollCSid, "PayrollCSid", schema::Text(6))                                                           \
    X(PayrollCSDept, "PayrollCSDept", schema::Text(4))                                                       \
    X(RegCSid, "RegCSid", schema::Text(2))                                                                   \
    X(VacCSid, "VacCSid", schema::Text(2))                                                                   \
    X(HolCSid, "HolCSid", schema::Text(2))                                                                   \
    X(SickCSid, "SickCSid", schema::Text(2))                                                                 \
    X(SharpID, "SharpID", schema::Text(20))                                                                  \
    X(Email, "Email", schema::Text(100))                                                                     \
    X(FptDP, "FptDP", schema::Blob())                                                                        \
    X(FPT, "FPT", schema::Blob())                                                                            \
    X(Notes, "Notes", schema::Memo())
// Generates the declarations for Per from the list above. Column names keep their own spacing and
// case, so HomeLocation is "Home Location" and ORAutoOut is "OR Auto Out", but ORAutoBreak is
// "ORAutoBreak"; copy the string from the list and do not derive it from the C++ name. Link, ID
// and Sec use the required builders, while links such as Dept, DefaultJob and Mail use the plain
// one. A name shared with Loc does not promise the same type: RoundTime and RoundTimeOut are
// Integer here and Word there. The rounding choices do agree, with Average, Up and Down in the
// same order in both tables.
HORVIK_DECLARE_FIELDS(Per, HORVIK_PER_FIELDS)

namespace schema {

// Fills the definition in two steps, fields first and then indexes. The index columns are given as
// text, so a change to the column strings "Link", "ID" or "ScanID" has to be repeated in the .cpp.
// Other fields can be added through the list alone, with a backslash on every entry but the last.
// A setting that should exist per location and per employee needs an entry in both lists, since
// nothing ties the two together: UseRounding, LunchDed and MaxBreak, for example, are declared
// once in each. The block size is not set here, unlike in DefineLoc.
void DefinePer(TableDef& def);
// Touches only the form class and the caption "Employee" of the table object, so the order of this
// call and DefinePer does not matter to either function's own work.
void DescribePer(Tdb& table);

}  // namespace schema
}  // namespace horvik
