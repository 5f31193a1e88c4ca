/*
 * Adds up three kinds of hours per employee and writes a numbered line when the employee changes.
 * This needs the records to arrive employee by employee, since a returning employee would get a
 * second line. Finish writes the last employee, and WriteEmployee clears the sums for the next.
 */
#include "interchange/payroll/EasyPayExport.h"

#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

namespace horvik {

namespace {

// Empty fields that fill up the line: 12 commas stand before these, so a line has 124 commas and
// 125 fields.
constexpr int kTrailingCommas = 112;

// The rate of overtime or double time: a factor of the hourly rate, or an amount of its own.
Money RateOf(const Record& employee, int rateField, int multiplyField) {
    const Money rate = employee.MoneyValue(rateField);
    // With the flag set, an hourly rate of 10.00 and a rate field of 1.5 give 15.00; without it, a
    // rate field of 18.00 is the result itself.
    if (!employee.Bool(multiplyField)) return rate;
    return employee.MoneyValue(Per::HourlyRate).Times(rate.ToDouble());
}

}  // namespace

TExpEPay::TExpEPay(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd), m_cardDate(Context().today) {
    SetFileEdit(DefaultExportFile(
        {}, Context().desktopFolder,
        QStringLiteral("EasyPay ") + Context().today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv")));
}

void TExpEPay::Begin() {
    m_group = {};
    m_counter = 0;
    m_regular = m_overtime = m_doubleTime = NoHours();
    WriteLine(QStringLiteral("\"TM2\""));
}

void TExpEPay::Visit(const Record& times) {
    const QString emp = times.Text(Times::Emp);
    if (m_group.Differs(emp)) {
        if (m_group.IsStarted()) WriteEmployee();
        m_group.Start(emp);
    }
    switch (static_cast<HoursType>(times.Int(Times::TimeHT))) {
        case HoursType::Regular:
            m_regular += HoursOf(times);
            break;
        case HoursType::Overtime:
            m_overtime += HoursOf(times);
            break;
        case HoursType::DoubleTime:
            m_doubleTime += HoursOf(times);
            break;
        // Other types add nothing, though their records still start a group; an employee with only
        // such hours gets no line.
        default:
            break;
    }
}

void TExpEPay::Finish() {
    if (m_group.IsStarted()) WriteEmployee();
}

void TExpEPay::WriteEmployee() {
    if (m_regular.IsAboveZero() || m_overtime.IsAboveZero() || m_doubleTime.IsAboveZero()) {
        // Counted only for written lines, so the numbers run 1, 2, 3 without gaps past employees
        // who have no hours.
        ++m_counter;
        const Record& employee = Employee(m_group.Emp());
        QString key = employee.Text(Per::EasypayID);
        // An employee without an EasypayID goes out under the ordinary ID.
        if (key.isEmpty()) key = employee.Text(Per::ID);
        // Money prints with a point whatever the system's settings: a comma would split the columns.
        const auto rate = [this](const Money& amount) { return m_rates ? amount.ToString(2) : QString(); };
        const QString line = QString::number(m_counter) + QStringLiteral(",\"") + key + QStringLiteral("\",,,,") +
                             m_cardDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(",,") +
                             TwoDecimals(m_regular) + QLatin1Char(',') + TwoDecimals(m_overtime) + QLatin1Char(',') +
                             TwoDecimals(m_doubleTime) + QLatin1Char(',') + rate(employee.MoneyValue(Per::HourlyRate)) +
                             QLatin1Char(',') + rate(RateOf(employee, Per::OTRate, Per::MultiplyOT)) +
                             QLatin1Char(',') + rate(RateOf(employee, Per::DTRate, Per::MultiplyDT)) +
                             QString(kTrailingCommas, QLatin1Char(','));
        WriteLine(line);
    }
    m_regular = m_overtime = m_doubleTime = NoHours();
}

}  // namespace horvik
