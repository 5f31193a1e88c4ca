#pragma once

#include "core/DateTime.h"
#include "store/schema/FieldList.h"

#include <memory>

namespace horvik {

class Clock;
class Record;
class Tdb;

// The hours type of a time record (Times."Time HT") and of a clocked-in row (In."In HT").
enum class HoursType : int {
    Regular = 0,
    Overtime = 1,
    DoubleTime = 2,
    Lunch = 3,
    Break = 4,
    Pause = 5,
    Sick = 6,
    Holiday = 7,
    Vacation = 8,
    Bereavement = 9,
    Military = 10,
    Personal = 11,
    Disability = 12,
    JuryDuty = 13,
    OnCall = 14,
    ShiftDifferential1 = 15,
    ShiftDifferential2 = 16,
    Other = 17,
    Covid = 18,
};

// The Current location's hours display: HoursFormat and HoursPlaces of its record.
enum class HoursFormat : int { Short = 0, Long = 1, Decimal = 2 };
struct HoursDisplay {
    HoursFormat format = HoursFormat::Short;
    int places = 2;
};

namespace schema {

inline constexpr const char* kHoursTypeList =
    "Regular,Overtime,DoubleTime,Lunch,Break,Pause,Sick,Holiday,Vacation,Bereavement,Military,Personal,"
    "Disability,Jury Duty,On Call,Shift Differential 1,Shift Differential 2,Other,COVID";
inline constexpr const char* kTimesInfoExpression = "[per.id]+\" \"+dtos([in date])+\" \"+ttos([in date])";

}  // namespace schema

// Finished time records: one per worked or paid period of one employee.
#define HORVIK_TIMES_FIELDS(X)                                 \
    X(Link, "Link", schema::LinkKey())                         \
    HORVIK_AUDIT_FIELDS(X)                                     \
    X(Location, "Location", schema::Word())                    \
    X(InWS, "InWS", schema::Text(15))                          \
    X(OutWS, "OutWS", schema::Text(15))                        \
    X(TimeHT, "Time HT", schema::Enum(schema::kHoursTypeList)) \
    X(Job, "Job", schema::LinkField())                         \
    X(Phase, "Phase", schema::LinkField())                     \
    X(Emp, "Emp", schema::RequiredLink())                      \
    X(Dept, "Dept", schema::LinkField())                       \
    X(InDate, "In Date", schema::DateTimeField())              \
    X(OutDate, "Out Date", schema::DateTimeField())            \
    X(RealIn, "RealIn", schema::DateTimeField())               \
    X(RealOut, "RealOut", schema::DateTimeField())             \
    X(Production, "Production", schema::Float(10, 2))          \
    X(Exported, "Exported", schema::Boolean())                 \
    X(PayRate, "Pay Rate", schema::MoneyField())               \
    X(OTRate, "OT Rate", schema::MoneyField())                 \
    X(DTRate, "DT Rate", schema::MoneyField())                 \
    X(CalcOT, "CalcOT", schema::Boolean())                     \
    X(Notes, "Notes", schema::Memo())
HORVIK_DECLARE_FIELDS(Times, HORVIK_TIMES_FIELDS)

// The employees clocked in now, one row each. The audit block comes first, so the Link index is
// declared after "Updated".
#define HORVIK_IN_FIELDS(X)                                \
    HORVIK_AUDIT_FIELDS(X)                                 \
    X(Location, "Location", schema::Word())                \
    X(Link, "Link", schema::RequiredLink())                \
    X(InHT, "In HT", schema::Enum(schema::kHoursTypeList)) \
    X(Job, "Job", schema::LinkField())                     \
    X(Phase, "Phase", schema::LinkField())                 \
    X(Dept, "Dept", schema::LinkField())                   \
    X(Emp, "Emp", schema::RequiredLink())                  \
    X(InDate, "In Date", schema::DateTimeField())          \
    X(RealIn, "RealIn", schema::DateTimeField())           \
    X(DayTime, "DayTime", schema::Float(9, 0))             \
    X(WeekTime, "WeekTime", schema::Float(9, 0))           \
    X(LunchTime, "LunchTime", schema::Float(9, 0))         \
    X(PhaseRemain, "PhaseRemain", schema::Float(9, 0))     \
    X(NonQuoted, "NonQuoted", schema::Boolean())           \
    X(Notes, "Notes", schema::Memo())
HORVIK_DECLARE_FIELDS(In, HORVIK_IN_FIELDS)

// Jobs and phases in one table, told apart by AcctType; one code space for both.
#define HORVIK_ACCT_FIELDS(X)                              \
    X(Link, "Link", schema::LinkKey())                     \
    HORVIK_AUDIT_FIELDS(X)                                 \
    X(AcctType, "AcctType", schema::Enum("Job,Phase"))     \
    X(Active, "Active", schema::Boolean())                 \
    X(ID, "ID", schema::Text(101))                         \
    X(Description, "Description", schema::Text(101))       \
    X(HourlyRate, "Hourly Rate", schema::MoneyField())     \
    X(Complete, "Complete", schema::Boolean())             \
    X(ADPDescr, "ADPDescr", schema::Text(20))              \
    X(PaychexJobID, "PaychexJobID", schema::Text(12))      \
    X(QBStamp, "QBStamp", schema::Text(12))                \
    X(NoAccrueVac, "NoAccrueVac", schema::Boolean())       \
    X(NoAccrueSick, "NoAccrueSick", schema::Boolean())     \
    X(DueDate, "DueDate", schema::DateField())             \
    X(Position, "Position", schema::Word())                \
    X(TeleID, "TeleID", schema::Integer())                 \
    X(DataTelID, "DataTelID", schema::Text(14))            \
    X(DataTelET, "DataTelET", schema::Text(4))             \
    X(CalcOT, "CalcOT", schema::Boolean())                 \
    X(HoursQuoted, "HoursQuoted", schema::Float(9, 2))     \
    X(BillingAmt1, "BillingAmt1", schema::MoneyField())    \
    X(BillingAmt2, "BillingAmt2", schema::MoneyField())    \
    X(BillingAmt3, "BillingAmt3", schema::MoneyField())    \
    X(BillingMemo1, "BillingMemo1", schema::Text(30))      \
    X(BillingMemo2, "BillingMemo2", schema::Text(30))      \
    X(BillingMemo3, "BillingMemo3", schema::Text(30))      \
    X(VendorAmt1, "VendorAmt1", schema::MoneyField())      \
    X(VendorAmt2, "VendorAmt2", schema::MoneyField())      \
    X(VendorAmt3, "VendorAmt3", schema::MoneyField())      \
    X(VendorAmt4, "VendorAmt4", schema::MoneyField())      \
    X(VendorAmt5, "VendorAmt5", schema::MoneyField())      \
    X(VendorAmt6, "VendorAmt6", schema::MoneyField())      \
    X(VendorMemo1, "VendorMemo1", schema::Text(30))        \
    X(VendorMemo2, "VendorMemo2", schema::Text(30))        \
    X(VendorMemo3, "VendorMemo3", schema::Text(30))        \
    X(VendorMemo4, "VendorMemo4", schema::Text(30))        \
    X(VendorMemo5, "VendorMemo5", schema::Text(30))        \
    X(VendorMemo6, "VendorMemo6", schema::Text(30))        \
    X(EstNotComplete, "EstNotComplete", schema::Boolean()) \
    X(Nonproductive, "Nonproductive", schema::Boolean())   \
    X(NonQuoted, "NonQuoted", schema::Boolean())
HORVIK_DECLARE_FIELDS(Acct, HORVIK_ACCT_FIELDS)

// The time estimate of one phase within one job.
#define HORVIK_EST_FIELDS(X)                   \
    X(Link, "Link", schema::LinkKey())         \
    HORVIK_AUDIT_FIELDS(X)                     \
    X(Position, "Position", schema::Integer()) \
    X(Job, "Job", schema::LinkField())         \
    X(Phase, "Phase", schema::RequiredLink())  \
    X(Hours, "Hours", schema::Float(10, 2))    \
    X(Enabled, "Enabled", schema::Boolean())
HORVIK_DECLARE_FIELDS(Est, HORVIK_EST_FIELDS)

namespace schema {
inline constexpr const char* kShiftDayList = "Any Day,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday";
}  // namespace schema

// Departments with their two shift differentials.
#define HORVIK_DEPT_FIELDS(X)                                          \
    X(Link, "Link", schema::LinkKey())                                 \
    HORVIK_AUDIT_FIELDS(X)                                             \
    X(ID, "ID", schema::Text(30))                                      \
    X(Manager, "Manager", schema::LinkField())                         \
    X(PaychexDept, "PaychexDept", schema::Text(6))                     \
    X(SD1StartTime, "SD1StartTime", schema::TimeField())               \
    X(SD1EndTime, "SD1EndTime", schema::TimeField())                   \
    X(SD1StartDay, "SD1StartDay", schema::Enum(schema::kShiftDayList)) \
    X(SD1Rate, "SD1Rate", schema::MoneyField())                        \
    X(SD2StartTime, "SD2StartTime", schema::TimeField())               \
    X(SD2EndTime, "SD2EndTime", schema::TimeField())                   \
    X(SD2StartDay, "SD2StartDay", schema::Enum(schema::kShiftDayList)) \
    X(SD2Rate, "SD2Rate", schema::MoneyField())
HORVIK_DECLARE_FIELDS(Dept, HORVIK_DEPT_FIELDS)

namespace schema {

void DefineTimes(TableDef& def);
void DefineIn(TableDef& def);
void DefineAcct(TableDef& def);
void DefineEst(TableDef& def);
void DefineDept(TableDef& def);

// Screen class, record caption and info expression.
void DescribeTimes(Tdb& table);
void DescribeIn(Tdb& table);
void DescribeAcct(Tdb& table);
void DescribeEst(Tdb& table);
void DescribeDept(Tdb& table);

// Length of the period from in to out in whole seconds (half a second rounds up); 0 when either end is
// 0 or less or in is later than out. The Short format rounds further to whole minutes, 30 seconds up.
[[nodiscard]] double PeriodSeconds(DateTime in, DateTime out, HoursFormat format);
// Length of the period in hours, rounded to places decimals (at most 9) with exact halves to the even
// neighbour; 0 under the same conditions as PeriodSeconds.
[[nodiscard]] double PeriodHours(DateTime in, DateTime out, int places);

// The calculated "Seconds" and "Hours" of a time record.
[[nodiscard]] double TimesSeconds(const Record& times, const HoursDisplay& display);
[[nodiscard]] double TimesHours(const Record& times, const HoursDisplay& display);
// The same for a clocked-in row, whose period runs until now (the workstation's local time).
[[nodiscard]] double InSeconds(const Record& in, DateTime now, const HoursDisplay& display);
[[nodiscard]] double InHours(const Record& in, DateTime now, const HoursDisplay& display);

// The OnCreateFields handlers: "Seconds" and "Hours" read the display settings when they are computed,
// so a change of the Current location's settings applies at once.
void AddTimesHoursFields(Tdb& times, std::shared_ptr<const HoursDisplay> display);
void AddInHoursFields(Tdb& in, std::shared_ptr<const HoursDisplay> display, const Clock& clock);

}  // namespace schema
}  // namespace horvik
