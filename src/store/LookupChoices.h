#pragma once

#include "store/Record.h"

#include <QString>

#include <functional>
#include <vector>

namespace horvik {

class MemTable;

// One entry of a lookup list: the record's link and the text a person picks it by.
struct LookupChoice {
    QString link;
    QString text;
    bool operator==(const LookupChoice&) const = default;
};

// Every record of an in-memory copy as a lookup entry, by its link (the copy's key) and the text given,
// ordered by that text without regard to case.
[[nodiscard]] std::vector<LookupChoice> LookupChoicesOf(const MemTable& copy,
                                                        const std::function<QString(const Record&)>& text);

}  // namespace horvik
