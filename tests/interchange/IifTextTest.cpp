/*
 * Pins down the text the QuickBooks IIF code reads and writes: fields taken out of a tab-separated
 * line, hours shown as h:mm, and columns and notes made fit for one line. Each test runs a table
 * of inputs through one function and prints the failing input. The functions are called on plain
 * values, so the order of the tests does not matter.
 */
#include "interchange/quickbooks/IifText.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

// Fields count from 1; number 0 and numbers past the end give empty text.
TEST(IifLineTest, ReadsFieldsBetweenTabsWithoutQuotesAndBlanks) {
    struct Case {
        const char* line;
        int n;
        const char* field;
    } const cases[] = {
        {"EMP\tJoe\tx", 1, "EMP"},
        {"EMP\tJoe\tx", 2, "Joe"},
        {"EMP\t\"Joe Smith\"\tx", 2, "Joe Smith"},
        {"EMP\t  \" Joe \"  \tx", 2, "Joe"},
        {"EMP\t\"Joe\tx", 2, "Joe"},            // only a leading quote
        {"EMP\t\"\"Joe\"\"\tx", 2, "\"Joe\""},  // one quote off each end, no more
        {"EMP\t\t\tID", 3, ""},                 // an empty field between two tabs counts
        {"EMP\t\t\tID", 4, "ID"},
        {"EMP\tJoe", 10, ""},  // a short line
        {"EMP\tJoe\r\n", 2, "Joe"},
        {"EMP\tJoe\tN\r", 3, "N"},
        {"", 1, ""},
        {"EMP", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IifLine(QString::fromLatin1(c.line)).Field(c.n), QString::fromLatin1(c.field))
            << c.line << " field " << c.n;
    }
    // The second argument cuts the field to that many characters.
    EXPECT_EQ(IifLine(QStringLiteral("X\tabcdef")).Field(2, 3), QStringLiteral("abc"));
}

// PayrollHours is ticks over a power of ten: {750, 2} is 7.50 hours, or 7:30.
TEST(IifTextTest, DurationCarriesRoundedMinutesIntoTheHour) {
    struct Case {
        PayrollHours hours;
        const char* text;
    } const cases[] = {
        {{750, 2}, "7:30"},  {{799, 2}, "7:59"},   {{25, 2}, "0:15"},
        {{0, 2}, "0:00"},    {{7999, 3}, "8:00"},  // 7.999 hours: 59.94 minutes round to the next hour, never 7:60
        {{7991, 3}, "7:59"},                       // 59.46 minutes
        {{1017, 3}, "1:01"}, {{25, 3}, "0:02"},    // 1.5 minutes: the half goes up
        {{8, 0}, "8:00"},    {{1000, 2}, "10:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IifDuration(c.hours), QString::fromLatin1(c.text)) << c.hours.ticks << "/" << c.hours.places;
    }
}

// A tab, a CR and an LF each become one blank in a column, so CR LF leaves two. In a note CR LF is
// one line end, written as a backslash and n, and a last line without one gets it too.
TEST(IifTextTest, ColumnsAndNotesKeepTheirTabsAndLineBreaksOutOfTheRecord) {
    EXPECT_EQ(IifColumn(QStringLiteral("a\tb\r\nc")), QStringLiteral("a b  c"));
    struct Case {
        const char* notes;
        const char* note;
    } const cases[] = {
        {"", ""},
        {"a", "a\\n"},
        {"a\nb", "a\\nb\\n"},
        {"a\r\nb\r\n", "a\\nb\\n"},
        {"a\rb", "a\\nb\\n"},
        {"x\ty", "x y\\n"},
        {"a\n\nb", "a\\n\\nb\\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IifNote(QString::fromLatin1(c.notes)), QString::fromLatin1(c.note)) << c.notes;
    }
}

}  // namespace
}  // namespace horvik::test
