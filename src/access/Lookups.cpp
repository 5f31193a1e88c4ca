/*
 * Reads employees, profiles and departments from the data module's tables, by link, by ID or as
 * ordered lists. Single lookups return nullopt when nothing matches, and an empty key is answered
 * without a query.
 */
#include "access/Lookups.h"

#include "core/Link.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"

namespace horvik {

namespace {

// Shared by the three lookups by link; each table names its own link column through
// LinkPosition().
std::optional<Record> ByLink(Tdb& table, const QString& link) {
    if (Link::IsEmpty(link)) return std::nullopt;
    return table.First(Query().Equals(table.LinkPosition(), Value(link)));
}

}  // namespace

std::optional<Record> FindEmployee(DataModule& data, const QString& link) { return ByLink(data.Per(), link); }

std::optional<Record> FindEmployeeById(DataModule& data, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    return data.Per().First(Query().Equals(Per::ID, Value(id)));
}

std::vector<Record> AllEmployees(DataModule& data) { return data.Per().Select(Query().OrderBy(Per::ID)); }

std::int64_t EmployeeCount(DataModule& data) { return data.Per().RecordCount(); }

std::optional<Record> FindProfile(DataModule& data, const QString& link) { return ByLink(data.Sp(), link); }

std::optional<Record> FindDepartment(DataModule& data, const QString& link) { return ByLink(data.Dept(), link); }

std::vector<Record> DepartmentsManagedBy(DataModule& data, const QString& employeeLink) {
    // Without this check, an empty link would query for departments with a blank Manager.
    if (Link::IsEmpty(employeeLink)) return {};
    return data.Dept().Select(Query().Equals(Dept::Manager, Value(employeeLink)).OrderBy(Dept::Link));
}

}  // namespace horvik
