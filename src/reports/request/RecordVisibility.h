#pragma once

#include <QString>

#include <functional>

namespace horvik {

class Caches;
class CurrentUser;

// The record visibility rule of reports: the identification's visibility filter (own time only, the
// visible departments) on the record's employee, without its Active step.
[[nodiscard]] std::function<bool(const QString& employeeLink)> ReportVisibility(const CurrentUser& user,
                                                                             const Caches& copies);

}  // namespace horvik
