#pragma once

#include "interchange/payroll/PayrollExport.h"

namespace horvik {

// The PayChex export dialog: one fixed-width line of 78 characters per time record with an earnings
// code. The folder and both check boxes are saved in the location record.
class TExpPayChex final : public PayrollExport {
public:
    TExpPayChex(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("PayChex Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("Text Files (*.txt)|*.txt"); }

    // "Use Horvik payrates", "Export hours with zero payrate", "Export Horvik Department ID".
    [[nodiscard]] bool UseHVRates() const { return m_useRates; }
    void SetUseHVRates(bool on) { m_useRates = on; }
    [[nodiscard]] bool ExpZero() const { return m_zero; }
    void SetExpZero(bool on) { m_zero = on; }
    [[nodiscard]] bool UseDept() const { return m_useDept; }
    void SetUseDept(bool on) { m_useDept = on; }

protected:
    [[nodiscard]] QString QuestionSuffix() const override { return QStringLiteral(" ?"); }
    [[nodiscard]] QString ProgressLabel() const override;
    void SaveLocation() override;
    void Visit(const Record& times) override;

private:
    bool m_useRates = false;
    bool m_zero = false;
    bool m_useDept = false;
};

// The longest folder the location's path fields hold.
inline constexpr int kExportPathLength = 80;
// The location's path field gets the folder; a longer folder would be cut into another place, so the
// stored one stays.
void SetExportPath(Record& location, int field, const QString& folder);

}  // namespace horvik
