/*
 * Ranks texts by numbering the distinct ones in order of first appearance, sorting those numbers
 * by text, and replacing each row's number with its text's place in that order.
 */
#include "store/TextRanks.h"

#include <QHash>

#include <algorithm>

namespace horvik {

std::vector<std::uint32_t> TextRanks(const std::vector<QStringView>& texts) {
    std::vector<std::uint32_t> ids(texts.size());
    std::vector<std::size_t> firsts;
    // The keys are views, so the callers' strings must stay in place until the function returns.
    QHash<QStringView, std::uint32_t> seen;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Neighbouring rows often share one string: no lookup for those.
        if (i > 0 && texts[i].data() == texts[i - 1].data() && texts[i].size() == texts[i - 1].size()) {
            ids[i] = ids[i - 1];
            continue;
        }
        const auto found = seen.constFind(texts[i]);
        if (found != seen.constEnd()) {
            ids[i] = *found;
            continue;
        }
        const auto id = static_cast<std::uint32_t>(firsts.size());
        seen.insert(texts[i], id);
        firsts.push_back(i);
        ids[i] = id;
    }
    std::vector<std::uint32_t> order(firsts.size());
    for (std::uint32_t id = 0; id < order.size(); ++id) order[id] = id;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return texts[firsts[a]].compare(texts[firsts[b]], Qt::CaseSensitive) < 0;
    });
    std::vector<std::uint32_t> rankOf(order.size());
    // Inverts the order: for b, a, b the ids are 0, 1, 0, order is 1, 0, and the ranks come out as
    // 1, 0, 1.
    for (std::uint32_t r = 0; r < order.size(); ++r) rankOf[order[r]] = r;
    for (std::uint32_t& id : ids) id = rankOf[id];
    return ids;
}

}  // namespace horvik
