#pragma once

#include "interchange/payroll/PayrollExport.h"

namespace horvik {

// The DataTel export dialog: one fixed-width line of 57 characters per time record, with the pay cycle
// and the period's end date on each.
class TExpDTel final : public PayrollExport {
public:
    TExpDTel(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("DATATEL Payroll Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("CSV Files (*.csv)|*.csv"); }

    // "Pay Cycle": at most 4 characters, upper case.
    [[nodiscard]] const QString& PayCycle() const { return m_payCycle; }
    void SetPayCycle(const QString& text) { m_payCycle = text.left(4).toUpper(); }

protected:
    [[nodiscard]] QString QuestionSuffix() const override { return QStringLiteral(" ?"); }
    [[nodiscard]] QString ProgressLabel() const override;
    void Visit(const Record& times) override;

private:
    QString m_payCycle;
};

// The unattended run of the command line: the dialog made with the pay cycle and the end date, the
// 14 days ending there, all employees, the file and no viewing, then OK as if pressed. Nobody is there
// to answer: each question takes its default at once (an existing file is kept) and is reported as a
// warning through the context's door. True when the file was written.
[[nodiscard]] bool RunUnattendedDataTel(PayrollContext context, const QString& payCycle, QDate endDate,
                                        const QString& file);

}  // namespace horvik
