/*
 * Implements the arithmetic, choice and truth-value functions of formulas and the writing of
 * amounts in words, and offers the single call that registers all general function groups.
 * Handlers read their arguments by index and write one result. They do not test for missing
 * arguments, so the minimum counts registered below must match what each one reads. Money amounts
 * are split into groups of three digits, each worded by the same helper.
 */
#include "reports/formula/Registry.h"
#include "reports/functions/FunctionSupport.h"
#include "reports/functions/Functions.h"

#include <array>

namespace horvik {

namespace {

// The result is a Number even when the argument is an Integer.
void Abs(Evaluator&, int, const FValue* a, FValue& r) { r = FValue::Number(std::fabs(a[0].Real())); }

// The earliest argument wins a tie.
template <bool kMax>
void Extreme(Evaluator&, int count, const FValue* a, FValue& r) {
    // Tracking the index rather than the value lets the winner be returned with its own kind. For
    // MAX(2, 5, 5) best moves to 1 and stays there, because the comparison is strict.
    int best = 0;
    for (int k = 1; k < count; ++k) {
        if (kMax ? a[k].Real() > a[best].Real() : a[k].Real() < a[best].Real()) best = k;
    }
    r = a[best];
}

void Avg(Evaluator&, int count, const FValue* a, FValue& r) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += a[k].Real();
    // The registered minimum of two arguments keeps the divisor above zero. Integers are averaged
    // as doubles, so 1 and 2 give 1.5.
    r = FValue::Number(sum / count);
}

// Both branches arrive as finished values and one is copied, so the result's kind can differ from
// record to record.
void Iif(Evaluator&, int, const FValue* a, FValue& r) { r = a[0].b ? a[1] : a[2]; }
void True(Evaluator&, int, const FValue*, FValue& r) { r = FValue::Boolean(true); }
void False(Evaluator&, int, const FValue*, FValue& r) { r = FValue::Boolean(false); }

// Indexed by the number itself up to 19. Entry 0 is empty so that a zero digit adds nothing, and
// each word brings its own trailing space.
const std::array<const char*, 20> kUnits{"",         "One ",      "Two ",      "Three ",    "Four ",
                                         "Five ",    "Six ",      "Seven ",    "Eight ",    "Nine ",
                                         "Ten ",     "Eleven ",   "Twelve ",   "Thirteen ", "Fourteen ",
                                         "Fifteen ", "Sixteen ",  "Seventeen ", "Eighteen ", "Nineteen "};
// Indexed by the tens digit. Entries 0 and 1 are empty because 10 to 19 are taken from kUnits.
const std::array<const char*, 10> kTens{"", "", "Twenty ", "Thirty ", "Forty ", "Fifty ", "Sixty ", "Seventy ",
                                        "Eighty ", "Ninety "};

// Words for 0 to 999; larger values would index past the tables. 342 gives "Three Hundred Forty
// Two " and 0 gives an empty text.
QString GroupWords(int n) {
    QString w;
    if (n / 100 != 0) w += QLatin1String(kUnits[static_cast<std::size_t>(n / 100)]) + QStringLiteral("Hundred ");
    const int rest = n % 100;
    if (rest >= 10 && rest < 20) {
        w += QLatin1String(kUnits[static_cast<std::size_t>(rest)]);
    } else {
        w += QLatin1String(kTens[static_cast<std::size_t>(rest / 10)]);
        w += QLatin1String(kUnits[static_cast<std::size_t>(rest % 10)]);
    }
    return w;
}

// Whole part and cents come from one rounded amount, so 19.999 reads Twenty and 00/100.
void MoneyWords(Evaluator& e, int, const FValue* a, FValue& r) {
    const double x = a[0].Real();
    const double cents = std::round(x * 100.0);
    // The negated test also refuses NaN. The upper limit keeps the whole part at 999,999,999 or
    // less, which fits an int and leaves at most three digits for the millions. An amount such as
    // -0.001 rounds to zero and is accepted.
    if (!(cents >= 0.0) || cents >= 1e11) {
        e.Fail(QStringLiteral("Amount %1 cannot be written in words").arg(x, 0, 'f', 2));
    }
    const auto total = static_cast<std::int64_t>(cents);
    const auto whole = static_cast<int>(total / 100);
    QString words;
    // For 1234567.50 the groups are 1, 234 and 567. A group of zero is skipped along with its
    // scale word, so 1000000 does not mention thousands.
    if (whole / 1'000'000 != 0) words += GroupWords(whole / 1'000'000) + QStringLiteral("Million ");
    if (whole / 1000 % 1000 != 0) words += GroupWords(whole / 1000 % 1000) + QStringLiteral("Thousand ");
    words += GroupWords(whole % 1000);
    // GroupWords gives nothing for 0, so amounts below one dollar need their own word.
    if (whole == 0) words = QStringLiteral("Zero ");
    r = FValue::String(words + QStringLiteral("and ") + QStringLiteral("%1").arg(total % 100, 2, 10, QLatin1Char('0')) +
                       QStringLiteral("/100 Dollars"));
}

}  // namespace

// MIN, MAX and AVG list six letters: the result and the five arguments a function can have at
// most.
void RegisterNumberFunctions(FormulaRegistry& r) {
    r.RegisterFunction(QStringLiteral("Absolute value of number"), QStringLiteral("ABS"), 1, 1, Abs,
                       QStringLiteral("NN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Minumum of group"), QStringLiteral("MIN"), 2, 5, Extreme<false>,
                       QStringLiteral("NNNNNN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Maximum of group"), QStringLiteral("MAX"), 2, 5, Extreme<true>,
                       QStringLiteral("NNNNNN"), 0, 0);
    r.RegisterFunction(QStringLiteral("Average of group"), QStringLiteral("AVG"), 2, 5, Avg, QStringLiteral("NNNNNN"),
                       0, 0);
    // The condition must be Boolean, while the branches and the result may be of any type.
    r.RegisterFunction(QStringLiteral("Immediate IF/THEN"), QStringLiteral("IIF"), 3, 3, Iif, QStringLiteral("XBXX"), 0,
                       0);
    r.RegisterFunction(QStringLiteral("Logical True"), QStringLiteral("T"), 0, 0, True, QStringLiteral("B"), 0, 0);
    r.RegisterFunction(QStringLiteral("Logical False"), QStringLiteral("F"), 0, 0, False, QStringLiteral("B"), 0, 0);
    r.RegisterFunction(QStringLiteral("Money string"), QStringLiteral("MONEY"), 1, 1, MoneyWords, QStringLiteral("NN"),
                       10, 2);
}

// The groups share one registry, and a name registered twice keeps the later descriptor. The order
// of these calls would therefore matter if two groups used the same name.
void RegisterGeneralFunctions(FormulaRegistry& registry) {
    RegisterNumberFunctions(registry);
    RegisterStringFunctions(registry);
    RegisterDateFunctions(registry);
    RegisterTimeFunctions(registry);
}

}  // namespace horvik
