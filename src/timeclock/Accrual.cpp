/*
 * Adds up the hours that earn vacation and sick time and turns them into balances on the employee
 * record. AccrualDialog::Run fixes the date range, has CalcOvertime fill one work table of split
 * records, and passes each employee through AccrueOne. That reads the record, lets AccrueEmployee
 * change the image in memory, then writes it back. The totals of qualified hours are kept on the
 * employee, so hours short of a full interval carry over to the next run.
 */
#include "timeclock/Accrual.h"

#include "access/Lookups.h"
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/TextFormats.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CopySources.h"
#include "timeclock/TimeArithmetic.h"

#include <cmath>
#include <limits>

namespace horvik {

namespace {

// The end date of an override range runs to this fraction of its day.
constexpr double kDayEnd = 0.99999;

QString FourDecimals(double value) { return QString::number(value, 'f', 4); }

// "Vacaction accrued: 1.0000, Added 1.0000" or ", No Change" when the 4-decimal texts agree.
QString BalanceLine(const QString& lead, double before, double after) {
    // Comparing the texts rather than the numbers hides differences too small to print: 1.00001
    // and 1.00004 both read 1.0000 and count as no change.
    const QString text = FourDecimals(after);
    const QString change = text == FourDecimals(before)
                               ? QStringLiteral(", No Change")
                               : QStringLiteral(", Added ") + FourDecimals(after - before);
    return lead + text + change;
}

// Field numbers of one rule, so the same code can serve vacation and sick time. All members are
// ints, so the compiler will not notice values given in the wrong order.
struct RuleFields {
    int interval;
    int perInterval;
    int total;
    int taken;
    int balance;
    int maximum;
};
constexpr RuleFields kVacation{Per::VacInterval, Per::VactoAccrue, Per::VacAccruedTotal,
                               Per::VacTaken,    Per::VacAccrued,  Per::MaxVac};
constexpr RuleFields kSick{Per::SickInterval, Per::SicktoAccrue, Per::SickAccruedTotal,
                           Per::SickTaken,    Per::SickAccrued,  Per::MaxSick};

bool IsActive(const Record& employee, const RuleFields& rule) {
    return employee.Float(rule.interval) > 0.0 && employee.Float(rule.perInterval) > 0.0;
}

void Add(Record& employee, int field, double hours) { employee.Set(field, employee.Float(field) + hours); }

// An inactive rule leaves the stored balance as it is, and the test also keeps a zero interval out
// of the division in AccrualBalance.
void Balance(Record& employee, const RuleFields& rule) {
    if (!IsActive(employee, rule)) return;
    employee.Set(rule.balance, AccrualBalance(employee.Float(rule.total), employee.Float(rule.interval),
                                              employee.Float(rule.perInterval), employee.Float(rule.taken),
                                              employee.Float(rule.maximum)));
}

}  // namespace

AccrualSources AccrualSourcesOf(const Caches& caches) {
    return AccrualSources{OvertimeSourcesOf(caches), CopyLookup(caches.AcctMem())};
}

bool IsVacationRuleActive(const Record& employee) { return IsActive(employee, kVacation); }
bool IsSickRuleActive(const Record& employee) { return IsActive(employee, kSick); }

// With 85 hours, an interval of 40, 1.5 hours per interval and 1 taken, two whole intervals earn 3
// and the balance is 2. The interval must not be 0.
double AccrualBalance(double total, double interval, double perInterval, double taken, double maximum) {
    // Totals are sums of hours rounded to a few decimals: a total that reaches an interval exactly must
    // not lose it to the last bit of a double.
    const double intervals = std::floor(total / interval + 1e-9);
    double balance = std::round((intervals * perInterval - taken) * 10000.0) / 10000.0;
    // The cut comes after the hours taken are subtracted, so it limits what is left and not what
    // was earned. There is no lower limit: taking more than was earned gives a negative balance.
    if (maximum > 0.0 && balance > maximum) balance = maximum;
    return balance;
}

QStringList AccrueEmployee(Record& employee, const MemTable& work, DateTime from, DateTime to, bool zeroPrevious,
                           const RecordByLink& jobs, int places, const DisplayFormats& formats) {
    QStringList lines;
    const bool vacationRule = IsActive(employee, kVacation);
    const bool sickRule = IsActive(employee, kSick);
    if (!vacationRule && !sickRule) return lines;
    // Read before the zeroing below, so the result lines compare with the balance held before the
    // run.
    const double vacationBefore = employee.Float(Per::VacAccrued);
    const double sickBefore = employee.Float(Per::SickAccrued);
    // Clears the fields of both rules even when just one is active. LastAccrual is not touched.
    if (zeroPrevious) {
        for (int field : {Per::VacAccruedTotal, Per::VacAccrued, Per::VacTaken, Per::SickAccruedTotal,
                          Per::SickAccrued, Per::SickTaken}) {
            employee.Set(field, 0.0);
        }
    }
    const QString name = employee.Text(Per::Name);
    lines << (from.Days() == 0.0 ? QStringLiteral("Calculating ") + name + QStringLiteral(" from beginning of records")
                                 : QStringLiteral("Calculating ") + name + QStringLiteral(" from ") +
                                       formats.DateAndTime(from) + QStringLiteral(" thru ") + formats.DateAndTime(to));

    const bool countOvertime = employee.Bool(Per::CountOT);
    const bool countHoliday = employee.Bool(Per::CountHol);
    const bool countVacation = employee.Bool(Per::CountVac);
    const Value emp(employee.Text(Per::Link));
    // Both bounds name the same employee, so the range stays within that employee's records and
    // the times narrow it further.
    for (const Record* r : work.Range(QStringLiteral("EDT"), {emp, Value(from)}, {emp, Value(to)})) {
        const double hours = HoursBetween(r->Date(Times::OutDate), r->Date(Times::InDate), true, places);
        bool vacation = vacationRule;
        bool sick = sickRule;
        // A job no longer on file leaves the employee's own rules in force.
        if (const Record* job = jobs ? jobs(r->Text(Times::Job)) : nullptr) {
            vacation = !job->Bool(Acct::NoAccrueVac);
            sick = !job->Bool(Acct::NoAccrueSick);
        }
        // The two totals are independent: one record's hours may go to both, to one or to neither.
        const auto qualify = [&](bool forVacation, bool forSick) {
            if (forVacation) Add(employee, Per::VacAccruedTotal, hours);
            if (forSick) Add(employee, Per::SickAccruedTotal, hours);
        };
        switch (static_cast<HoursType>(r->Int(Times::TimeHT))) {
        case HoursType::Overtime:
        case HoursType::DoubleTime:
            // With 8 regular and 2 overtime hours, the totals grow by 10 when CountOT is set and
            // by 8 when it is not.
            if (countOvertime) qualify(vacation, sick);
            break;
        case HoursType::Regular:
            qualify(vacation, sick);
            break;
        case HoursType::Sick:
            Add(employee, Per::SickTaken, hours);
            break;
        case HoursType::Holiday:
            // Holiday and vacation hours are both booked as vacation taken. Whether they also
            // count toward the totals depends on the employee's own flag, which is passed for both
            // rules.
            Add(employee, Per::VacTaken, hours);
            qualify(countHoliday, countHoliday);
            break;
        case HoursType::Vacation:
            Add(employee, Per::VacTaken, hours);
            qualify(countVacation, countVacation);
            break;
        default:
            break;
        }
        // The last record in index order decides the value, and an employee without records in the
        // range keeps the old one. Without override dates the next run starts from here.
        employee.Set(Per::LastAccrual, r->Date(Times::OutDate));
    }
    // Worked out once from the full totals, since intervals span records: 30 and 20 hours make one
    // interval of 40, though neither does alone.
    Balance(employee, kVacation);
    Balance(employee, kSick);
    lines << BalanceLine(QStringLiteral("Vacaction accrued: "), vacationBefore, employee.Float(Per::VacAccrued));
    lines << BalanceLine(QStringLiteral("Sick accrued: "), sickBefore, employee.Float(Per::SickAccrued));
    return lines;
}

AccrualDialog::AccrualDialog(DataModule& data, CurrentLocation& location, AccrualSources sources,
                             Progress& progress, QDate reportStart)
    : m_data(data), m_location(location), m_sources(std::move(sources)), m_progress(progress),
      m_startDate(reportStart), m_endDate(data.Db().CurrentTime().Date()) {}

QString AccrualDialog::CancelCaption() const {
    return m_started ? QStringLiteral("Close") : QStringLiteral("Cancel");
}

void AccrualDialog::Run() {
    if (m_started) return;
    // Set before any work, so a run that fails part way cannot be started again from this dialog.
    // With override dates, a second pass without zeroing would add the same hours twice.
    m_started = true;
    DateTime from;
    DateTime to;
    if (m_overrideDates) {
        from = DateTime::FromDate(m_startDate);
        // Moves the end to the last second of its day; otherwise a record begun at 17:00 on the
        // end date would fall outside the range.
        to = DateTime::FromDate(m_endDate).AddDays(kDayEnd);
    } else {
        // One work table serves the whole run, so it starts at the oldest LastAccrual among active
        // employees that have one. With dates on day 10 and day 14 it starts at 10, and AccrueOne
        // reads the second employee from 14.
        double earliest = std::numeric_limits<double>::infinity();
        for (const Record& e : AllEmployees(m_data)) {
            const double last = e.Date(Per::LastAccrual).Days();
            if (e.Bool(Per::Active) && last > 0.0 && last < earliest) earliest = last;
        }
        // Still infinite means no active employee has an earlier accrual, and the range then opens
        // at the default DateTime.
        from = std::isinf(earliest) ? DateTime() : DateTime(earliest);
        to = m_data.Db().CurrentTime();
    }

    OvertimeRequest request;
    request.employee = m_employee;
    // AccrueEmployee also needs the sick, holiday and vacation records, because the hours taken
    // come from them.
    request.keepAllTypes = true;
    request.start = from;
    request.end = to;
    MemTable work(QStringLiteral("Accrual"));
    CalcOvertime(m_data, m_location, m_sources.overtime, request, work, m_progress);

    if (!m_employee.isEmpty()) {
        AccrueOne(m_employee, from, to, work);
    } else {
        for (const Record& e : AllEmployees(m_data)) AccrueOne(e.Text(Per::Link), from, to, work);
    }
    // The entry is written even when the results are empty because no employee had an active rule.
    m_data.Db().WriteLogEntry(static_cast<int>(LogCode::AccrueVacationSick), QString(), QString(),
                              m_results.join(QStringLiteral("\r\n")));
}

void AccrualDialog::AccrueOne(const QString& link, DateTime from, DateTime to, const MemTable& work) {
    Tdb& per = m_data.Per();
    Record employee;
    if (!per.FindImage(Per::Link, Value(link), employee)) return;
    // The parameter is a copy, so each employee's own start date does not affect the next one.
    if (!m_overrideDates) from = employee.Date(Per::LastAccrual);
    const QStringList lines = AccrueEmployee(employee, work, from, to, m_zeroPrevious, m_sources.jobs,
                                             HoursDisplayOf(m_location.Configuration()).places,
                                             m_data.Db().Formats());
    // No lines means neither rule is active and the image is unchanged, so there is nothing to
    // write.
    if (lines.isEmpty()) return;
    m_results << lines;
    // The table stands on the stored record, whose values are the old side of the logged change.
    (void)per.UpdateImage(employee);
}

}  // namespace horvik
