/*
 * Runs formula texts through a FormulaEnvironment and compares the outcome with tables of expected
 * rows. A row goes through Check, which sets the regional formats, the start of the week and the
 * hours format, evaluates the text, and then has ExpectParsedAlike evaluate the same formula from
 * its parsed form. The environment reads its clock, week start and hours format through callbacks,
 * so the fixture fixes the time and changes the rest between rows. Tests that need registered
 * variables, changing fields, the last error or computed formula texts call the environment
 * directly. The date text functions are tested apart from the fixture, against fixed texts and
 * against QLocale itself.
 */
#include "reports/formula/DateText.h"
#include "reports/formula/Evaluator.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/functions/Functions.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace horvik::test {
namespace {

// Field references of these tests: a few fixed values by name.
class FixedFields final : public FieldResolver {
public:
    // The reference is upper-cased before the lookup, so [x] and [Name] find the keys X and NAME.
    // It is not trimmed here, so "[ x ]" is found because the blanks are gone before this call.
    // Returning false is what the evaluator reports as error 6136.
    bool Resolve(Evaluator&, const QString& reference, const FormulaSource&, FValue& result) override {
        auto it = values.find(reference.toUpper());
        if (it == values.end()) return false;
        result = it->second;
        return true;
    }
    // Keys must be in upper case, or Resolve cannot find them. The map is public so that a test
    // can change or erase a field between two evaluations.
    std::map<QString, FValue> values{{QStringLiteral("X"), FValue::Number(4)},
                                     {QStringLiteral("NAME"), FValue::String(QStringLiteral("Ann"))}};
};

// One row: the formula and either the value (kind and plain text) or the error code with its 1-based
// position; the locale, SOW and hours format it runs under.
struct Row {
    // The texts are read as UTF-8, which matters for rows with letters outside ASCII.
    const char* formula;
    FKind kind;
    const char* text;
    // Zero means that a value is expected; with any other code the kind and text of the row are
    // not looked at.
    int code = 0;
    int position = 0;
    // The United Kingdom default makes the plain rows read dates day first, so {5/1/2026} is 5
    // January.
    QLocale::Language language = QLocale::English;
    QLocale::Country country = QLocale::UnitedKingdom;
    // With 0 the week begins on Sunday and with 1 on Monday, as the rows of DateFunctions show.
    int sow = 0;
    HoursFormat hours = HoursFormat::Short;
};

// Kind and text are only placeholders here, since Check goes on to the next row once code and
// position are compared.
Row Error(const char* formula, int code, int position) { return {formula, FKind::Empty, "", code, position}; }
// Takes the row by value and hands back the changed copy, so that a braced row can be wrapped in
// place inside a table. WithSow and WithHours work the same way.
Row In(Row r, QLocale::Language l, QLocale::Country c) {
    r.language = l;
    r.country = c;
    return r;
}
Row WithSow(Row r, int sow) {
    r.sow = sow;
    return r;
}
Row WithHours(Row r, HoursFormat f) {
    r.hours = f;
    return r;
}

class FormulaTest : public ::testing::Test {
protected:
    // The callbacks capture this and read sow and hours when the environment calls them, so Check
    // can assign the members for each row without setting the callbacks again.
    FormulaTest() {
        RegisterGeneralFunctions(env.Registry());
        env.SetResolver(&fields);
        // A fixed clock gives TODAY and TIME a known result; TODAY keeps the time of day,
        // 10:15:20, as well.
        env.now = [] { return DateTime::FromParts(2026, 12, 16, 10, 15, 20); };
        env.startOfWeek = [this] { return sow; };
        env.hoursDisplay = [this] { return hours; };
    }

    // Formats, week start and hours format are set again for each row, so no row inherits them
    // from the one before. They must be in place before Evaluate, because date literals, STR and
    // the date functions depend on them.
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.formula);
            env.SetFormats(DisplayFormats(QLocale(row.language, row.country)));
            sow = row.sow;
            hours = {row.hours, 2};
            const FormulaResult r = env.Evaluate(QString::fromUtf8(row.formula));
            ExpectParsedAlike(QString::fromUtf8(row.formula), r);
            if (row.code != 0) {
                EXPECT_EQ(r.code, row.code) << r.message.toStdString();
                // The result counts positions from 0 and the rows count from 1: for "1 2" the
                // result holds 2 and the row says 3.
                EXPECT_EQ(r.position + 1, row.position) << r.message.toStdString();
                continue;
            }
            // An unexpected error ends the whole Check here, so later rows of the table are not
            // run. The EXPECT lines let the table go on after a mismatch.
            ASSERT_EQ(r.code, 0) << r.message.toStdString();
            // Kinds are compared by name so that a failure prints readable words.
            EXPECT_EQ(FKindName(r.value.kind), FKindName(row.kind));
            EXPECT_EQ(PlainText(r.value), QString::fromUtf8(row.text));
        }
    }

    // A formula read once gives what its text gives: value, code, position and message.
    void ExpectParsedAlike(const QString& text, const FormulaResult& fromText) {
        // A null result means that the text does not read as a formula. Then evaluating the text
        // must have failed too, and there is nothing further to compare.
        const auto parsed = env.Parse(text);
        if (!parsed) {
            EXPECT_NE(fromText.code, 0) << "a formula that evaluates reads once too";
            return;
        }
        // A formula may read well and still fail when evaluated, for instance on an unknown field.
        // Code, position and message must then equal those from the text, so the parsed form has
        // to keep the positions of its source.
        const FormulaResult r = env.Evaluate(*parsed);
        EXPECT_EQ(r.code, fromText.code) << "parsed: " << r.message.toStdString();
        EXPECT_EQ(r.position, fromText.position) << "parsed: " << r.message.toStdString();
        EXPECT_EQ(r.message, fromText.message);
        EXPECT_EQ(FKindName(r.value.kind), FKindName(fromText.value.kind));
        EXPECT_EQ(PlainText(r.value), PlainText(fromText.value));
    }

    FormulaEnvironment env;
    FixedFields fields;
    // Check writes sow and hours before each evaluation, and the environment's callbacks read them
    // during it.
    int sow = 0;
    HoursDisplay hours;
};

// AND and OR share one level and run left to right: "T OR F AND F" is (T OR F) AND F, so False.
// NOT covers the comparison after it but not a following AND: "NOT 1=2 AND 1=2" is True AND False.
// On integers both work bitwise, 3 AND 2 being 2 and 3 OR 4 being 7. Number literals have kind
// Number while LEN gives Integer, so the difference of two LEN calls stays Integer. Division by
// zero gives Integer 0 and no error.
TEST_F(FormulaTest, OperatorsAndPrecedence) {
    // An open parenthesis after a complete operand ends the formula without an error, so "2 (3)"
    // is 2 and "TODAY() + 1" is TODAY with the sum dropped. "10"<9 compares as numbers, since as
    // texts "10" would come first; two strings compare by character code, so "a" is not below "B".
    // Dates count in days from 1899-12-30: {2/1/1900} is 3, and doubled 6. An empty or unreadable
    // date literal gives day -1, 1899-12-29.
    Check({
        {"2+3*4", FKind::Number, "14"},
        {"(2+3)*4", FKind::Number, "20"},
        {"10/4", FKind::Number, "2.5"},
        {"8/2/2", FKind::Number, "2"},
        {"2-3-4", FKind::Number, "-5"},
        {"5/0", FKind::Integer, "0"},
        {"-5+2", FKind::Number, "-3"},
        {"2--5", FKind::Number, "7"},
        {".5+1.", FKind::Number, "1.5"},
        {"0-[x]", FKind::Number, "-4"},
        {"  2 *  [ x ] ", FKind::Number, "8"},
        {"LEN(\"abc\")*2-1", FKind::Number, "5"},
        {"LEN(\"abc\")-LEN(\"a\")", FKind::Integer, "2"},
        {"LEN(\"ab\")/2", FKind::Number, "1"},
        {"\"a\"+\"b\"", FKind::String, "ab"},
        {"[name]+\"!\"", FKind::String, "Ann!"},
        {"\"a\"<\"B\"", FKind::Boolean, "False"},
        {"\"a\"=\"a\"", FKind::Boolean, "True"},
        {"\"10\"<9", FKind::Boolean, "False"},
        {"\"10\"+1", FKind::Number, "11"},
        {"1<>2", FKind::Boolean, "True"},
        {"2<=2", FKind::Boolean, "True"},
        {"3>=4", FKind::Boolean, "False"},
        {"3>2", FKind::Boolean, "True"},
        {"1<2", FKind::Boolean, "True"},
        {"F<T", FKind::Boolean, "True"},
        {"1=1=T", FKind::Boolean, "True"},
        {"NOT 1=2 AND 1=2", FKind::Boolean, "False"},
        {"NOT 1=2 AND 2=2", FKind::Boolean, "True"},
        {"not(1=1)", FKind::Boolean, "False"},
        {"T OR F AND F", FKind::Boolean, "False"},
        {"F AND F OR T", FKind::Boolean, "True"},
        {"1=1AND2=2", FKind::Boolean, "True"},
        {"1=2OR2=2", FKind::Boolean, "True"},
        {"LEN(\"abc\") AND LEN(\"ab\")", FKind::Integer, "2"},
        {"LEN(\"abc\") OR LEN(\"abcd\")", FKind::Integer, "7"},
        {"TODAY() + 1", FKind::DateTime, "2026-12-16 10:15:20"},
        {"2 (3)", FKind::Number, "2"},
        {"{15/12/2026}", FKind::DateTime, "2026-12-15 00:00:00"},
        {"{ 15-12-2026 }", FKind::DateTime, "2026-12-15 00:00:00"},
        {"{15.12.2026}", FKind::DateTime, "2026-12-15 00:00:00"},
        {"{5 1 2026}", FKind::DateTime, "2026-01-05 00:00:00"},
        {"{}", FKind::DateTime, "1899-12-29 00:00:00"},
        {"{not a date}", FKind::DateTime, "1899-12-29 00:00:00"},
        {"{15/12/2026}+1.5", FKind::DateTime, "2026-12-16 12:00:00"},
        {"{15/12/2026}-1", FKind::DateTime, "2026-12-14 00:00:00"},
        {"{16/12/2026}-{15/12/2026}", FKind::Number, "1"},
        {"{16/12/2026}>\"15/12/2026\"", FKind::Boolean, "True"},
        {"{2/1/1900}*2", FKind::Number, "6"},
    });
}

// The region decides the order of the parts, not the separator: {1/2/2026} is 2 January in the
// United States and 1 February in the United Kingdom, and the German region takes slashes as well
// as dots. An impossible date such as 31 February gives 1899-12-29 instead of an error.
TEST_F(FormulaTest, DateLiteralsReadByTheRegionalOrder) {
    Check({
        In({"{1/2/2026}", FKind::DateTime, "2026-01-02 00:00:00"}, QLocale::English, QLocale::UnitedStates),
        In({"{1/2/2026}", FKind::DateTime, "2026-02-01 00:00:00"}, QLocale::English, QLocale::UnitedKingdom),
        In({"{1.2.2026}", FKind::DateTime, "2026-02-01 00:00:00"}, QLocale::German, QLocale::Germany),
        In({"{1/2/26}", FKind::DateTime, "2026-02-01 00:00:00"}, QLocale::German, QLocale::Germany),
        In({"{31/2/2026}", FKind::DateTime, "1899-12-29 00:00:00"}, QLocale::German, QLocale::Germany),
        // The C locale's "d MMM yyyy" reads day, month number and year; a month name is not read.
        In({"{15/12/2026}", FKind::DateTime, "2026-12-15 00:00:00"}, QLocale::C, QLocale::AnyCountry),
        In({"{15 Dec 2026}", FKind::DateTime, "1899-12-29 00:00:00"}, QLocale::C, QLocale::AnyCountry),
        In({"DTOS({15/12/2026})", FKind::String, "15 Dec 2026"}, QLocale::C, QLocale::AnyCountry),
    });
}

// A position is that of the unexpected token, or one past the end where the text stops too early:
// "(1+2" has four characters and fails at 5. A wrong argument kind may be reported after the
// closing parenthesis, as in ABS("a") at 9. A sign is accepted only before a number literal, so
// "-[x]" fails at the bracket; this is why other rows write 0-[x].
TEST_F(FormulaTest, ErrorsStopAtTheirPosition) {
    // IIF evaluates the argument it does not choose: VAL("x") raises 6130 although T selects the
    // 1. LEN(5 reports the kind of its argument, 6159, before the missing parenthesis. ABS(1,2)
    // stops at the comma, where the parenthesis should close, and MAX(1) at the parenthesis, since
    // it needs a second argument.
    Check({
        Error("1 2", 6131, 3),
        Error("1 X 2", 6131, 3),
        Error("1 AN 2", 6131, 3),
        Error("1 NOT 2", 6131, 3),
        Error("(1))", 6131, 4),
        Error("1,2", 6131, 2),
        Error("(1+2", 6133, 5),
        Error("(1+2 (3)", 6133, 6),
        Error("ABS 1", 6132, 4),
        Error("\"abc", 6141, 5),
        Error("{1/1/2026", 6141, 10),
        Error("[abc", 6150, 5),
        Error("-[x]", 6143, 2),
        Error("+1", 6143, 1),
        Error("2*-", 6143, 4),
        Error("1..2", 6130, 1),
        Error("FOO+1", 6135, 4),
        Error("[nofield]", 6136, 10),
        Error("LEFT(\"abc\"", 6134, 11),
        Error("LEN(5", 6159, 6),
        Error("ABS(\"a\")", 6160, 9),
        Error("DAY(\"a\")", 6161, 9),
        Error("IIF(1,2,3)", 6162, 7),
        Error("ABS(1,2)", 6133, 6),
        Error("MAX(1)", 6134, 6),
        Error("IIF(T, 1, VAL(\"x\"))", 6130, 19),
        Error("\"abc\"+1", 6137, 8),
        Error("T+1", 6137, 4),
        Error("\"a\" AND T", 6137, 10),
    });
}

// A missing operator quotes the text from the point of failure, here "2", while an unclosed
// parenthesis or field quotes the whole formula. The messages are compared letter for letter, so
// any change of wording shows here.
TEST_F(FormulaTest, MessagesQuoteTheOffendingTextOrTheFormula) {
    EXPECT_EQ(env.Evaluate(QStringLiteral("1 2")).message, QStringLiteral("operator expected: \"2\""));
    EXPECT_EQ(env.Evaluate(QStringLiteral("(1+2")).message, QStringLiteral("close parenthasies expected: \"(1+2\""));
    EXPECT_EQ(env.Evaluate(QStringLiteral("[a")).message, QStringLiteral("close field expected \"]\": \"[a\""));
    EXPECT_EQ(env.Evaluate(QStringLiteral("NOPE")).message, QStringLiteral("formula is undefined: \"NOPE\""));
    EXPECT_EQ(env.Evaluate(QStringLiteral("\"x\"*2")).message,
              QStringLiteral("\"x\" is not a valid floating point value"));
    // The text can also be had from a code alone, without evaluating a formula.
    EXPECT_EQ(FormulaErrorText(6144), QStringLiteral("type mismatch begween results and native value"));
    EXPECT_EQ(FormulaErrorText(6157), QStringLiteral("Unknown Error"));
}

// Each evaluation overwrites the store, and a success clears code and message, so a caller must
// read an error before evaluating again. The position counts from 0 here.
TEST_F(FormulaTest, TheLastErrorStoreHoldsTheLatestOutcome) {
    (void)env.Evaluate(QStringLiteral("1 2"));
    EXPECT_EQ(env.LastError().code, 6131);
    EXPECT_EQ(env.LastError().position, 2);
    (void)env.Evaluate(QStringLiteral("1"));
    EXPECT_EQ(env.LastError().code, 0);
    EXPECT_TRUE(env.LastError().message.isEmpty());
}

// Nesting is counted, and past a limit between 200 and 100000 levels the evaluation ends with 6140
// before the recursion can exhaust the stack. Parentheses and function calls are tried separately,
// because both nest.
TEST_F(FormulaTest, DeepNestingRaisesInsteadOfOverflowing) {
    // A depth of 2 with "(" and ")" gives "((1))".
    const auto nested = [](int depth, const QString& open, const QString& close) {
        return open.repeated(depth) + QStringLiteral("1") + close.repeated(depth);
    };
    EXPECT_EQ(env.Evaluate(nested(200, QStringLiteral("("), QStringLiteral(")"))).code, 0);
    EXPECT_EQ(env.Evaluate(nested(200, QStringLiteral("ABS("), QStringLiteral(")"))).code, 0);
    EXPECT_EQ(env.Evaluate(nested(100000, QStringLiteral("("), QStringLiteral(")"))).code, 6140);
    EXPECT_EQ(env.Evaluate(nested(100000, QStringLiteral("ABS("), QStringLiteral(")"))).code, 6140);
    // The depth must be back at 0 after the failures too; levels left over would shorten the
    // nesting allowed to later formulas.
    EXPECT_EQ(env.Depth(), 0);
}

// Parsing fixes the structure of the formula only. Field and variable values are fetched at each
// evaluation, so one parsed formula follows changes in both.
TEST_F(FormulaTest, AFormulaReadOnceTakesFieldsAndVariablesAsTheyAreAtEachEvaluation) {
    int n = 2;
    // The callback holds a reference to the local n, while the fixture's environment outlives this
    // test body. Nothing may evaluate N once the body has returned.
    env.Registry().RegisterVariable(env.Registry().ReportVariables(), QStringLiteral("N"), kTypeInteger,
                                    [&n] { return FValue::Integer(n); });
    const auto parsed = env.Parse(QStringLiteral("[x] * N + LEN([name])"));
    ASSERT_NE(parsed, nullptr);
    // The expected values are 4*2+3 = 11, 1.5*3+2 = 6.5 and 0*7+0 = 0, the last term being the
    // length of the name.
    const struct {
        double x;
        int n;
        const char* name;
        const char* expected;
    } steps[] = {{4, 2, "Ann", "11"}, {1.5, 3, "Bo", "6.5"}, {0, 7, "", "0"}};
    for (const auto& step : steps) {
        fields.values[QStringLiteral("X")] = FValue::Number(step.x);
        fields.values[QStringLiteral("NAME")] = FValue::String(QString::fromUtf8(step.name));
        n = step.n;
        const FormulaResult r = env.Evaluate(*parsed);
        ASSERT_EQ(r.code, 0) << r.message.toStdString();
        EXPECT_EQ(PlainText(r.value), QString::fromUtf8(step.expected));
    }
    // With X gone the resolver returns false, so the formula that worked before now fails with
    // 6136. Evaluating a parsed formula records its error in LastError just as evaluating a text
    // does.
    fields.values.erase(QStringLiteral("X"));
    EXPECT_EQ(env.Evaluate(*parsed).code, 6136);
    EXPECT_EQ(env.LastError().code, 6136);
    EXPECT_EQ(env.Parse(QStringLiteral("[x] 2")), nullptr);
    EXPECT_EQ(env.Depth(), 0);
}

TEST(DateTextTest, TextsWrittenBeforeAreTheirLocalesOwn) {
    // Day and month differ, minute and second have one digit and the hour is past noon, so part
    // order, leading zeros and the twelve-hour clock all show in the texts.
    const DateTime value = DateTime::FromParts(2026, 3, 4, 17, 5, 9);
    const struct {
        QLocale locale;
        const char* date;
        const char* shortTime;
        const char* longTime;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "04/03/2026", "17:05", "17:05:09"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/4/26", "5:05 PM", "5:05:09 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "04.03.26", "17:05", "17:05:09"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "04/03/2026", "17:05", "17:05:09"},
    };
    // The rows run in order on one value, and the United Kingdom comes again after two other
    // locales. A text remembered by date alone would come back in the wrong locale's form.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        EXPECT_EQ(ShortDateText(value, row.locale), QString::fromUtf8(row.date));
        EXPECT_EQ(ShortTimeText(value, row.locale), QString::fromUtf8(row.shortTime));
        EXPECT_EQ(LongTimeText(value, row.locale), QString::fromUtf8(row.longTime));
    }
    // Past the texts kept, days still read as themselves.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // The loop asks for 715 different days, a week apart, and compares each with what QLocale
    // writes itself. The assertion stops at the first difference and prints the day's offset.
    for (int day = 0; day < 5000; day += 7) {
        const DateTime d = DateTime::FromParts(2000, 1, 1).AddDays(day);
        ASSERT_EQ(ShortDateText(d, uk), uk.toString(d.Date(), QLocale::ShortFormat)) << day;
    }
}

// T stays the Boolean function although a global of that name exists, and CLOC comes from the
// globals, not from the report variables. The declared type shapes the value: 2.7 declared as an
// integer reads as 2, and the kTypeAny variable reads as an empty string. Names ignore case;
// PAGENR+1 is 4 because the first registration's 3 is kept.
TEST_F(FormulaTest, NamesResolveFunctionsThenGlobalsThenReportVariables) {
    FormulaRegistry& r = env.Registry();
    r.RegisterVariable(r.Globals(), QStringLiteral("T"), kTypeString, [] { return FValue::String(QStringLiteral("g")); });
    r.RegisterVariable(r.Globals(), QStringLiteral("CLOC"), kTypeInteger, [] { return FValue::Number(2.7); });
    r.RegisterVariable(r.ReportVariables(), QStringLiteral("CLOC"), kTypeInteger, [] { return FValue::Integer(9); });
    r.RegisterVariable(r.ReportVariables(), QStringLiteral("PageNr"), kTypeInteger, [] { return FValue::Integer(3); });
    r.RegisterVariable(r.ReportVariables(), QStringLiteral("Blank"), kTypeAny, [] { return FValue::Integer(3); });
    // A second registration keeps the first entry.
    r.RegisterVariable(r.ReportVariables(), QStringLiteral("pagenr"), kTypeInteger, [] { return FValue::Integer(4); });
    Check({
        {"T", FKind::Boolean, "True"},
        {"cloc", FKind::Integer, "2"},
        {"PAGENR+1", FKind::Number, "4"},
        {"Blank", FKind::String, ""},
    });
}

// The fixture has already registered HOURS, so this call must change the existing entry. The count
// of 47 shows that none was added; it has to be raised when the general functions gain a new one.
TEST_F(FormulaTest, RegisteringAFunctionAgainUpdatesItsDescriptor) {
    RegisterHours(env.Registry(), 4);
    const TFormula* hoursFn = env.Registry().Functions().Find(QStringLiteral("hours"));
    ASSERT_NE(hoursFn, nullptr);
    EXPECT_EQ(hoursFn->width, 9);
    EXPECT_EQ(hoursFn->decimals, 4);
    EXPECT_EQ(hoursFn->minCount, 2);
    EXPECT_EQ(hoursFn->maxCount, 2);
    EXPECT_EQ(env.Registry().Functions().Entries().size(), 47u);
    // The kind of the result comes first, followed by those of the two arguments; minCount and
    // maxCount count the arguments alone.
    EXPECT_EQ(hoursFn->types, (std::vector<int>{kTypeNumber, kTypeDateTime, kTypeDateTime}));
}

// On a tie MIN and MAX keep the first argument with its kind: MIN(LEN("a"),1) is an Integer,
// MAX(1,LEN("a")) a Number. ABS gives a Number even for an Integer. MONEY rounds to cents before
// it splits the amount, so 19.999 becomes twenty and 00/100. It raises 6137 for negative amounts
// and for a thousand million, while 999999999.99 is still written.
TEST_F(FormulaTest, NumberAndLogicFunctions) {
    Check({
        {"ABS(0-3)", FKind::Number, "3"},
        {"ABS(LEN(\"ab\"))", FKind::Number, "2"},
        {"MIN(3,1,1)", FKind::Number, "1"},
        {"MIN(LEN(\"a\"),1)", FKind::Integer, "1"},
        {"MAX(1,LEN(\"a\"))", FKind::Number, "1"},
        {"MAX(1,5,2,5,3)", FKind::Number, "5"},
        {"AVG(1,2)", FKind::Number, "1.5"},
        {"IIF(T,\"a\",\"b\")", FKind::String, "a"},
        {"IIF(1=2,\"a\",2)", FKind::Number, "2"},
        {"F", FKind::Boolean, "False"},
        {"MONEY(1234.56)", FKind::String, "One Thousand Two Hundred Thirty Four and 56/100 Dollars"},
        {"MONEY(0.5)", FKind::String, "Zero and 50/100 Dollars"},
        {"MONEY(19.999)", FKind::String, "Twenty and 00/100 Dollars"},
        {"MONEY(2000017)", FKind::String, "Two Million Seventeen and 00/100 Dollars"},
        {"MONEY(999999999.99)", FKind::String,
         "Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine and 99/100 "
         "Dollars"},
        Error("MONEY(0-1)", 6137, 11),
        Error("MONEY(1000000000)", 6137, 18),
    });
}

// UPPER and LOWER change ASCII letters only. Padding uses the first character of the fill text,
// never shortens, and ignores a negative width. STR writes a Number with two decimals and an
// Integer with none unless told otherwise, and does not pad 2.500 to the width 9. POS ignores
// case, counts from 1 and gives 0 when nothing is found.
TEST_F(FormulaTest, StringFunctions) {
    // LINKSTR splits twelve characters into four and eight and writes them in decimal: 00000ABC is
    // hexadecimal for 2748, hence "1-2748". A part that does not read counts as 0, and "1-5"
    // passes unchanged. LEFT accepts a huge count and returns the whole text, but a huge width or
    // number of decimals raises 6137 instead of building a giant string.
    Check({
        {"UPPER(\"abcé\")", FKind::String, "ABCé"},
        {"LOWER(\"ABCÉ\")", FKind::String, "abcÉ"},
        {"PADR(\"abc\",5)", FKind::String, "abc  "},
        {"PADL(\"abc\",5,\"*-\")", FKind::String, "**abc"},
        {"PADL(\"abcdef\",3)", FKind::String, "abcdef"},
        {"PADR(\"a\",0-5)", FKind::String, "a"},
                {"STR(LEN(\"abcdefg\"))", FKind::String, "7"},
        {"STR(7)", FKind::String, "7.00"},
        {"STR(7.5)", FKind::String, "7.50"},
        {"STR(LEN(\"abcdefg\"),0,2)", FKind::String, "7.00"},
        {"STR(2.5,9,3)", FKind::String, "2.500"},
        In({"STR(7.5)", FKind::String, "7,50"}, QLocale::German, QLocale::Germany),
        {"VAL(\"1.5\")", FKind::Number, "1.5"},
        {"VAL(\" \")", FKind::Number, "0"},
        {"LEFT(\"abc\",0)", FKind::String, ""},
        {"LEFT(\"abc\",2)", FKind::String, "ab"},
        {"LEFT(\"abc\",99999999999999999999)", FKind::String, "abc"},
        {"RIGHT(\"abc\",2)", FKind::String, "bc"},
        {"RIGHT(\"abc\",5)", FKind::String, "abc"},
        {"LEN(\"abc\")", FKind::Integer, "3"},
        {"POS(\"abc\",\"xxABCxx\")", FKind::Integer, "3"},
        {"POS(\"q\",\"abc\")", FKind::Integer, "0"},
        {"LINKSTR(\"000100000ABC\")", FKind::String, "1-2748"},
        {"LINKSTR(\"1-5\")", FKind::String, "1-5"},
        {"LINKSTR(\"ZZZZ00000010\")", FKind::String, "0-16"},
        Error("VAL(\"x\")", 6130, 9),
        Error("PADR(\"a\",2000000)", 6137, 18),
        Error("PADR(\"a\",99999999999999999999)", 6137, 31),
        Error("STR(1,0,2000000)", 6137, 17),
    });
}

// Converting an infinite or NaN double to an integer is undefined in C++, so a count has to be
// brought into range first. NaN acts as 0, minus infinity gives an empty LEFT, and plus infinity
// takes the whole text or, where it would make the text grow, raises 6137.
TEST_F(FormulaTest, CountsAreClampedBeforeTheyBecomeIntegers) {
    const QString big = QStringLiteral("1") + QString(200, QLatin1Char('0'));
    // The number is 1e200; its square exceeds the largest double, about 1.8e308, and becomes
    // infinite.
    const QString infinite = big + QLatin1Char('*') + big;
    // Infinity minus infinity is NaN. Both %1 marks are replaced by the one arg call.
    const QString notANumber = QStringLiteral("(%1-%1)").arg(infinite);
    // These formulas are put together at run time, so they need QString members; a Row holds only
    // pointers to literals.
    struct Case {
        QString formula;
        int code;
        QString text;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("LEFT(\"abc\",%1)").arg(infinite), 0, QStringLiteral("abc")},
        {QStringLiteral("RIGHT(\"abc\",%1)").arg(notANumber), 0, QString()},
        {QStringLiteral("LEFT(\"abc\",0-%1)").arg(infinite), 0, QString()},
        {QStringLiteral("PADL(\"a\",%1)").arg(notANumber), 0, QStringLiteral("a")},
        {QStringLiteral("PADR(\"a\",%1)").arg(infinite), 6137, QString()},
        {QStringLiteral("STR(1,0,%1)").arg(notANumber), 0, QStringLiteral("1")},
        {QStringLiteral("STR(1,0,%1)").arg(infinite), 6137, QString()},
        {QStringLiteral("VAL(\"nan\")"), 6130, QString()},
        {QStringLiteral("VAL(\"inf\")"), 6130, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        const FormulaResult r = env.Evaluate(c.formula);
        EXPECT_EQ(r.code, c.code) << r.message.toStdString();
        if (c.code == 0) {
            // The cases that succeed here all give strings, so the string member is compared
            // directly.
            EXPECT_EQ(r.value.s, c.text);
        }
    }
}

// 20 December 2026 is a Sunday. With the week starting on Monday it is day 6 of the week from the
// 14th to the 20th; with a Sunday start it begins its own week. DOW counts from 0. BOW also drops
// the time of day. DAY(2) is 1 because day 2 after 1899-12-30 is 1 January 1900.
TEST_F(FormulaTest, DateFunctions) {
    // STOD reads by the region even when given a mask: "5/1/2026" with mm/dd/yyyy is still 5
    // January. In DTOS masks a slash stands for the region's separator, so German dd/mm gives
    // 05.01, and hh turns to the twelve-hour clock beside ampm. Day 2958465 is Friday 31 December
    // 9999, whose week would end in the year 10000, so EOW raises 6137.
    Check({
        WithSow({"WEEK({20/12/2026})", FKind::DateTime, "2026-12-14 00:00:00"}, 1),
        WithSow({"DOW({20/12/2026})", FKind::Integer, "6"}, 1),
        WithSow({"EOW({20/12/2026})", FKind::DateTime, "2026-12-20 00:00:00"}, 1),
        WithSow({"BOW({20/12/2026}+0.5)", FKind::DateTime, "2026-12-20 00:00:00"}, 0),
        WithSow({"DOW({16/12/2026})", FKind::Integer, "3"}, 0),
        {"BOM({16/12/2026})", FKind::DateTime, "2026-12-01 00:00:00"},
        {"EOM({10/02/2024})", FKind::DateTime, "2024-02-29 00:00:00"},
        {"EOM({10/02/2026})", FKind::DateTime, "2026-02-28 00:00:00"},
        {"BOY({16/12/2026})", FKind::DateTime, "2026-01-01 00:00:00"},
        {"EOY({16/02/2026})", FKind::DateTime, "2026-12-31 00:00:00"},
        {"DOWStr({16/12/2026})", FKind::String, "Wednesday"},
        {"MonthStr({16/12/2026})", FKind::String, "December"},
        In({"DOWStr({16.12.2026})", FKind::String, "Mittwoch"}, QLocale::German, QLocale::Germany),
        {"STOD(\"5/1/2026\")", FKind::DateTime, "2026-01-05 00:00:00"},
        In({"STOD(\"1/5/2026\")", FKind::DateTime, "2026-01-05 00:00:00"}, QLocale::English, QLocale::UnitedStates),
        In({"STOD(\"5.1.2026\")", FKind::DateTime, "2026-01-05 00:00:00"}, QLocale::German, QLocale::Germany),
        {"STOD(\"5/1/2026\", \"mm/dd/yyyy\")", FKind::DateTime, "2026-01-05 00:00:00"},
        {"DTOS({15/12/2026})", FKind::String, "15/12/2026"},
        In({"DTOS({12/15/2026})", FKind::String, "12/15/26"}, QLocale::English, QLocale::UnitedStates),
        In({"DTOS({15.12.2026})", FKind::String, "15.12.26"}, QLocale::German, QLocale::Germany),
        {"DTOS({15/12/2026},\"yyyy-mm-dd\")", FKind::String, "2026-12-15"},
        {"DTOS({5/1/2026},\"dddd d mmmm yy\")", FKind::String, "Monday 5 January 26"},
        {"DTOS({5/1/2026}+0.75,\"ddd, d mmm yyyy hh:nn 'at' ampm\")", FKind::String, "Mon, 5 Jan 2026 06:00 at pm"},
        {"DTOS({5/1/2026},\"d/m/yyyy\")", FKind::String, "5/1/2026"},
        In({"DTOS({5.1.2026},\"dd/mm\")", FKind::String, "05.01"}, QLocale::German, QLocale::Germany),
        {"TODAY", FKind::DateTime, "2026-12-16 10:15:20"},
        {"DAY({5/1/2026})", FKind::Integer, "5"},
        {"MONTH({5/1/2026})", FKind::Integer, "1"},
        {"YEAR({5/1/2026})", FKind::Integer, "2026"},
        {"DATE({15/12/2026}+0.75)", FKind::DateTime, "2026-12-15 00:00:00"},
        {"DAY(2)", FKind::Integer, "1"},
        Error("STOD(\"x\")", 6145, 10),
        Error("DAY(99999999)", 6137, 14),
        Error("WEEK(0-700000)", 6137, 15),
        Error("EOW(2958465)", 6137, 13),
    });
}

// A time alone lies on day 0, 1899-12-30, so adding STOT to a date gives that date at that time.
// HOURS gives 0 when the end is before the start, and rounds halves to the even digit: 7.5 minutes
// are 0.125 hours and give 0.12, 22.5 minutes are 0.375 and give 0.38.
TEST_F(FormulaTest, TimeFunctions) {
    // The same span of 2:29:31 shows the three hours formats: Short rounds to the minute, 2:30;
    // Long keeps the seconds; Decimal gives 2.49, from 2 + 29/60 + 31/3600. An empty text is an
    // error for STOT, while VAL takes a blank one as 0.
    Check({
        {"HOUR(STOT(\"08:05:09\"))", FKind::Integer, "8"},
        {"MINS(STOT(\"08:05:09\"))", FKind::Integer, "5"},
        {"SECS(STOT(\"08:05:09\"))", FKind::Integer, "9"},
        {"STOT(\" 8:05 \")", FKind::DateTime, "1899-12-30 08:05:00"},
        In({"STOT(\"8:05 PM\")", FKind::DateTime, "1899-12-30 20:05:00"}, QLocale::English, QLocale::UnitedStates),
        {"TTOS(STOT(\"08:05\"))", FKind::String, "08:05:00"},
        In({"TTOS(STOT(\"20:05\"))", FKind::String, "8:05:00 PM"}, QLocale::English, QLocale::UnitedStates),
        {"TTOS({15/12/2026}+0.5,\"h:nn am/pm\")", FKind::String, "12:00 pm"},
        {"TIME({15/12/2026}+0.5)", FKind::DateTime, "1899-12-30 12:00:00"},
        {"TIME", FKind::DateTime, "1899-12-30 10:15:20"},
        {"HOURS({15/12/2026}+STOT(\"08:00\"),{15/12/2026}+STOT(\"16:30\"))", FKind::Number, "8.5"},
        {"HOURS({15/12/2026}+STOT(\"16:30\"),{15/12/2026}+STOT(\"08:00\"))", FKind::Number, "0"},
        {"HOURS({15/12/2026}+STOT(\"08:00\"),{15/12/2026}+STOT(\"08:07:30\"))", FKind::Number, "0.12"},
        {"HOURS({15/12/2026}+STOT(\"08:00\"),{15/12/2026}+STOT(\"08:22:30\"))", FKind::Number, "0.38"},
        WithHours({"HOURSSTR({1/1/2026},{1/1/2026}+STOT(\"2:29:31\"))", FKind::String, "2:30"}, HoursFormat::Short),
        WithHours({"HOURSSTR({1/1/2026},{1/1/2026}+STOT(\"2:29:31\"))", FKind::String, "2:29:31"}, HoursFormat::Long),
        WithHours({"HOURSSTR({1/1/2026},{1/1/2026}+STOT(\"2:29:31\"))", FKind::String, "2.49"},
                  HoursFormat::Decimal),
        {"OUTTIME({1/1/2026}+STOT(\"14:30\"))", FKind::String, "14:30"},
        WithHours({"OUTTIME({1/1/2026}+STOT(\"14:30\"))", FKind::String, "14:30:00"}, HoursFormat::Long),
        {"ENUMVAL(\"x\")", FKind::Integer, "0"},
        {"BREAKHRS(\"x\")", FKind::Boolean, "False"},
        Error("STOT(\"\")", 6146, 9),
        Error("STOT(\"25:00\")", 6146, 14),
    });
}

}  // namespace
}  // namespace horvik::test
