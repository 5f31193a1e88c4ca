/*
 * Implements the date functions of formulas, together with the date helpers declared for other
 * function groups. An argument passes through DateArgument, which turns text or a number into a
 * day count and has CheckedDate confine it to the supported years. The handler then works on the
 * calendar date or the week start and writes a DateTime, Integer or String into the result slot.
 * Locale, clock and start of week come from the evaluator's environment at the time of the call.
 * The registration at the end ties each handler to its name, argument counts and signature.
 */
#include "reports/formula/DateText.h"
#include "reports/formula/Registry.h"
#include "reports/functions/FunctionSupport.h"
#include "timeclock/TimeArithmetic.h"

namespace horvik {

namespace {

// 0001-01-01 and the day after 9999-12-31 as day counts.
constexpr double kFirstDay = -693593.0;
constexpr double kPastLastDay = 2958466.0;

// The calendar date of an argument, with the time of day dropped. Range errors are raised before
// the conversion, so callers can use year, month and day directly.
QDate DateOf(Evaluator& e, const FValue& v) { return DateArgument(e, v).Date(); }

// Counts days from the configured start of the week, beginning at 0. A Wednesday gives 2 when
// weeks start on Monday and 3 when they start on Sunday.
void Dow(Evaluator& e, int, const FValue* a, FValue& r) {
    const DateTime d = DateArgument(e, a[0]);
    const DateTime start = BeginningOfWeek(e, d);
    // The time of day is removed first, so an afternoon counts the same as midnight.
    r = FValue::Integer(static_cast<std::int64_t>(d.DatePart().LinearDays() - start.LinearDays()));
}

void DowStr(Evaluator& e, int, const FValue* a, FValue& r) {
    // QDate and QLocale both number the days from Monday as 1, so the configured start of week
    // plays no part in the name.
    r = FValue::String(e.Env().Formats().Locale().dayName(DateOf(e, a[0]).dayOfWeek(), QLocale::LongFormat));
}

void Week(Evaluator& e, int, const FValue* a, FValue& r) {
    r = FValue::Date(BeginningOfWeek(e, DateArgument(e, a[0])).Days());
}

void EndOfWeek(Evaluator& e, int, const FValue* a, FValue& r) {
    // The sum is checked again because six days added to a valid week start at the end of December
    // 9999 can pass the last supported day.
    r = FValue::Date(CheckedDate(e, BeginningOfWeek(e, DateArgument(e, a[0])).AddDays(6).Days()).Days());
}

// Midnight of the given day, as a formula value.
FValue DateValue(const QDate& d) { return FValue::Date(DateTime::FromDate(d).Days()); }

void Bom(Evaluator& e, int, const FValue* a, FValue& r) {
    const QDate d = DateOf(e, a[0]);
    r = DateValue(QDate(d.year(), d.month(), 1));
}
void Eom(Evaluator& e, int, const FValue* a, FValue& r) {
    const QDate d = DateOf(e, a[0]);
    // daysInMonth follows leap years: 2024-02-10 gives 2024-02-29, and 2023-02-10 gives
    // 2023-02-28.
    r = DateValue(QDate(d.year(), d.month(), d.daysInMonth()));
}
void Boy(Evaluator& e, int, const FValue* a, FValue& r) { r = DateValue(QDate(DateOf(e, a[0]).year(), 1, 1)); }
void Eoy(Evaluator& e, int, const FValue* a, FValue& r) { r = DateValue(QDate(DateOf(e, a[0]).year(), 12, 31)); }

void MonthStr(Evaluator& e, int, const FValue* a, FValue& r) {
    r = FValue::String(e.Env().Formats().Locale().monthName(DateOf(e, a[0]).month(), QLocale::LongFormat));
}

// The second argument is accepted and has no effect: dates are read by the regional order alone.
void Stod(Evaluator& e, int, const FValue* a, FValue& r) { r = ReadText(e, a[0], 6145, ReadDateText); }
// The picture is optional; without it the short date form is used.
void Dtos(Evaluator& e, int count, const FValue* a, FValue& r) { r = PictureText(e, count, a, ShortDateText); }

// The clock value is returned whole, so a time of day in it is kept; DATE removes it.
void Today(Evaluator& e, int, const FValue*, FValue& r) { r = FValue::Date(e.Env().Now().Days()); }
void Day(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateOf(e, a[0]).day()); }
void Month(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateOf(e, a[0]).month()); }
void Year(Evaluator& e, int, const FValue* a, FValue& r) { r = FValue::Integer(DateOf(e, a[0]).year()); }
void DatePart(Evaluator& e, int, const FValue* a, FValue& r) {
    r = FValue::Date(DateArgument(e, a[0]).DatePart().Days());
}

}  // namespace

DateTime CheckedDate(const Evaluator& e, double days) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The upper bound is exclusive: 2958465.75, an evening on the last day, passes and 2958466
    // does not.
    if (!(days >= kFirstDay && days < kPastLastDay)) {
        e.Fail(QStringLiteral("%1 is not a valid date").arg(days, 0, 'g', 15));
    }
    return DateTime(days);
}

DateTime DateArgument(const Evaluator& e, const FValue& v) {
    // The qualified name selects the DateOf of the enclosing namespace, which reads the text. The
    // local DateOf above calls this function and would lead back here. Both branches then pass the
    // same range check.
    return CheckedDate(e, v.kind == FKind::String ? horvik::DateOf(e, v) : v.Real());
}

FValue PictureText(const Evaluator& e, int count, const FValue* args,
                   QString (*defaultForm)(DateTime, const QLocale&)) {
    const DateTime d = DateArgument(e, args[0]);
    const QLocale& locale = e.Env().Formats().Locale();
    // The count decides, not the content: args[1] is read only when it was given, and an empty
    // picture still goes to FormatPicture.
    return FValue::String(count > 1 ? FormatPicture(d, args[1].s, locale) : defaultForm(d, locale));
}

FValue ReadText(const Evaluator& e, const FValue& text, int code,
                std::optional<DateTime> (*reader)(const QString&, const QLocale&)) {
    const auto d = reader(text.s, e.Env().Formats().Locale());
    // Raise must not return, since d is dereferenced on the next line. The message carries the
    // text as it was given.
    if (!d) e.Raise(code, text.s);
    return FValue::Date(d->Days());
}

// Handlers get the week start through here, so DOW, WEEK, BOW and EOW agree on where a week
// begins.
DateTime BeginningOfWeek(const Evaluator& e, DateTime d) { return WeekStart(d, e.Env().StartOfWeek()); }

// In each signature the first letter is the result, so "SD" takes a date and gives text. The
// counts must cover what the handler reads, because handlers other than PictureText do not look at
// the count.
void RegisterDateFunctions(FormulaRegistry& r) {
    r.RegisterFunction(QStringLiteral("Day number of date"), QStringLiteral("DOW"), 1, 1, Dow, QStringLiteral("ND"), 1, 0);
    r.RegisterFunction(QStringLiteral("Day of week name"), QStringLiteral("DOWStr"), 1, 1, DowStr, QStringLiteral("SD"),
                       12, 0);
    r.RegisterFunction(QStringLiteral("Beginning of week date"), QStringLiteral("WEEK"), 1, 1, Week,
                       QStringLiteral("DD"), 0, 0);
    // BOW shares its handler with WEEK, so a change to Week affects both names.
    r.RegisterFunction(QStringLiteral("Beginning of week date"), QStringLiteral("BOW"), 1, 1, Week, QStringLiteral("DD"),
                       0, 0);
    r.RegisterFunction(QStringLiteral("End of week date"), QStringLiteral("EOW"), 1, 1, EndOfWeek, QStringLiteral("DD"),
                       0, 0);
    r.RegisterFunction(QStringLiteral("Beginning of month date"), QStringLiteral("BOM"), 1, 1, Bom, QStringLiteral("DD"),
                       0, 0);
    r.RegisterFunction(QStringLiteral("End of month date"), QStringLiteral("EOM"), 1, 1, Eom, QStringLiteral("DD"), 0, 0);
    r.RegisterFunction(QStringLiteral("Beginning of year date"), QStringLiteral("BOY"), 1, 1, Boy, QStringLiteral("DD"),
                       0, 0);
    r.RegisterFunction(QStringLiteral("End of year date"), QStringLiteral("EOY"), 1, 1, Eoy, QStringLiteral("DD"), 0, 0);
    r.RegisterFunction(QStringLiteral("Month name"), QStringLiteral("MonthStr"), 1, 1, MonthStr, QStringLiteral("SD"), 12,
                       0);
    r.RegisterFunction(QStringLiteral("Convert string to date"), QStringLiteral("STOD"), 1, 2, Stod,
                       QStringLiteral("DSS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Convert date to string"), QStringLiteral("DTOS"), 1, 2, Dtos,
                       QStringLiteral("SDS"), 0, 0);
    r.RegisterFunction(QStringLiteral("Todays date/time"), QStringLiteral("TODAY"), 0, 0, Today, QStringLiteral("D"), 0,
                       0);
    // The lower-case letter yields the same type code as "D"; only the recorded letters differ.
    r.RegisterFunction(QStringLiteral("Day number of date"), QStringLiteral("DAY"), 1, 1, Day, QStringLiteral("Nd"), 2, 0);
    r.RegisterFunction(QStringLiteral("Month number of date"), QStringLiteral("MONTH"), 1, 1, Month,
                       QStringLiteral("Nd"), 2, 0);
    r.RegisterFunction(QStringLiteral("Year number of date"), QStringLiteral("YEAR"), 1, 1, Year, QStringLiteral("Nd"), 4,
                       0);
    r.RegisterFunction(QStringLiteral("Date portion of date/time"), QStringLiteral("DATE"), 1, 1, DatePart,
                       QStringLiteral("DD"), 12, 0);
}

}  // namespace horvik
