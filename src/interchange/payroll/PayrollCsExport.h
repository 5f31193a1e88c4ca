#pragma once

#include "interchange/payroll/PayrollExport.h"

#include <QStringList>

namespace horvik {

// The Payroll CS export dialog: per employee a fixed-width main line of regular, overtime, double time
// and production in hundredths, then a line each for holiday, vacation and sick. An ID longer than its
// four columns is cut as the format demands; the run warns about those employees afterwards, as two
// of them may now share an ID.
class TExpCS final : public PayrollExport {
public:
    TExpCS(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Payroll CS Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("Text Files (*.txt)|*.txt"); }

    // The IDs of the employees whose PayrollCSid the last run cut.
    [[nodiscard]] const QStringList& CutIds() const { return m_cut; }

protected:
    [[nodiscard]] QString ProgressLabel() const override { return QStringLiteral("Exporting to Payroll CS"); }
    void Begin() override;
    void Visit(const Record& times) override;
    void Finish() override;

private:
    void WriteEmployee();
    void Reset();

    PendingGroup m_group;
    PayrollHours m_regular;
    PayrollHours m_overtime;
    PayrollHours m_doubleTime;
    PayrollHours m_sick;
    PayrollHours m_holiday;
    PayrollHours m_vacation;
    double m_production = 0;
    QStringList m_cut;
};

}  // namespace horvik
