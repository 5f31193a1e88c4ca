#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace horvik {

// The order of the texts of one sort key as whole numbers: equal texts get the same rank and the ranks
// follow the texts' order with case counting. A sort of many rows over few distinct texts (the
// employees of time records) then compares integers, and each distinct text is compared only once.
[[nodiscard]] std::vector<std::uint32_t> TextRanks(const std::vector<QString>& texts);

}  // namespace horvik
