/*
 * Implements the formula functions that answer questions about employees, attendance and job
 * phases, and registers them by name. Employees, locations, jobs and estimates come from the
 * in-memory copies in the environment, while worked time is scanned from the Times table of the
 * data module. Either source may be null, so the functions test the pointer before they use it.
 * The phase functions follow the environment's hours format: decimal hours are rounded to its
 * places, and other formats yield whole seconds.
 */
#include "reports/formula/Registry.h"
#include "reports/functions/FunctionSupport.h"
#include "reports/functions/Functions.h"
#include "store/Caches.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CopySources.h"
#include "timeclock/PhaseEstimate.h"
#include "timeclock/TimeArithmetic.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace horvik {

namespace {

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so only the weekend fails. Public holidays
// count as workdays.
bool IsWorkday(const QDate& d) { return d.dayOfWeek() <= 5; }

// Returns null both when the copies are absent and when the link is not on file, so callers need
// one test only. The pointer refers to a record of the shared copy and is not the caller's to
// delete.
const Record* Employee(const Evaluator& e, const QString& link) {
    return e.Env().copies != nullptr ? e.Env().copies->PerMem().FindByKey(Link::FromEntry(link)) : nullptr;
}

void MonthReq(Evaluator& e, int, const FValue* a, FValue& r) {
    const QDate d = DateArgument(e, a[0]).Date();
    const Record* emp = Employee(e, a[1].s);
    int days = 0;
    for (int day = 1; day <= d.daysInMonth(); ++day) days += IsWorkday(QDate(d.year(), d.month(), day)) ? 1 : 0;
    // HoursToWork is applied per workday: a February of 28 days has 20 workdays, so 8 hours a day
    // give 160. An employee not on file gives 0.
    r = FValue::Number(emp != nullptr ? days * emp->Float(Per::HoursToWork) : 0.0);
}

// Times records are read through queries of their own: the shared table's state is left alone.
void Missing(Evaluator& e, int, const FValue* a, FValue& r) {
    // The result is set before the checks, so an early return leaves an empty string.
    r = FValue::String(QString());
    DataModule* data = e.Env().data;
    if (data == nullptr || e.Env().copies == nullptr) return;
    const DateTime day = DateArgument(e, a[0]).DatePart();
    std::vector<int> ids;
    e.Env().copies->LocMem().ForEach(QString(), [&](const Record& loc) {
        ids.push_back(static_cast<int>(loc.Int(Loc::ID)));
        return true;
    });
    // Sorted as numbers, so that 9 comes before 10 in the text.
    std::sort(ids.begin(), ids.end());
    QStringList missing;
    for (int id : ids) {
        Query q;
        // The range runs from the start of the day up to, but not including, the start of the
        // next, so it takes in records of any time of day. One record is enough to show that the
        // location is not missing.
        q.Where(Times::InDate, CompareOp::GreaterOrEqual, Value(day))
            .Where(Times::InDate, CompareOp::Less, Value(day.AddDays(1)))
            .Equals(Times::Location, Value(id))
            .Limit(1);
        if (!data->Times().First(q)) missing << QString::number(id);
    }
    r = FValue::String(missing.join(QStringLiteral(", ")));
}

void EmpList(Evaluator& e, int, const FValue* a, FValue& r) {
    const QStringList links = a[0].s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single link is expanded to number and name, and a link not on file still gets a text. In a
    // longer list only the numbers are shown and employees not on file are skipped.
    if (links.size() == 1) {
        const QString link = Link::FromEntry(links.first());
        const Record* emp = Employee(e, link);
        r = FValue::String(emp != nullptr ? emp->Text(Per::ID) + QStringLiteral(" - ") + emp->Text(Per::Name)
                                          : Link::Display(link) + QStringLiteral(" - (user no longer on file)"));
        return;
    }
    QString text;
    for (qsizetype k = 0; k < links.size(); ++k) {
        const Record* emp = Employee(e, links.at(k));
        if (emp == nullptr) continue;
        text += emp->Text(Per::ID);
        if (k + 1 < links.size()) text += QStringLiteral("; ");
    }
    r = FValue::String(text);
}

void IsLate(Evaluator& e, int, const FValue* a, FValue& r) {
    const QString& list = e.Env().lateList;
    // The late list is one string and the test is a plain substring search in it, sensitive to
    // case. An empty list makes nobody late.
    r = FValue::Boolean(!list.isEmpty() && list.contains(a[0].s));
}

// Counts the workdays from the first to the last date, both included, on which the employee has no
// record of regular hours. With regular records on Monday, Tuesday and Thursday, a range from
// Monday to Sunday gives 2, for Wednesday and Friday. A range whose end lies before its start
// gives 0.
void Absent(Evaluator& e, int, const FValue* a, FValue& r) {
    const QDate from = DateArgument(e, a[1]).Date();
    const QDate to = DateArgument(e, a[2]).Date();
    // Days are kept as Julian day numbers in a set, so several records on one day count once and
    // the loop below can look each date up directly.
    std::set<qint64> worked;
    DataModule* data = e.Env().data;
    if (data != nullptr && from <= to) {
        Query q;
        q.Equals(Times::Emp, Value(Link::FromEntry(a[0].s)))
            .Where(Times::InDate, CompareOp::GreaterOrEqual, Value(DateTime::FromDate(from)))
            .Where(Times::InDate, CompareOp::Less, Value(DateTime::FromDate(to.addDays(1))))
            .Equals(Times::TimeHT, Value(static_cast<int>(HoursType::Regular)))
            .Fields({Times::InDate});
        data->Times().Scan(q, [&](const Record& t) {
            worked.insert(t.Date(Times::InDate).Date().toJulianDay());
            return true;
        });
    }
    std::int64_t days = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (IsWorkday(d) && worked.count(d.toJulianDay()) == 0) ++days;
    }
    r = FValue::Integer(days);
}

// Decimal hours rounded to the places, an exact half to the even neighbour.
double RoundedHours(double hours, int places) {
    // The clamp keeps the scale between 1 and 1e9. With 2 places 2.125 becomes 212.5, goes to the
    // even 212 and gives 2.12, while 2.375 becomes 237.5 and gives 2.38. This relies on the
    // default rounding mode, which nearbyint() follows.
    const double scale = std::pow(10.0, std::clamp(places, 0, 9));
    return std::nearbyint(hours * scale) / scale;
}

double EstimateHours(const Evaluator& e, const QString& job, const QString& phase) {
    if (e.Env().copies == nullptr) return 0.0;
    return CopyPhaseEstimates(*e.Env().copies).Hours(job, phase);
}

void PhaseEst(Evaluator& e, int, const FValue* a, FValue& r) {
    const double hours = EstimateHours(e, a[0].s, a[1].s);
    const HoursDisplay display = e.Env().Hours();
    if (display.format == HoursFormat::Decimal) {
        r = FValue::Number(RoundedHours(hours, display.places));
    } else {
        // Outside the decimal format the value is a count of seconds with the fraction cut off:
        // 1.5 hours give 5400.
        r = FValue::Number(std::trunc(hours * 3600.0));
    }
}

void PhaseEstStr(Evaluator& e, int, const FValue* a, FValue& r) {
    // The job is looked up first because a non-quoted one shows a fixed text in place of its
    // estimate. A job not on file goes on to the estimate.
    const Record* job = e.Env().copies != nullptr ? e.Env().copies->AcctMem().FindByKey(a[0].s) : nullptr;
    if (job != nullptr && job->Bool(Acct::NonQuoted)) {
        r = FValue::String(QStringLiteral("Non-Quoted"));
        return;
    }
    const auto seconds = static_cast<std::int64_t>(std::trunc(EstimateHours(e, a[0].s, a[1].s) * 3600.0));
    r = FValue::String(HoursText(seconds, e.Env().Hours(), e.Env().Formats().Locale()));
}

void JobPhaseHrs(Evaluator& e, int, const FValue* a, FValue& r) {
    const HoursDisplay display = e.Env().Hours();
    std::int64_t seconds = 0;
    if (DataModule* data = e.Env().data) {
        Query q;
        q.Equals(Times::Job, Value(a[0].s)).Fields({Times::InDate, Times::OutDate});
        // An empty phase leaves the condition out, so the hours of all phases of the job are
        // summed.
        if (!a[1].s.isEmpty()) q.Equals(Times::Phase, Value(a[1].s));
        // Only the Short format counts each record in its own way. Decimal uses Long here, so that
        // rounding to places waits for the total.
        const HoursFormat perRecord = display.format == HoursFormat::Short ? HoursFormat::Short : HoursFormat::Long;
        data->Times().Scan(q, [&](const Record& t) {
            seconds += SecondsBetween(t.Date(Times::OutDate), t.Date(Times::InDate), perRecord);
            return true;
        });
    }
    if (display.format == HoursFormat::Decimal) {
        // Rounding once on the sum avoids drift: three records of 20 minutes make 3600 seconds and
        // give 1.00, where rounding each to 0.33 would give 0.99.
        r = FValue::Number(RoundedHours(static_cast<double>(seconds) / 3600.0, display.places));
    } else {
        r = FValue::Number(static_cast<double>(seconds));
    }
}

}  // namespace

void RegisterTimeKeepingFunctions(FormulaRegistry& r) {
    r.RegisterFunction(QStringLiteral("Month Req Hours"), QStringLiteral("MONTHREQ"), 2, 2, MonthReq,
                       QStringLiteral("NDS"), 7, 2);
    r.RegisterFunction(QStringLiteral("Missing days"), QStringLiteral("MISSING"), 1, 1, Missing, QStringLiteral("SD"), 60,
                       0);
    r.RegisterFunction(QStringLiteral("Expand Employee List"), QStringLiteral("EMPLIST"), 1, 1, EmpList,
                       QStringLiteral("SS"), 70, 0);
    r.RegisterFunction(QStringLiteral("Late within grace period"), QStringLiteral("ISLATE"), 1, 1, IsLate,
                       QStringLiteral("BS"), 5, 0);
    r.RegisterFunction(QStringLiteral("Employee absent on date"), QStringLiteral("ABSENT"), 3, 3, Absent,
                       QStringLiteral("NSDD"), 5, 0);
    r.RegisterFunction(QStringLiteral("Phase estimate for job"), QStringLiteral("PHASEEST"), 2, 2, PhaseEst,
                       QStringLiteral("NSS"), 7, 2);
    r.RegisterFunction(QStringLiteral("Phase estimate for job as string"), QStringLiteral("PHASEESTSTR"), 2, 2,
                       PhaseEstStr, QStringLiteral("SSS"), 20, 0);
    r.RegisterFunction(QStringLiteral("Hours worked for job and phase"), QStringLiteral("JobPhaseHrs"), 2, 2,
                       JobPhaseHrs, QStringLiteral("NSS"), 7, 2);
}

}  // namespace horvik
