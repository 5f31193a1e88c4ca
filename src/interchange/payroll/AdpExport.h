#pragma once

#include "interchange/payroll/PayrollExport.h"

#include <array>

namespace horvik {

// The ADP export dialog: one CSV line per employee (or per employee and job with ADPGroup) with
// regular, overtime and three coded hour slots.
class TExpADP final : public PayrollExport {
public:
    TExpADP(PayrollContext context, QDate periodStart, QDate periodEnd);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("ADP Export"); }
    [[nodiscard]] QString SaveDialogFilter() const override { return QStringLiteral("CSV Files (*.csv)|*.csv"); }

    [[nodiscard]] const QString& BatchID() const { return m_batchId; }
    void SetBatchID(const QString& text) { m_batchId = text; }

protected:
    [[nodiscard]] QString ProgressLabel() const override { return QStringLiteral("Exporting to ADP"); }
    [[nodiscard]] QString WalkIndex() const override { return QStringLiteral("ADP"); }
    void PrepareWork(MemTable& work) override;
    void Begin() override;
    void Visit(const Record& times) override;
    void Finish() override;

private:
    void WriteGroup();

    QString m_batchId;
    bool m_byJob = false;
    PendingGroup m_group;
    PayrollHours m_regular;
    PayrollHours m_overtime;
    std::array<PayrollHours, 3> m_slots{};
};

}  // namespace horvik
