#pragma once

#include "interchange/payroll/PayrollExport.h"

namespace horvik {

// The Millennium export dialog: one comma-separated line of seven columns per time record, every hours
// type by name. The folder and the zero-rate choice are saved in the location record.
class TExpSharp final : public PayrollExport {
public:
    TExpSharp(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Millennium Payroll Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("CSV Files (*.csv)|*.csv"); }

    // "Export hours with zero payrate".
    [[nodiscard]] bool ExpZero() const { return m_zero; }
    void SetExpZero(bool on) { m_zero = on; }

protected:
    [[nodiscard]] QString QuestionSuffix() const override { return QStringLiteral(" ?"); }
    [[nodiscard]] QString ProgressLabel() const override;
    void SaveLocation() override;
    void Visit(const Record& times) override;

private:
    bool m_zero = false;
};

}  // namespace horvik
