/*
 * Checks the conversions between a stored link of twelve hex digits, its two numbers and the short
 * decimal form that people read and type. The first four digits are the location and the last
 * eight the counter, so 2-15 is stored as 00020000000F. Display leaves text alone that is no link,
 * while FromEntry turns an unreadable half of a dashed entry into zero.
 */
#include "core/Link.h"

#include <gtest/gtest.h>

namespace horvik {
namespace {

TEST(LinkTest, EntryAndDisplay) {
    EXPECT_EQ(Link::FromEntry(QStringLiteral("2-15")), QStringLiteral("00020000000F"));
    EXPECT_EQ(Link::FromEntry(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(Link::Display(QStringLiteral("0001000001A4")), QStringLiteral("1-420"));
}

// Both numbers are padded to their full width: 420 is 1A4 in hex and is written as 000001A4.
// 0xFFFF and 0xFFFFFFFF are the largest values that fit.
TEST(LinkTest, MakeWritesLocationAndCounterInUpperCaseHex) {
    const struct {
        std::uint32_t location;
        std::uint32_t counter;
        const char* link;
    } cases[] = {
        {1, 420, "0001000001A4"},
        {1, 1, "000100000001"},
        {10, 255, "000A000000FF"},
        {0, 0, "000000000000"},
        {0xFFFF, 0xFFFFFFFF, "FFFFFFFFFFFF"},
        {0x1F2E, 0x9ABCDE07, "1F2E9ABCDE07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        QString link = Link::Make(c.location, c.counter);
        EXPECT_EQ(link, QString::fromLatin1(c.link));
        EXPECT_EQ(link.size(), Link::kLength);
        EXPECT_TRUE(link.startsWith(Link::Prefix(c.location)));
        EXPECT_EQ(Link::LocationOf(link), c.location);
        EXPECT_EQ(Link::CounterOf(link), c.counter);
    }
    EXPECT_EQ(Link::Prefix(0x2A), QStringLiteral("002A"));
    EXPECT_EQ(Link::Prefix(2), QStringLiteral("0002"));
}

// With eleven or thirteen characters neither part is read. At twelve each half stands on its own,
// so 00G1000001A4 has no location but still gives 420 as its counter.
TEST(LinkTest, PartsOfTextsThatAreNoLink) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> location;
        std::optional<std::uint32_t> counter;
    } cases[] = {
        {"000a000000ff", 10, 255},  // lower case still reads
        {"", std::nullopt, std::nullopt},
        {"0001000001A", std::nullopt, std::nullopt},
        {"0001000001A45", std::nullopt, std::nullopt},
        {"00G1000001A4", std::nullopt, 420},
        {"0001 00001A4", 1, std::nullopt},
        {"1-420", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Link::LocationOf(QString::fromLatin1(c.text)), c.location);
        EXPECT_EQ(Link::CounterOf(QString::fromLatin1(c.text)), c.counter);
    }
}

// Text shorter than a link counts as empty, even abc. At full length one digit other than zero, in
// either half, makes the link count as set.
TEST(LinkTest, EmptyLinks) {
    const struct {
        const char* text;
        bool empty;
    } cases[] = {
        {"", true},    {"000000000000", true},  {"00000000000", true},  // shorter than a link
        {"abc", true}, {"000000000001", false}, {"000100000000", false}, {"0001000001A4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Link::IsEmpty(QString::fromLatin1(c.text)), c.empty);
    }
}

// Only the link with both halves zero is shown as empty text; a single zero half is written out,
// as in 0-5 and 2-0.
TEST(LinkTest, DisplayShowsLocationDashCounterInDecimal) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"000000000000", ""},
        {"", ""},
        {"000000000005", "0-5"},
        {"000200000000", "2-0"},
        {"000A000000FF", "10-255"},
        {"FFFFFFFFFFFF", "65535-4294967295"},
        {"000a000000ff", "10-255"},
        {"1-420", "1-420"},                // already shown form
        {"0001-00001A4", "0001-00001A4"},  // twelve characters, but with a dash
        {"abc", "abc"},
        {"0001000001AZ", "0001000001AZ"},
        {"0001000001A45", "0001000001A45"},
        {"00010000 1A4", "00010000 1A4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Link::Display(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown));
    }
}

// In 1-2-3 the counter part is 2-3, which is no number, so it becomes zero and the location 1 is
// kept. 65536 would need a fifth hex digit, so there the location becomes zero and the counter is
// kept.
TEST(LinkTest, TypedTextWithDashIsConvertedBack) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"1-420", "0001000001A4"},
        {"x-5", "000000000005"},
        {"3-y", "000300000000"},
        {"-7", "000000000007"},
        {"4-", "000400000000"},
        {"-", "000000000000"},
        {" 2 - 15 ", "00020000000F"},
        {"1-2-3", "000100000000"},  // the counter is everything after the first dash
        {"65535-4294967295", "FFFFFFFFFFFF"},
        {"65536-1", "000000000001"},       // a location needs more than four hex digits
        {"1-4294967296", "000100000000"},  // a counter needs more than eight
        {"1--5", "000100000000"},
        {"1.5-2", "000000000002"},
        {"0001000001A4", "0001000001A4"},  // without a dash the text is kept as typed
        {"", ""},
        {"12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Link::FromEntry(QString::fromLatin1(c.typed)), QString::fromLatin1(c.stored));
    }
}

TEST(LinkTest, ShownLinksAreReadBackToTheSameLink) {
    // The zero link has no place in this list: it is shown as empty text, which reads back as
    // empty and not as twelve zeros.
    for (const char* stored : {"0001000001A4", "000A000000FF", "FFFFFFFFFFFF", "000000000001"}) {
        SCOPED_TRACE(stored);
        QString link = QString::fromLatin1(stored);
        EXPECT_EQ(Link::FromEntry(Link::Display(link)), link);
    }
}

}  // namespace
}  // namespace horvik
