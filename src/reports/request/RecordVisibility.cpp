/*
 * Builds a test of whether a user may see an employee's records, checking own-only access first
 * and departments after it.
 */
#include "reports/request/RecordVisibility.h"

#include "access/CurrentUser.h"
#include "core/Link.h"
#include "store/Caches.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"

namespace horvik {

std::function<bool(const QString&)> ReportVisibility(const CurrentUser& user, const Caches& copies) {
    // Both objects are captured by reference and must outlive the returned function.
    return [&user, &copies](const QString& employee) {
        if (user.IsGranted(QStringLiteral("ShowOwnTimes"))) {
            return !user.Link().isEmpty() && employee.compare(user.Link(), Qt::CaseInsensitive) == 0;
        }
        if (user.IsGranted(QStringLiteral("DepartmentIgnoreDepartments"))) return true;
        const Record* record = copies.PerMem().FindByKey(employee);
        const QString dept = record != nullptr ? record->Text(Per::Dept) : QString();
        // An employee who is not found or has no department is visible.
        if (Link::IsEmpty(dept)) return true;
        const QStringList& visible = user.DepartmentLinks();
        // An empty department list means no restriction.
        return visible.isEmpty() || visible.contains(dept, Qt::CaseInsensitive);
    };
}

}  // namespace horvik
