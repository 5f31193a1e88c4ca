#pragma once

#include "core/Interaction.h"
#include "interchange/payroll/PayrollExport.h"
#include "store/LookupChoices.h"
#include "store/schema/TimesTables.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

// The payroll item of an hours type in the PITEM column; empty for the types QuickBooks has none for.
[[nodiscard]] QString QuickBooksPayrollItem(HoursType type);

// The export dialog (TExpQBForm): the time records of a period as TIMEACT lines for the company whose
// stamp the last import stored, and the exported time records marked. The marks are made in one
// transaction once the file is complete, so a failed file marks nothing.
class TExpQBForm : public DialogModel, public ExportChoice {
public:
    // periodStart, periodEnd: the shared period pair; qbPathSetting: the per-user QuickBooks folder.
    // The caller stores StartDate(), EndDate() and QBPath() back after a run.
    TExpQBForm(PayrollContext context, QDate periodStart, QDate periodEnd, const QString& qbPathSetting);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Export to Quickbooks"); }

    // Before the dialog: false (after "You must first import timer lists from Quickbooks Pro") while no
    // import has stored the company stamp.
    [[nodiscard]] bool CheckStamp();

    // One department link, or empty for all; compared with the employee's department.
    [[nodiscard]] const QString& DeptLookup() const { return m_dept; }
    void SetDeptLookup(const QString& link) { m_dept = link; }
    [[nodiscard]] bool IncAlready() const { return m_incAlready; }
    void SetIncAlready(bool on) { m_incAlready = on; }
    [[nodiscard]] bool IncZero() const { return m_incZero; }
    void SetIncZero(bool on) { m_incZero = on; }
    [[nodiscard]] bool ViewAfter() const { return m_viewAfter; }
    void SetViewAfter(bool on) { m_viewAfter = on; }
    [[nodiscard]] bool NotBillable() const { return m_notBillable; }
    void SetNotBillable(bool on) { m_notBillable = on; }

    // The entries of EmpLookup ("ID - Name") and DeptLookup (ID), by text; blank (all) is not among them.
    [[nodiscard]] std::vector<LookupChoice> EmployeeChoices() const;
    [[nodiscard]] std::vector<LookupChoice> DepartmentChoices() const;

    // The OK button's check: the message that keeps the dialog open, or none.
    [[nodiscard]] std::optional<QString> Validate() const;
    // The save-file dialog that follows OK.
    [[nodiscard]] FileChoice SaveChoice() const;

    // Writes the chosen file and marks what it holds; the folder of the file becomes QBPath() either way.
    // NotCreated after "Unable to create export file."; throws HorvikError when writing fails.
    ExportOutcome Export(const QString& path);
    [[nodiscard]] const QString& QBPath() const { return m_qbPath; }
    // The stored time records the last run marked Exported.
    [[nodiscard]] int MarkedCount() const { return m_marked; }

private:
    void WriteLine(const QStringList& fields);
    // employee: the record's employee, none when it is missing.
    [[nodiscard]] bool IsExported(const Record& times, const Record* employee) const;
    void Mark(const QSet<QString>& links);

    PayrollContext m_context;
    QString m_qbPath;
    QString m_dept;
    bool m_incAlready = true;
    bool m_incZero = true;
    bool m_viewAfter = true;
    bool m_notBillable = false;
    int m_marked = 0;
    QSaveFile* m_out = nullptr;
};

}  // namespace horvik
