/*
 * Reads a strict YYYY-MM-DD date and looks up an employee's link by ID, with a UsageError for a
 * bad date and a HorvikError for an unknown ID.
 */
#include "app/ctl/CtlPeriod.h"

#include "access/Lookups.h"
#include "app/ctl/CtlContext.h"
#include "core/HorvikError.h"
#include "store/schema/PerTable.h"

namespace horvik::ctl {

QDate DateOption(const QString& text, const QString& option) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw UsageError{option + QStringLiteral(" expects YYYY-MM-DD: ") + text};
    return d;
}

QString EmployeeLink(DataModule& data, const QString& id) {
    // Returns before the employees are read, so no ID is no error.
    if (id.isEmpty()) return {};
    for (const Record& e : AllEmployees(data)) {
        if (e.Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) return e.Text(Per::Link);
    }
    throw HorvikError(QStringLiteral("No employee has the ID \"") + id + QStringLiteral("\"."));
}

}  // namespace horvik::ctl
