/*
 * Collects six kinds of hours and the production per employee, then writes up to four fixed-width
 * lines when the employee changes. Visit needs the records in employee order, and Finish writes
 * the last employee before it warns about cut IDs. WriteEmployee ends with Reset, so each employee
 * starts from zero.
 */
#include "interchange/payroll/PayrollCsExport.h"

#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <cmath>

namespace horvik {

namespace {

constexpr int kIdWidth = 4;
constexpr int kAmountWidth = 9;

// No decimal point is written: 40.25 hours are 4025 hundredths, set to the right of nine columns.
QString Amount(std::int64_t hundredths) { return RightIn(QString::number(hundredths), kAmountWidth); }

}  // namespace

TExpCS::TExpCS(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd) {
    SetFileEdit(DefaultExportFile(
        {}, Context().desktopFolder,
        QStringLiteral("CS ") + Context().today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt")));
}

void TExpCS::Reset() {
    m_regular = m_overtime = m_doubleTime = m_sick = m_holiday = m_vacation = NoHours();
    m_production = 0;
}

void TExpCS::Begin() {
    m_group = {};
    // Cleared at the start and not at the end, so CutIds can still be read after the run.
    m_cut.clear();
    Reset();
}

void TExpCS::Visit(const Record& times) {
    const QString emp = times.Text(Times::Emp);
    if (m_group.Differs(emp)) {
        if (m_group.IsStarted()) WriteEmployee();
        m_group.Start(emp);
    }
    // Added before the hours type is looked at, so production counts even on records whose hours
    // go into no sum.
    m_production += times.Get(Times::Production).ToNumber();
    PayrollHours* sum = nullptr;
    switch (static_cast<HoursType>(times.Int(Times::TimeHT))) {
        case HoursType::Regular:
            sum = &m_regular;
            break;
        case HoursType::Overtime:
            sum = &m_overtime;
            break;
        case HoursType::DoubleTime:
            sum = &m_doubleTime;
            break;
        case HoursType::Sick:
            sum = &m_sick;
            break;
        case HoursType::Holiday:
            sum = &m_holiday;
            break;
        case HoursType::Vacation:
            sum = &m_vacation;
            break;
        default:
            break;
    }
    if (sum != nullptr) *sum += HoursOf(times);
}

void TExpCS::Finish() {
    if (m_group.IsStarted()) WriteEmployee();
    if (!m_cut.isEmpty()) {
        Context().interaction.ShowTimedMessage(
            {QStringLiteral("The Payroll CS ID is longer than 4 characters and was cut for the employees: ") +
                 m_cut.join(QStringLiteral(", ")),
             MessageKind::Warning, kInformationSeconds, true});
    }
}

void TExpCS::WriteEmployee() {
    const Record& employee = Employee(m_group.Emp());
    const QString id = employee.Text(Per::PayrollCSid);
    const QString lead = FixedTo(id, kIdWidth) + FixedTo(employee.Text(Per::PayrollCSDept), 2);
    // Rounded once, on the employee's total, so that rounding differences of single records don't
    // add up; 2.5 becomes 250.
    const auto production = static_cast<std::int64_t>(std::llround(m_production * 100.0));
    bool written = false;
    // Production alone is enough for a main line, with zero hours in it.
    if (m_regular.IsAboveZero() || m_overtime.IsAboveZero() || m_doubleTime.IsAboveZero() || production > 0) {
        WriteLine(lead + FixedTo(employee.Text(Per::RegCSid), 2) + Amount(Hundredths(m_regular)) +
                  Amount(Hundredths(m_overtime)) + Amount(Hundredths(m_doubleTime)) + QString(10, QLatin1Char(' ')) +
                  Amount(production));
        written = true;
    }
    // The entries refer to the sums themselves, so they must be used before Reset. Their order is
    // the order of the lines.
    const struct {
        const PayrollHours& hours;
        int codeField;
        char letter;
    } extras[] = {{m_holiday, Per::HolCSid, 'H'}, {m_vacation, Per::VacCSid, 'V'}, {m_sick, Per::SickCSid, 'S'}};
    for (const auto& e : extras) {
        if (!e.hours.IsAboveZero()) continue;
        // The 27 blanks cover the three hours columns of the main line, and the letter with its
        // amount fills the 10 blank ones there. Both kinds of line are 54 characters long.
        WriteLine(lead + FixedTo(employee.Text(e.codeField), 2) + QString(27, QLatin1Char(' ')) +
                  QLatin1Char(e.letter) + Amount(Hundredths(e.hours)) + QString(kAmountWidth, QLatin1Char(' ')));
        written = true;
    }
    // Employees without a written line are not listed, since no cut ID of theirs is in the file.
    if (written && id.size() > kIdWidth) m_cut << employee.Text(Per::ID);
    Reset();
}

}  // namespace horvik
