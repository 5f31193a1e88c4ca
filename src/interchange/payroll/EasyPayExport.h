#pragma once

#include "interchange/payroll/PayrollExport.h"

namespace horvik {

// The EasyPay export dialog: a "TM2" line, then one comma-separated line per employee with regular,
// overtime and double-time hours and, when asked, the three rates.
class TExpEPay final : public PayrollExport {
public:
    TExpEPay(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Easypay Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("CSV Files (*.csv)|*.csv"); }

    // "Time Card Date", written on every line.
    [[nodiscard]] QDate TcDate() const { return m_cardDate; }
    void SetTcDate(QDate d) { m_cardDate = d; }
    // "Use Horvik Payrates".
    [[nodiscard]] bool HvPayrates() const { return m_rates; }
    void SetHvPayrates(bool on) { m_rates = on; }

protected:
    [[nodiscard]] QString ProgressLabel() const override { return QStringLiteral("Exporting to Easypay"); }
    void Begin() override;
    void Visit(const Record& times) override;
    void Finish() override;

private:
    void WriteEmployee();

    QDate m_cardDate;
    bool m_rates = false;
    PendingGroup m_group;
    int m_counter = 0;
    PayrollHours m_regular;
    PayrollHours m_overtime;
    PayrollHours m_doubleTime;
};

}  // namespace horvik
