#pragma once

#include <QDate>
#include <QString>

namespace horvik {
class DataModule;
}

namespace horvik::ctl {

// A date option's value as YYYY-MM-DD; a usage error otherwise.
[[nodiscard]] QDate DateOption(const QString& text, const QString& option);
// The employee's link for an ID typed in any case; empty for none given. Refuses an unknown ID.
[[nodiscard]] QString EmployeeLink(DataModule& data, const QString& id);

}  // namespace horvik::ctl
