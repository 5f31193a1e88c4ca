/*
 * Checks TextRanks by brute force: each table case is ranked, then for each ordered pair of its
 * texts the sign of the rank difference must match the sign of QString's own comparison. Only
 * order and equality are checked, so the rank values themselves may change freely.
 */
#include "store/TextRanks.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace horvik {
namespace {

// QString::compare promises only the sign of its result, not its size, so both sides are reduced
// to -1, 0 or 1.
int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The ranks order every pair of texts as comparing the texts with case counting would, whether equal
// texts share one string, are separate copies, are empty or null.
TEST(TextRanks, OrderEveryPairAsTheTextsCompare) {
    const QString shared = QStringLiteral("00000000000A");
    struct Case {
        const char* name;
        std::vector<QString> texts;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"one", {QStringLiteral("x")}},
        {"case counts", {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A")}},
        {"shared neighbours", {shared, shared, QStringLiteral("000000000009"), shared}},
        {"copies", {QStringLiteral("emp"), QString(QStringLiteral("em")) + QLatin1Char('p'), QStringLiteral("emp")}},
        {"empty and null", {QString(), QStringLiteral(""), QStringLiteral(" "), QString()}},
        {"prefixes", {QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("b")}},
        {"interleaved",
         {QStringLiteral("E2"), QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E1"), QStringLiteral("E2"),
          QStringLiteral("E10")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> ranks = TextRanks(std::vector<QStringView>(c.texts.begin(), c.texts.end()));
        // An assertion that ends the test, because the loops below index the texts by the number
        // of ranks.
        ASSERT_EQ(ranks.size(), c.texts.size());
        for (std::size_t i = 0; i < ranks.size(); ++i) {
            for (std::size_t j = 0; j < ranks.size(); ++j) {
                // The ranks are unsigned, so they are widened before subtracting: 0 - 1 in 32 bits
                // would wrap to 4294967295 and count as greater.
                EXPECT_EQ(Sign(static_cast<long long>(ranks[i]) - static_cast<long long>(ranks[j])),
                          Sign(c.texts[i].compare(c.texts[j], Qt::CaseSensitive)))
                    << c.texts[i].toStdString() << " against " << c.texts[j].toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace horvik
