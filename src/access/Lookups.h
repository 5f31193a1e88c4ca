#pragma once

#include "store/Record.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;

// The employee, profile and department lookups of this room, in one place so that they can move to the
// in-memory copies without their callers noticing. Until then they read the tables.
[[nodiscard]] std::optional<Record> FindEmployee(DataModule& data, const QString& link);
// The ID as stored (IDs are kept upper-cased by the screens; the caller says which case it wants).
[[nodiscard]] std::optional<Record> FindEmployeeById(DataModule& data, const QString& id);
// Every employee in ID order.
[[nodiscard]] std::vector<Record> AllEmployees(DataModule& data);
[[nodiscard]] std::int64_t EmployeeCount(DataModule& data);
[[nodiscard]] std::optional<Record> FindProfile(DataModule& data, const QString& link);
[[nodiscard]] std::optional<Record> FindDepartment(DataModule& data, const QString& link);
// The departments whose Manager is the employee, in link order.
[[nodiscard]] std::vector<Record> DepartmentsManagedBy(DataModule& data, const QString& employeeLink);

}  // namespace horvik
