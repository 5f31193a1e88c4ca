#include "core/TextFormats.h"

#include <gtest/gtest.h>

namespace horvik {
namespace {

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

}  // namespace
}  // namespace horvik
