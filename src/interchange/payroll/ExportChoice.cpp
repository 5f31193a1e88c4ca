/*
 * A single link goes to EmpLookup and limits the calculation, while several leave it empty and are
 * sifted by IsChosen at writing.
 */
#include "interchange/payroll/ExportChoice.h"

#include "timeclock/Lookups.h"

#include <algorithm>

namespace horvik {

void ExportChoice::SetEmpLookups(const QStringList& links) {
    if (links.size() == 1) {
        SetEmpLookup(links.front());
        return;
    }
    m_employee.clear();
    m_employees = links;
}

bool ExportChoice::IsChosen(const QString& emp) const {
    // Without a list everyone passes, also after SetEmpLookup, which clears it.
    return m_employees.isEmpty() || std::any_of(m_employees.cbegin(), m_employees.cend(),
                                                [&](const QString& link) { return IsSameLink(link, emp); });
}

}  // namespace horvik
