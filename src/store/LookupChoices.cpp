/*
 * Turns the records of an in-memory copy into a list of links and texts sorted for picking.
 */
#include "store/LookupChoices.h"

#include "store/MemTable.h"

#include <algorithm>

namespace horvik {

std::vector<LookupChoice> LookupChoicesOf(const MemTable& copy, const std::function<QString(const Record&)>& text) {
    std::vector<LookupChoice> choices;
    choices.reserve(static_cast<std::size_t>(copy.RecordCount()));
    copy.ForEach(QString(), [&](const Record& r) {
        choices.push_back({r.Text(copy.KeyPosition()), text(r)});
        // ForEach stops at the first false, so true is needed to reach every record.
        return true;
    });
    // Texts that differ only in case compare equal and come in no fixed order.
    std::sort(choices.begin(), choices.end(), [](const LookupChoice& a, const LookupChoice& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return choices;
}

}  // namespace horvik
