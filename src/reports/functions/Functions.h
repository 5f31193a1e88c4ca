#pragma once

namespace horvik {

class FormulaRegistry;

// The 47 general functions, registered at program start.
void RegisterGeneralFunctions(FormulaRegistry& registry);
// The 8 time-keeping functions, registered when the data module opens.
void RegisterTimeKeepingFunctions(FormulaRegistry& registry);
// HOURS again, once the Current location's decimal places are known.
void RegisterHours(FormulaRegistry& registry, int hoursPlaces);

}  // namespace horvik
