/*
 * Implements the formula functions that read, split and print times and turn a pair of times into
 * hours, and registers them by name with a FormulaRegistry. Each function gets the evaluator, the
 * argument count and the argument values, and leaves its result in r. The environment behind the
 * evaluator supplies the current time, the locale, and the hours format with its places. OutTime,
 * BreakHrs and EnumVal also depend on e.Last(), the field referenced last, so their result can
 * change with the record that field came from.
 */
#include "reports/formula/DateText.h"
#include "reports/formula/Registry.h"
#include "reports/functions/FunctionSupport.h"
#include "reports/functions/Functions.h"
#include "store/TableDef.h"
#include "store/Record.h"
#include "timeclock/TimeArithmetic.h"

namespace horvik {

namespace {

void Stot(Evaluator& e, int, const FValue* a, FValue& r) { r = ReadText(e, a[0], 6146, ReadTimeText); }
void Ttos(Evaluator& e, int count, const FValue* a, FValue& r) { r = PictureText(e, count, a, LongTimeText); }

void Time(Evaluator& e, int count, const FValue* a, FValue& r) {
    // The argument is optional, so count has to be tested before a[0] is read.
    const DateTime d = count > 0 ? DateArgument(e, a[0]) : e.Env().Now();
    r = FValue::Date(d.TimePart().Days());
}

void Hour(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateArgument(e, a[0]).Hour()); }
void Mins(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateArgument(e, a[0]).Minute()); }
void Secs(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateArgument(e, a[0]).Second()); }

// The formula names the start first and the end second, while HoursBetween() takes the end first.
void Hours(Evaluator& e, int, const FValue* a, FValue& r) {
    const DateTime from = DateArgument(e, a[0]);
    const DateTime to = DateArgument(e, a[1]);
    r = FValue::Number(HoursBetween(to, from, true, e.Env().Hours().places));
}

void HoursStr(Evaluator& e, int, const FValue* a, FValue& r) {
    const DateTime from = DateArgument(e, a[0]);
    const DateTime to = DateArgument(e, a[1]);
    const HoursDisplay display = e.Env().Hours();
    std::int64_t seconds = 0;
    if (display.format == HoursFormat::Decimal) {
        // The hours are taken at the displayed places first and only then turned into seconds, so
        // the text agrees with what HOURS returns: 1.33 hours become 4788 seconds, not the 4800 of
        // a full 1 h 20 min. llround() keeps a product just below a whole second from losing it.
        seconds = std::llround(HoursBetween(to, from, true, display.places) * 3600.0);
    } else {
        seconds = SecondsBetween(to, from, display.format);
    }
    r = FValue::String(HoursText(seconds, display, e.Env().Formats().Locale()));
}

void OutTime(Evaluator& e, int, const FValue* a, FValue& r) {
    const DateTime out = DateArgument(e, a[0]);
    const QLocale& locale = e.Env().Formats().Locale();
    QString text = e.Env().Hours().format == HoursFormat::Long ? LongTimeText(out, locale) : ShortTimeText(out, locale);
    const LastField& last = e.Last();
    // The day suffix needs a last referenced record whose table has an In Date field; otherwise
    // the text is the bare time.
    const int inField = last.def != nullptr ? last.def->FieldIndex(QStringLiteral("In Date")) : -1;
    if (inField >= 0 && last.record != nullptr) {
        const QDate in = last.record->Get(inField).ToDateTime().Date();
        const auto days = in.daysTo(out.Date());
        // Midnight right after the in day still counts as that day's end. In on the 3rd, out on
        // the 4th at 00:00 adds nothing, out on the 4th at 00:01 adds " + 1", and out on the 5th
        // at 00:00 adds " + 2".
        if (days >= 1 && !(days == 1 && out.TimePart().IsZero())) text += QStringLiteral(" + ") + QString::number(days);
    }
    r = FValue::String(text);
}

// The stored number of the field referenced last, when it is an enumerated one.
std::optional<std::int64_t> LastEnumValue(Evaluator& e) {
    const LastField& last = e.Last();
    if (last.def == nullptr || last.record == nullptr || last.def->Field(last.field).kind != FieldKind::Enum) {
        return std::nullopt;
    }
    return last.record->Get(last.field).ToInteger();
}

// The argument's value is not read; the field recorded last decides. Without an enumerated field
// the result is false.
void BreakHrs(Evaluator& e, int, const FValue*, FValue& r) {
    const auto v = LastEnumValue(e);
    r = FValue::Boolean(v && *v >= 3 && *v <= 5);
}

// No enumerated field gives 0, which a formula cannot tell from a stored 0.
void EnumVal(Evaluator& e, int, const FValue*, FValue& r) { r = FValue::Integer(LastEnumValue(e).value_or(0), 16); }

}  // namespace

// The width grows with the places: 3 places give width 8, the same pair RegisterTimeFunctions()
// uses for HOURS.
void RegisterHours(FormulaRegistry& r, int hoursPlaces) {
    r.RegisterFunction(QStringLiteral("Number of hours between two times"), QStringLiteral("HOURS"), 2, 2, Hours,
                       QStringLiteral("ndd"), hoursPlaces + 5, hoursPlaces);
}

// In the type strings the first letter is for the result and the rest are for the arguments, so
// "Tss" goes with a maximum of two.
void RegisterTimeFunctions(FormulaRegistry& r) {
    r.RegisterFunction(QStringLiteral("Convert string to time"), QStringLiteral("STOT"), 1, 2, Stot,
                       QStringLiteral("Tss"), 0, 0);
    r.RegisterFunction(QStringLiteral("Convert time to string"), QStringLiteral("TTOS"), 1, 2, Ttos,
                       QStringLiteral("Sts"), 0, 0);
    r.RegisterFunction(QStringLiteral("Time portion of DateTime variable"), QStringLiteral("TIME"), 0, 1, Time,
                       QStringLiteral("TD"), 0, 0);
    r.RegisterFunction(QStringLiteral("Hour number of time"), QStringLiteral("HOUR"), 1, 1, Hour, QStringLiteral("nt"), 2,
                       0);
    r.RegisterFunction(QStringLiteral("Minute number of time"), QStringLiteral("MINS"), 1, 1, Mins, QStringLiteral("nt"),
                       2, 0);
    r.RegisterFunction(QStringLiteral("Seconds number of time"), QStringLiteral("SECS"), 1, 1, Secs,
                       QStringLiteral("nt"), 2, 0);
    r.RegisterFunction(QStringLiteral("Number of hours between two times"), QStringLiteral("HOURS"), 2, 2, Hours,
                       QStringLiteral("ndd"), 8, 3);
    r.RegisterFunction(QStringLiteral("String representing number of hours worked"), QStringLiteral("HOURSSTR"), 2, 2,
                       HoursStr, QStringLiteral("sdd"), 10, 0);
    r.RegisterFunction(QStringLiteral("Clock out time in short format"), QStringLiteral("OUTTIME"), 1, 1, OutTime,
                       QStringLiteral("SD"), 12, 0);
    r.RegisterFunction(QStringLiteral("Is Break Hours"), QStringLiteral("BREAKHRS"), 1, 1, BreakHrs, QStringLiteral("bs"),
                       0, 0);
    r.RegisterFunction(QStringLiteral("Enumerated numeric value"), QStringLiteral("ENUMVAL"), 1, 1, EnumVal,
                       QStringLiteral("ns"), 0, 0);
}

}  // namespace horvik
