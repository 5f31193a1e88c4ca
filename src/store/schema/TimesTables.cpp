/*
 * Defines and labels the time-keeping tables and turns two points in time into seconds and hours.
 * Each Define function adds the fields of the header's list first and then the indexes that refer
 * to them by name. Seconds and hours both start from one length in whole milliseconds and are
 * rounded separately, so the hours do not inherit the rounding of the seconds. The calculated
 * fields reach this arithmetic through small wrappers that choose the dates: a finished record
 * uses its own two, a clocked-in row ends at the clock's current time.
 */
#include "store/schema/TimesTables.h"

#include "core/Clock.h"
#include "store/Record.h"
#include "store/Tdb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace horvik::schema {

namespace {

constexpr std::int64_t kMsPerHour = 3'600'000;
// With 9 places the scaled fraction in PeriodHours is at most 3,599,999 * 10^9, about 3.6 * 10^15,
// which is well inside 64 bits.
constexpr int kMaxHoursPlaces = 9;

// The period in whole milliseconds, or nothing when it does not count. Rounding the day counts to
// milliseconds first keeps the floating-point noise of the subtraction out of the rounding rules.
std::optional<std::int64_t> PeriodMs(DateTime in, DateTime out) {
    // Equal ends pass this test and give 0 ms. The callers turn both that and the missing value
    // into 0.0.
    if (in <= DateTime() || out <= DateTime() || in > out) return std::nullopt;
    return std::llround((out.LinearDays() - in.LinearDays()) * static_cast<double>(DateTime::kMsPerDay));
}

// Integer multiplication keeps the scale exact; exponent 0 gives 1.
std::int64_t PowerOfTen(int exponent) {
    std::int64_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= 10;
    return p;
}

}  // namespace

void DefineTimes(TableDef& def) {
    DefineTimesFields(def);
    def.DefineIndex(QStringLiteral("Date"), QStringLiteral("In Date"));
    def.DefineIndex(QStringLiteral("EDT"), QStringLiteral("Emp,In Date"));
    def.DefineIndex(QStringLiteral("Job"), QStringLiteral("Job,Phase"));
}

void DefineIn(TableDef& def) {
    DefineInFields(def);
    // A few hundred short rows, each inserted and deleted by key at a punch.
    def.SetKeyOrdered(true);
    def.DefineIndex(QStringLiteral("Link"), QStringLiteral("Link"), kIndexKey | kIndexUnique | kIndexCaseInsensitive);
    def.DefineIndex(QStringLiteral("Emp"), QStringLiteral("Emp"));
    def.DefineIndex(QStringLiteral("DT"), QStringLiteral("In Date"));
    // Walked by these only to list or refresh a few hundred rows, which sorting serves as well.
    def.LeaveUnbuilt(QStringLiteral("Updated"));
    def.LeaveUnbuilt(QStringLiteral("DT"));
}

void DefineAcct(TableDef& def) {
    DefineAcctFields(def);
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique | kIndexCaseInsensitive);
    def.DefineIndex(QStringLiteral("Position"), QStringLiteral("Position"));
}

void DefineEst(TableDef& def) {
    DefineEstFields(def);
    def.DefineIndex(QStringLiteral("Job"), QStringLiteral("Job,Position"));
}

void DefineDept(TableDef& def) {
    DefineDeptFields(def);
    def.DefineIndex(QStringLiteral("ID"), QStringLiteral("ID"), kIndexUnique);
}

void DescribeTimes(Tdb& table) {
    table.screenClass = QStringLiteral("TTimeScr");
    table.recordCaption = QStringLiteral("Time Record");
    table.infoExpression = QString::fromUtf8(kTimesInfoExpression);
}

void DescribeIn(Tdb& table) {
    table.screenClass = QStringLiteral("TInScr");
    table.recordCaption = QStringLiteral("Clocked In");
    table.infoExpression = QString::fromUtf8(kTimesInfoExpression);
}

void DescribeAcct(Tdb& table) {
    table.screenClass = QStringLiteral("TAcctScr");
    table.recordCaption = QStringLiteral("Job / Phase");
}

void DescribeEst(Tdb& table) { table.recordCaption = QStringLiteral("Time Estimates"); }

void DescribeDept(Tdb& table) {
    table.screenClass = QStringLiteral("TDeptForm");
    table.recordCaption = QStringLiteral("Department");
}

double PeriodSeconds(DateTime in, DateTime out, HoursFormat format) {
    const std::optional<std::int64_t> ms = PeriodMs(in, out);
    if (!ms) return 0.0;
    std::int64_t seconds = (*ms + 500) / 1000;
    // The minute is rounded from the whole second, not from the milliseconds: 89.5 s becomes 90
    // and then 120, while 89.4 s becomes 89 and then 60. Long and Decimal both keep the whole
    // second.
    if (format == HoursFormat::Short) {
        const std::int64_t remainder = seconds % 60;
        seconds += remainder >= 30 ? 60 - remainder : -remainder;
    }
    return static_cast<double>(seconds);
}

double PeriodHours(DateTime in, DateTime out, int places) {
    const std::optional<std::int64_t> ms = PeriodMs(in, out);
    if (!ms) return 0.0;
    // Places outside the range count as the nearest bound, so -1 gives whole hours.
    const int p = std::clamp(places, 0, kMaxHoursPlaces);
    const std::int64_t scale = PowerOfTen(p);
    // Whole hours apart from the fraction, so that the scaled fraction stays inside 64 bits.
    const std::int64_t wholeHours = *ms / kMsPerHour;
    // For 7 h 20 min at 2 places the fraction is 1,200,000 * 100, which adds 33 units to 700 and
    // leaves a rest below half: 733 units, or 7.33.
    const std::int64_t scaledFraction = (*ms % kMsPerHour) * scale;
    std::int64_t units = wholeHours * scale + scaledFraction / kMsPerHour;
    const std::int64_t rest = scaledFraction % kMsPerHour;
    // Comparing twice the rest avoids a division and finds exact halves. At 2 places 18 s is 0.5
    // units and stays at the even 0, while 54 s is 1.5 units and goes up to 2, or 0.02 hours.
    if (2 * rest > kMsPerHour || (2 * rest == kMsPerHour && units % 2 != 0)) ++units;
    // One division of exact integers: 7.33 comes out as the double nearest to 7.33.
    return static_cast<double>(units) / static_cast<double>(scale);
}

double TimesSeconds(const Record& times, const HoursDisplay& display) {
    return PeriodSeconds(times.Date(Times::InDate), times.Date(Times::OutDate), display.format);
}

double TimesHours(const Record& times, const HoursDisplay& display) {
    return PeriodHours(times.Date(Times::InDate), times.Date(Times::OutDate), display.places);
}

// A row whose In Date lies after now, as when the clock was set back, gives 0 rather than a
// negative length.
double InSeconds(const Record& in, DateTime now, const HoursDisplay& display) {
    return PeriodSeconds(in.Date(In::InDate), now, display.format);
}

double InHours(const Record& in, DateTime now, const HoursDisplay& display) {
    return PeriodHours(in.Date(In::InDate), now, display.places);
}

// Each lambda holds its own share of the settings object, which therefore lives as long as the
// calculated fields do.
void AddTimesHoursFields(Tdb& times, std::shared_ptr<const HoursDisplay> display) {
    times.AddCalcField(QStringLiteral("Seconds"), FieldKind::Float,
                       [display](const Record& r) { return Value(TimesSeconds(r, *display)); });
    times.AddCalcField(QStringLiteral("Hours"), FieldKind::Float,
                       [display](const Record& r) { return Value(TimesHours(r, *display)); });
}

// The clock is captured by reference and must outlive the table's calculated fields. Each field
// asks it for the time separately, so Seconds and Hours of one row can belong to slightly
// different moments.
void AddInHoursFields(Tdb& in, std::shared_ptr<const HoursDisplay> display, const Clock& clock) {
    in.AddCalcField(QStringLiteral("Seconds"), FieldKind::Float,
                    [display, &clock](const Record& r) { return Value(InSeconds(r, clock.NowLocal(), *display)); });
    in.AddCalcField(QStringLiteral("Hours"), FieldKind::Float,
                    [display, &clock](const Record& r) { return Value(InHours(r, clock.NowLocal(), *display)); });
}

}  // namespace horvik::schema
