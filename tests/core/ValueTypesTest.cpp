/*
 * Checks link text both ways: 2-15 becomes four hex digits for 2 and eight for 15, and 1A4 hex
 * shows as 420.
 */
#include "core/DateTime.h"
#include "core/Link.h"
#include "core/Money.h"

#include <gtest/gtest.h>

namespace horvik {
namespace {

TEST(LinkTest, EntryAndDisplay) {
    EXPECT_EQ(Link::FromEntry(QStringLiteral("2-15")), QStringLiteral("00020000000F"));
    EXPECT_EQ(Link::FromEntry(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(Link::Display(QStringLiteral("0001000001A4")), QStringLiteral("1-420"));
}

}  // namespace
}  // namespace horvik
