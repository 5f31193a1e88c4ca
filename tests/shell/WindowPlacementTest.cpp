/*
 * Checks how a window's position is stored and turned back into a usable rectangle. Stored text
 * and a state number go into an in-memory store, ReadPlacement parses them, and RestorePlacement
 * applies the minimum size, the centring and the shift onto the desktop. The table covers these
 * rules one by one, and the later tests cover which parts are written in which state and the tiny
 * toolbar's separate path through PullOntoDesktop.
 */
#include "core/Settings.h"
#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace horvik {

// Kept outside the unnamed namespace so that GoogleTest finds it through argument-dependent
// lookup. A failure then prints, for example, "10,10 200x200" instead of raw bytes.
void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

const QSize kScreen(1280, 1024);
const QSize kDesktop(1280, 1024);
// Used when no readable size is stored. Centred on the screen this gives left (1280 - 400) / 2 =
// 440 and top (1024 - 300) / 2 = 362.
const QSize kOwnSize(400, 300);

struct RestoreCase {
    const char* name;
    const char* size;  // the stored "Size" text; nullptr when none is stored
    // A plain number rather than a WindowState, so that a case can store a value such as 7 that
    // matches no known state.
    int state;
    WindowRect expected;
    WindowState expectedState;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestorePlacementTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestorePlacementTest, StoredSizeAtLeast200ThenPulledOntoTheDesktop) {
    const RestoreCase& c = GetParam();
    MemorySettings store;
    const QString key = WindowKey(QStringLiteral("THorvikParent"));
    store.Write(SettingsScope::User, key, QStringLiteral("State"), c.state);
    // Without a size nothing is written, which tests a missing value apart from an unreadable one.
    if (c.size != nullptr) store.Write(SettingsScope::User, key, QStringLiteral("Size"), QString::fromLatin1(c.size));

    const RestoredPlacement placed =
        RestorePlacement(ReadPlacement(store, QStringLiteral("THorvikParent")), kOwnSize, kScreen, kDesktop);
    EXPECT_EQ(placed.rect, c.expected);
    // Cast to int so that a mismatch prints the state's number.
    EXPECT_EQ(static_cast<int>(placed.state), static_cast<int>(c.expectedState));
}

using S = WindowState;

// The size is raised to 200 before the edges are checked: left 1150 with width 50 becomes width
// 200, ends at 1350, and moves to 1280 - 200 = 1080. At most one edge is corrected, with left and
// right ahead of top and bottom, so "-30 -40" becomes left 0 and keeps top -40. The right edge is
// corrected even if that makes left negative: width 1400 gives 1280 - 1400 = -120. A maximised
// window keeps its stored rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestorePlacementTest,
    ::testing::Values(
        RestoreCase{"SmallStoredSizeRaisedTo200", "10 10 120 90", 0, {10, 10, 200, 200}, S::Normal},
        RestoreCase{"NoSizeCentresOnTheScreen", nullptr, 0, {440, 362, 400, 300}, S::Normal},
        RestoreCase{"UnreadableSizeCentres", "10 10 abc 90", 0, {440, 362, 400, 300}, S::Normal},
        RestoreCase{"ThreeNumbersCentre", "10 10 300", 0, {440, 362, 400, 300}, S::Normal},
        RestoreCase{"MinimisedOpensNormal", "10 10 300 200", 1, {10, 10, 300, 200}, S::Normal},
        RestoreCase{"MaximisedIsNotPulled", "-50 -60 300 200", 2, {-50, -60, 300, 200}, S::Maximised},
        RestoreCase{"UnknownStateOpensNormal", "10 10 300 200", 7, {10, 10, 300, 200}, S::Normal},
        RestoreCase{"RightEdgeBeyondMovesLeft", "1100 10 300 200", 0, {980, 10, 300, 200}, S::Normal},
        RestoreCase{"RightEdgeFixedFirstTopStaysNegative", "1100 -20 300 200", 0, {980, -20, 300, 200}, S::Normal},
        RestoreCase{"NegativeLeftBecomesZero", "-30 10 300 200", 0, {0, 10, 300, 200}, S::Normal},
        RestoreCase{"NegativeLeftFixedFirstTopStaysNegative", "-30 -40 300 200", 0, {0, -40, 300, 200}, S::Normal},
        RestoreCase{"NegativeTopBecomesZero", "10 -40 300 200", 0, {10, 0, 300, 200}, S::Normal},
        RestoreCase{"BottomBeyondMovesUp", "10 900 300 200", 0, {10, 824, 300, 200}, S::Normal},
        RestoreCase{"EdgesOnTheDesktopBorderStay", "980 824 300 200", 0, {980, 824, 300, 200}, S::Normal},
        RestoreCase{"WiderThanTheDesktopEndsAtItsRight", "0 0 1400 200", 0, {-120, 0, 1400, 200}, S::Normal},
        RestoreCase{"RaisedSizePushesPastTheRight", "1150 10 50 50", 0, {1080, 10, 200, 200}, S::Normal}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowPlacementTest, SizeIsWrittenOnlyWhenNotMaximised) {
    MemorySettings store;
    const QString key = WindowKey(QStringLiteral("THorvikParent"));
    EXPECT_EQ(key, QStringLiteral("Windows\\THorvikParent"));

    WritePlacement(store, QStringLiteral("THorvikParent"), WindowState::Normal, {15, 25, 640, 480});
    EXPECT_EQ(store.ReadText(SettingsScope::User, key, QStringLiteral("Size")), QStringLiteral("15 25 640 480"));
    // The fallback -1 is no stored state, so a missing value cannot pass for 0.
    EXPECT_EQ(store.ReadInt(SettingsScope::User, key, QStringLiteral("State"), -1), 0);

    // Only the state changes here. Storing 0 0 1280 1024 as well would leave no normal size to go
    // back to.
    WritePlacement(store, QStringLiteral("THorvikParent"), WindowState::Maximised, {0, 0, 1280, 1024});
    EXPECT_EQ(store.ReadInt(SettingsScope::User, key, QStringLiteral("State"), -1), 2);
    EXPECT_EQ(store.ReadText(SettingsScope::User, key, QStringLiteral("Size")), QStringLiteral("15 25 640 480"))
        << "the size before maximising stays for the next restore";

    const StoredPlacement back = ReadPlacement(store, QStringLiteral("THorvikParent"));
    ASSERT_TRUE(back.size.has_value());
    EXPECT_EQ(*back.size, (WindowRect{15, 25, 640, 480}));
    EXPECT_EQ(back.state, 2);
}

TEST(WindowPlacementTest, TinyToolbarIsPulledOntoTheDesktop) {
    MemorySettings store;
    WritePlacement(store, QString::fromLatin1(kTinyToolbarWindow), WindowState::Normal, {1200, 5, 250, 40});
    const StoredPlacement stored = ReadPlacement(store, QString::fromLatin1(kTinyToolbarWindow));
    ASSERT_TRUE(stored.size.has_value());
    // The desktop is now narrower than the stored position allows: 1200 + 250 goes past 1024, so
    // left becomes 1024 - 250 = 774. The height stays 40, because the minimum of 200 is not
    // applied by PullOntoDesktop.
    EXPECT_EQ(PullOntoDesktop(*stored.size, QSize(1024, 768)), (WindowRect{774, 5, 250, 40}));
    // The key is spelled out here to pin the name under which existing placements are found.
    EXPECT_TRUE(store.Read(SettingsScope::User, QStringLiteral("Windows\\TinyToolbar"), QStringLiteral("Size")));
}

}  // namespace
}  // namespace horvik
