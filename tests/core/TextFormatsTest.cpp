/*
 * Checks how moments become text, both in the fixed form for files and in display forms that
 * follow a QLocale. ParsedFormat takes a format string apart and builds the text itself; IsParsed
 * tells whether it could, and the text must equal QLocale's either way. The broad tests therefore
 * use QLocale as their yardstick over shared lists of sample dates, times and moments.
 * DisplayFormats pairs a short date with a long time and puts plain blanks in place of no-break
 * ones, which PlainBlanks repeats on the expected side.
 */
#include "core/TextFormats.h"

#include <gtest/gtest.h>

#include <QList>

namespace horvik {
namespace {

// Milliseconds are dropped, so 23:59:59.999 stays at 23.59.59. The raw day number in the next row
// lies only 0.4 ms before midnight, nearer to midnight than to the millisecond before it, so date
// and time must both move on to the 20th. In a negative number the fraction still counts forward
// from the start of the day: -1.75 is one day before the epoch at three quarters of the day,
// 18:00.
TEST(TextFormatsTest, FileTextsUseTheFixedForm) {
    const struct {
        const char* name;
        DateTime value;
        const char* date;
        const char* time;
    } cases[] = {
        {"an afternoon", DateTime::FromParts(2026, 12, 19, 13, 30, 5), "2026.12.19", "13.30.05"},
        {"small numbers are padded", DateTime::FromParts(2026, 1, 2, 3, 4, 5), "2026.01.02", "03.04.05"},
        {"milliseconds are cut, not rounded", DateTime::FromParts(2026, 12, 19, 23, 59, 59, 999), "2026.12.19",
         "23.59.59"},
        {"a time that rounds up to midnight", DateTime(46375.0 + (86'400'000.0 - 0.4) / 86'400'000.0), "2026.12.20",
         "00.00.00"},
        {"the epoch", DateTime(), "1899.12.30", "00.00.00"},
        {"before the epoch", DateTime(-1.75), "1899.12.29", "18.00.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileDateText(c.value), QString::fromLatin1(c.date));
        EXPECT_EQ(FileTimeText(c.value), QString::fromLatin1(c.time));
        EXPECT_EQ(FileDateTimeText(c.value),
                  QString::fromLatin1(c.date) + QLatin1Char(' ') + QString::fromLatin1(c.time));
    }
}

// At midnight LongTime still gives 12:00:00 AM, and only the combined form leaves the time out.
// The expected texts hold plain blanks, so a no-break blank left in the Spanish day half would
// fail the comparison.
TEST(TextFormatsTest, DisplayFormatsFollowTheGivenRegion) {
    const DateTime afternoon = DateTime::FromParts(2026, 12, 19, 13, 30, 5);
    const DateTime midnight = DateTime::FromParts(2026, 12, 19);
    const DateTime morning = DateTime::FromParts(2026, 1, 2, 9, 5, 7);
    const struct {
        const char* name;
        QLocale locale;
        DateTime value;
        const char* shortDate;
        const char* longTime;
        const char* combined;
    } cases[] = {
        {"en_US afternoon", QLocale(QLocale::English, QLocale::UnitedStates), afternoon, "12/19/26", "1:30:05 PM",
         "12/19/26 1:30:05 PM"},
        {"en_US morning", QLocale(QLocale::English, QLocale::UnitedStates), morning, "1/2/26", "9:05:07 AM",
         "1/2/26 9:05:07 AM"},
        {"en_US midnight shows the date alone", QLocale(QLocale::English, QLocale::UnitedStates), midnight, "12/19/26",
         "12:00:00 AM", "12/19/26"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), afternoon, "19.12.26", "13:30:05", "19.12.26 13:30:05"},
        {"es_US day half loses its non-breaking blank", QLocale(QLocale::Spanish, QLocale::UnitedStates), afternoon,
         "19/12/2026", "1:30:05 P. M.", "19/12/2026 1:30:05 P. M."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayFormats formats(c.locale);
        EXPECT_EQ(formats.ShortDate(c.value), QString::fromLatin1(c.shortDate));
        EXPECT_EQ(formats.LongTime(c.value), QString::fromLatin1(c.longTime));
        EXPECT_EQ(formats.DateAndTime(c.value), QString::fromLatin1(c.combined));
        EXPECT_EQ(formats.Locale(), c.locale);
    }
}

// Includes years with fewer and more than four digits, a year before the common era and an invalid
// date, because ParsedFormat has to agree with QLocale on these as well. The list is built once
// and handed out by reference, as the format test walks it for each pair of format and region.
const QList<QDate>& SampleDates() {
    static const QList<QDate> dates = {
        QDate(2026, 1, 2), QDate(2026, 12, 19), QDate(2026, 10, 9),  QDate(1999, 12, 31),
        QDate(2000, 1, 1), QDate(2005, 3, 4),   QDate(1899, 12, 30), QDate(999, 7, 8),
        QDate(1, 1, 1),    QDate(9999, 12, 31), QDate(10000, 1, 1),  QDate(-44, 3, 15),
        QDate(),
        // With the above, every month and weekday by name.
        QDate(2026, 2, 14), QDate(2026, 4, 5), QDate(2026, 5, 6), QDate(2026, 6, 7),
        QDate(2026, 8, 9), QDate(2026, 9, 10), QDate(2026, 11, 12),
    };
    return dates;
}

// The times lie on both sides of midnight and noon, where a 12-hour clock shows 12 and the day
// half changes. The last one is invalid, and the one before it carries milliseconds that no parsed
// format may show.
const QList<QTime>& SampleTimes() {
    static const QList<QTime> times = {
        QTime(0, 0, 0),  QTime(0, 0, 1),    QTime(0, 59, 59), QTime(1, 2, 3),         QTime(9, 5, 7), QTime(11, 59, 59),
        QTime(12, 0, 0), QTime(12, 59, 59), QTime(13, 30, 5), QTime(23, 59, 59, 999), QTime(),
    };
    return times;
}

// Every part of a format against QLocale's own reading of it, in regions with Latin digits, native digits
// in the basic plane and native digits outside it, and with day-half texts of Latin and other scripts.
TEST(ParsedFormatTest, GivesQLocaleTextForEveryFormatPart) {
    using Kind = ParsedFormat::Kind;
    const struct {
        const char* format;
        Kind kind;
        // Says whether ParsedFormat reads the format itself. Rows with false include overlong runs
        // such as ddddd and hhh, a year of one, three or five letters, and letters of the other
        // kind, as in "d h" for a date. An unclosed quote still counts as readable. False rows go
        // through the same text comparison, so giving up on a format must not change the output.
        bool parsed;
    } cases[] = {
        {"M/d/yy", Kind::Date, true},
        {"dd.MM.yyyy", Kind::Date, true},
        {"yyyy-MM-dd", Kind::Date, true},
        {"d\u200F/M\u200F/yyyy", Kind::Date, true},
        {"yy. M. d.", Kind::Date, true},
        {"d.MM.yy 'g'.", Kind::Date, true},
        {"'day' d 'month' M", Kind::Date, true},
        {"'it''s' d", Kind::Date, true},
        {"''d''", Kind::Date, true},
        {"d '", Kind::Date, true},
        {"d 'open M", Kind::Date, true},
        {"", Kind::Date, true},
        {"d MMM yyyy", Kind::Date, true},
        {"dddd d", Kind::Date, true},
        {"ddd, MMMM d, yyyy", Kind::Date, true},
        {"dd-MMM-yy", Kind::Date, true},
        {"d MMMMM", Kind::Date, false},
        {"ddddd", Kind::Date, false},
        {"d/M/y", Kind::Date, false},
        {"d/M/yyy", Kind::Date, false},
        {"d/M/yyyyy", Kind::Date, false},
        {"d h", Kind::Date, false},
        {"h:mm:ss AP", Kind::Time, true},
        {"hh:mm ap", Kind::Time, true},
        {"h:mm Ap", Kind::Time, true},
        {"h:mm aP", Kind::Time, true},
        {"h:mm A", Kind::Time, true},
        {"a h", Kind::Time, true},
        {"aah", Kind::Time, true},
        {"APh:mm:ss", Kind::Time, true},
        {"h:mm:ss", Kind::Time, true},
        {"hh:m:s", Kind::Time, true},
        {"'a' h:mm", Kind::Time, true},
        {"H:mm 'h' AP", Kind::Time, true},
        {"HH:mm:ss", Kind::Time, true},
        {"H\u6642mm\u5206ss\u79D2", Kind::Time, true},
        {"h 'o''clock'", Kind::Time, true},
        {"h:mm:ss.zzz", Kind::Time, false},
        {"h:mm t", Kind::Time, false},
        {"hhh", Kind::Time, false},
        {"Bh:mm:ss", Kind::Time, false},
        {"d H", Kind::Time, false},
    };
    // Each format is tried in each of these regions, since digits, names and day halves come from
    // the region and not from the format.
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Arabic, QLocale::Egypt),         QLocale(QLocale::Persian, QLocale::Iran),
        QLocale(QLocale::Chakma, QLocale::Bangladesh),    QLocale(QLocale::Spanish, QLocale::UnitedStates),
        // Month names that change with their place in a date.
        QLocale(QLocale::Russian, QLocale::Russia),       QLocale(QLocale::Polish, QLocale::Poland),
        QLocale::c(),
    };
    for (const auto& c : cases) {
        for (const QLocale& locale : locales) {
            // Some formats hold direction marks or Chinese characters, so the bytes must be read
            // as UTF-8; Latin-1 would split each of these into several characters.
            const ParsedFormat parsed(locale, QString::fromUtf8(c.format), c.kind);
            SCOPED_TRACE(locale.name().toStdString() + " \"" + c.format + "\"");
            EXPECT_EQ(parsed.IsParsed(), c.parsed);
            if (c.kind == Kind::Date) {
                for (const QDate& date : SampleDates()) {
                    // QLocale is given the format that the object reports, so both sides work from
                    // the same string. The sample date is printed on failure because the trace
                    // names just region and format.
                    EXPECT_EQ(parsed.Text(date), locale.toString(date, parsed.Format()))
                        << date.toString().toStdString();
                }
            } else {
                // Times get the same comparison as dates, the invalid time included.
                for (const QTime& time : SampleTimes()) {
                    EXPECT_EQ(parsed.Text(time), locale.toString(time, parsed.Format()))
                        << time.toString().toStdString();
                }
            }
        }
    }
}

// Turns the narrow no-break blank and the no-break blank into plain ones. Only the DisplayFormats
// comparison needs it: ParsedFormat keeps such blanks and is compared with QLocale's text
// directly. The text is taken by value because replace changes it in place.
QString PlainBlanks(QString text) {
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Two of the moments fall exactly on midnight, the first and the default one, and so have no time
// in the combined form. Others lie one second after midnight and must show it.
const QList<DateTime>& SampleMoments() {
    static const QList<DateTime> moments = {
        DateTime::FromParts(2026, 12, 19),
        DateTime::FromParts(2026, 12, 19, 12),
        DateTime::FromParts(2026, 1, 2, 0, 0, 1),
        DateTime::FromParts(2026, 10, 9, 12, 59, 59),
        DateTime::FromParts(2026, 3, 4, 23, 59, 59),
        DateTime::FromParts(2026, 11, 30, 9, 5, 7),
        DateTime::FromParts(1999, 12, 31, 23, 59, 59),
        DateTime::FromParts(2000, 1, 1, 0, 0, 1),
        DateTime::FromParts(9999, 12, 31, 13, 30, 5),
        DateTime(),
        DateTime(-1.75),
    };
    return moments;
}

// The display forms of every region Qt knows, against QLocale formatting the same formats.
TEST(DisplayFormatsTest, GiveQLocaleTextInEveryRegion) {
    // Asking for any language, script and territory makes Qt return all the locales it has.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // With an empty or very short list the loop would prove nothing and still pass, so a fair
    // number of regions is required first.
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const DisplayFormats formats(locale);
        const QString& shortDate = formats.ShortDateFormat().Format();
        const QString& longTime = formats.LongTimeFormat().Format();
        for (const DateTime& moment : SampleMoments()) {
            // The fixed file form serves as the label because it reads the same in every region.
            SCOPED_TRACE(FileDateTimeText(moment).toStdString());
            const QString date = PlainBlanks(locale.toString(moment.Date(), shortDate));
            const QString time = PlainBlanks(locale.toString(moment.Time(), longTime));
            EXPECT_EQ(formats.ShortDate(moment), date);
            EXPECT_EQ(formats.LongTime(moment), time);
            // The expected text follows the rule for the combined form: exactly zero milliseconds
            // into the day gives the date alone, and anything later adds a blank and the time.
            EXPECT_EQ(formats.DateAndTime(moment),
                      moment.Time().msecsSinceStartOfDay() == 0 ? date : date + QLatin1Char(' ') + time);
        }
    }
}

// The regions of the workstations read their formats themselves; the day period of Taiwan's time is
// left to QLocale.
TEST(DisplayFormatsTest, ParseTheFormatsTheyCanRead) {
    // Here it matters who makes the text, not what it says. The test before this one would also
    // pass if each format were left to QLocale, so this table fixes which regions must be read by
    // ParsedFormat itself.
    const struct {
        const char* name;
        bool shortDateParsed;
        bool longTimeParsed;
    } cases[] = {
        {"en_US", true, true},  {"en_GB", true, true},  {"de_DE", true, true}, {"fr_FR", true, true},
        {"ja_JP", true, true},  {"ko_KR", true, true},  {"zh_CN", true, true}, {"ar_EG", true, true},
        {"fa_IR", true, true},  {"ccp_BD", true, true}, {"es_US", true, true}, {"C", true, true},
        {"zh_TW", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayFormats formats{QLocale(QString::fromLatin1(c.name))};
        // The format comes from Qt's own locale data, so another Qt may bring one that is no
        // longer readable. Printing it shows what the parser was given.
        EXPECT_EQ(formats.ShortDateFormat().IsParsed(), c.shortDateParsed)
            << formats.ShortDateFormat().Format().toStdString();
        EXPECT_EQ(formats.LongTimeFormat().IsParsed(), c.longTimeParsed)
            << formats.LongTimeFormat().Format().toStdString();
    }
}

}  // namespace
}  // namespace horvik
