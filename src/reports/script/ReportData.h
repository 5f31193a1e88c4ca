#pragma once

#include "reports/formula/FormulaEnvironment.h"
#include "reports/script/Report.h"

namespace horvik {

// The formula source of the report's data table, on a record of it or on none.
[[nodiscard]] FormulaSource DataSource(const TReport& report, const Record* record = nullptr);

// Rounds a real to the decimals (none when negative).
[[nodiscard]] double RoundedTo(double value, int decimals);

}  // namespace horvik
