/*
 * Sums a period's time records into CSV lines for ADP. The base class walks the calculated records
 * along the index that PrepareWork adds, calling Begin, then Visit, then Finish. Visit adds hours
 * to running sums and relies on the order of that index: a change of employee or job means the
 * group is complete, so WriteGroup prints it and clears the sums. Finish prints the last group,
 * which no later record would push out.
 */
#include "interchange/payroll/AdpExport.h"

#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"

#include <QStringList>

namespace horvik {

namespace {

// The location's hour slots 3, 4 and 5: code and type (Lunch 0, Break 1, Sick 2, Holiday 3, Vacation 4).
constexpr std::array<int, 3> kSlotCodes = {Loc::ADPHours3Code, Loc::ADPHours4Code, Loc::ADPHours5Code};
// Parallel to kSlotCodes: entry i of both lists and m_slots[i] belong to the same slot, so the
// three must keep one order.
constexpr std::array<int, 3> kSlotTypes = {Loc::ADPHours3Type, Loc::ADPHours4Type, Loc::ADPHours5Type};

// The slot list's value of an hours type; -1 for the types no slot takes.
int SlotTypeOf(HoursType type) {
    switch (type) {
        case HoursType::Lunch:
            return 0;
        case HoursType::Break:
            return 1;
        case HoursType::Sick:
            return 2;
        case HoursType::Holiday:
            return 3;
        case HoursType::Vacation:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

TExpADP::TExpADP(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd) {
    const QDate today = Context().today;
    SetFileEdit(DefaultExportFile(
        {}, Context().desktopFolder,
        QStringLiteral("ADP ") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv")));
    m_batchId = today.toString(QStringLiteral("yyyyMMdd"));
}

// The base call comes first, because the index is added to the definition it makes. WalkIndex
// names this index, and its Emp,Job order keeps the records of a group together.
void TExpADP::PrepareWork(MemTable& work) {
    PayrollExport::PrepareWork(work);
    TableDef def = work.Def();
    def.DefineIndex(QStringLiteral("ADP"), QStringLiteral("Emp,Job"));
    work.Define(def, work.KeyField());
}

void TExpADP::Begin() {
    // Read once for the run, so the header and the lines agree on whether there is a Temp Dept
    // column.
    m_byJob = Configuration().Bool(Loc::ADPGroup);
    m_group = {};
    m_regular = NoHours();
    m_overtime = NoHours();
    m_slots.fill(NoHours());
    QString header = QStringLiteral(
        "Co Code,Batch ID,File #,Earnings #,Reg Hours,O/T Hours,Hours 3 Code,Hours 3 Amount,Hours 4 Code,"
        "Hours 4 Amount,Hours 5 Code,Hours 5 Amount");
    if (m_byJob) header += QStringLiteral(",Temp Dept");
    WriteLine(header);
}

void TExpADP::Visit(const Record& times) {
    // Without grouping by job every record carries this same link, so only a new employee ends a
    // group.
    static const QString kEveryJob;
    const QString& emp = times.TextRef(Times::Emp);
    const QString& job = m_byJob ? times.TextRef(Times::Job) : kEveryJob;
    if (m_group.Differs(emp, job)) {
        if (m_group.IsStarted()) WriteGroup();
        m_group.Start(emp, job);
    }
    const PayrollHours hours = HoursOf(times);
    const auto type = static_cast<HoursType>(times.Int(Times::TimeHT));
    if (type == HoursType::Regular) {
        m_regular += hours;
        return;
    }
    // The line has no double-time column: 2 hours of overtime and 1 of double time show as 3 O/T
    // hours, not weighted.
    if (type == HoursType::Overtime || type == HoursType::DoubleTime) {
        m_overtime += hours;
        return;
    }
    const int slotType = SlotTypeOf(type);
    if (slotType < 0) return;
    const Record& config = Configuration();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // The first slot that fits takes the hours, and hours that fit no slot are left out. Type
        // 0 stands for Lunch, so the type alone can't mark a slot as unused; an empty code does.
        if (config.Int(kSlotTypes[i]) == slotType && !config.Text(kSlotCodes[i]).isEmpty()) {
            m_slots[i] += hours;
            return;
        }
    }
}

void TExpADP::Finish() {
    if (m_group.IsStarted()) WriteGroup();
}

void TExpADP::WriteGroup() {
    bool any = m_regular.IsAboveZero() || m_overtime.IsAboveZero();
    for (const PayrollHours& s : m_slots) any = any || s.IsAboveZero();
    if (any) {
        const Record& config = Configuration();
        QStringList columns{config.Text(Loc::ADPCode),
                            m_batchId,
                            Employee(m_group.Emp()).Text(Per::ADPID),
                            QStringLiteral("1"),
                            TwoDecimals(m_regular),
                            TwoDecimals(m_overtime)};
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            const bool used = m_slots[i].IsAboveZero();
            // An unused slot still gives two empty columns, which keeps later ones under their
            // headings.
            columns << (used ? config.Text(kSlotCodes[i]) : QString()) << (used ? TwoDecimals(m_slots[i]) : QString());
        }
        if (m_byJob) columns << Job(m_group.Job()).Text(Acct::ADPDescr);
        WriteLine(columns.join(QLatin1Char(',')));
    }
    // Cleared even when no line was written, or the sums would run into the next group.
    m_regular = NoHours();
    m_overtime = NoHours();
    m_slots.fill(NoHours());
}

}  // namespace horvik
