#pragma once

#include <QString>

namespace horvik {

// The program's version text; the same text is the version stamp written into every table definition.
inline constexpr const char* kVersionText = "2023.10290";
inline constexpr const char* kProductName = "Horvik";

inline QString VersionText() { return QString::fromLatin1(kVersionText); }

// "Built on " + date and time of the build.
QString BuildDateText();

}  // namespace horvik
