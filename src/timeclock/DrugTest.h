#pragma once

#include "core/LogCodes.h"
#include "store/Record.h"

#include <QString>

namespace horvik {

class PunchContext;

inline constexpr const char* kDrugTestHeading = "Drug test notification for: ";
inline constexpr const char* kDrugTestSubject = "Drug test notification";
// The notification's first line is cut to this many characters.
inline constexpr int kDrugTestFirstLine = 88;

// The notification text: the heading with the employee's name, an empty line, the location's message.
[[nodiscard]] QString DrugTestText(const QString& employeeName, const QString& message);

// The drug-test draw of a punch (code 23 at clock-in, 24 at clock-out): a whole number from 0 to 99
// selects the employee when it lies within TestLow to TestHigh. A selected employee with a location
// message gets the notification (a modal message of 120 seconds), a system log entry, and the person
// named in TestNotify a private mail from the administrator. Returns whether a notification was given.
bool DrugTestDraw(const PunchContext& context, const Record& employee, LogCode code);

}  // namespace horvik
