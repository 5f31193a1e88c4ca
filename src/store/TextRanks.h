#pragma once

#include "core/Value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

namespace horvik {

// The order of the texts of one sort key as whole numbers: equal texts get the same rank and the ranks
// follow the texts' order with case counting. A sort of many rows over few distinct texts (the
// employees of time records) then compares integers, and each distinct text is compared only once.
// Views, so that texts held by records are ranked where they lie.
[[nodiscard]] std::vector<std::uint32_t> TextRanks(const std::vector<QStringView>& texts);

// The ranks of the texts of count values, valueAt(i) giving the i-th: texts are ranked where they lie,
// a value of another kind by its text.
template <typename ValueAt>
[[nodiscard]] std::vector<std::uint32_t> ValueTextRanks(std::size_t count, ValueAt valueAt) {
    std::vector<QStringView> views(count);
    std::deque<QString> converted;  // stays where it is while it grows, as the views need
    for (std::size_t i = 0; i < count; ++i) {
        const Value& v = valueAt(i);
        if (const QString* text = v.StringIf()) {
            views[i] = *text;
        } else {
            views[i] = converted.emplace_back(v.ToString());
        }
    }
    return TextRanks(views);
}

}  // namespace horvik
