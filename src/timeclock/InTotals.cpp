/*
 * Computes the totals stored in a clocked-in row from the finished time records and the phase
 * estimates. RefreshInTotals sums the employee's week in one scan and, when the location shows
 * time remaining, passes the row to RefreshRemaining. That step takes the allowance of a lunch or
 * break, or sets the estimate of the job and phase against what BookedSeconds finds for them. Only
 * the row image is changed.
 */
#include "timeclock/InTotals.h"

#include "core/Link.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/TimeArithmetic.h"

#include <cmath>

namespace horvik {

namespace {

// Up to the last moment of the seventh day of the week.
constexpr double kWeekSpanDays = 6.999999999;

}  // namespace

void InTotals::RefreshInTotals(const QString& employee, Record& row) const {
    const HoursFormat format = HoursDisplayOf(m_location).format;
    const DateTime inDate = row.Date(In::InDate);
    const QDate day = inDate.Date();
    // Week and day follow the row's In Date, not the present time, so a row dated last week gets
    // last week's totals.
    const DateTime weekStart = WeekStart(inDate, StartOfWeekOf(m_location));

    std::int64_t week = 0;
    std::int64_t today = 0;
    std::int64_t lunch = 0;
    const Query query = Query()
                            .Equals(Times::Emp, employee)
                            .Range(Times::InDate, weekStart, weekStart.AddDays(kWeekSpanDays))
                            .ByIndex(QStringLiteral("EDT"))
                            .Fields({Times::InDate, Times::OutDate, Times::TimeHT});
    m_times.Scan(query, [&](const Record& t) {
        // A record counts wholly where it begins: 22:00 to 06:00 adds its eight hours to the first
        // day, and to that day's week.
        const std::int64_t s = SecondsBetween(t.Date(Times::OutDate), t.Date(Times::InDate), format);
        const bool sameDay = t.Date(Times::InDate).Date() == day;
        switch (static_cast<HoursType>(t.Int(Times::TimeHT))) {
            case HoursType::Regular:
                week += s;
                if (sameDay) today += s;
                break;
            case HoursType::Lunch:
            case HoursType::Break:
                // Lunch and break share one total, kept for the day only; they add nothing to the
                // worked time of day or week.
                if (sameDay) lunch += s;
                break;
            default:
                break;
        }
        return true;
    });
    row.Set(In::WeekTime, static_cast<double>(week));
    row.Set(In::DayTime, static_cast<double>(today));
    row.Set(In::LunchTime, static_cast<double>(lunch));
    // Cleared first, so no old remainder survives when time remaining is not shown or the row has
    // no job.
    row.Set(In::PhaseRemain, 0.0);
    if (m_location.Bool(Loc::ShowRemain)) RefreshRemaining(row);
}

void InTotals::RefreshRemaining(Record& row) const {
    // The alarm settings are minutes: 30 becomes 1800 seconds.
    const std::int64_t lunchSeconds = m_location.Int(Loc::LunchAlarmMins) * 60;
    const std::int64_t breakSeconds = m_location.Int(Loc::BreakAlarmMins) * 60;
    const auto type = static_cast<HoursType>(row.Int(In::InHT));

    // A lunch or break books its time on the special job and phase, where the location names them.
    auto takeSpecialJob = [&](int jobField, int phaseField) {
        if (!Link::IsEmpty(m_location.Text(jobField))) row.Set(In::Job, m_location.Text(jobField));
        if (!Link::IsEmpty(m_location.Text(phaseField))) row.Set(In::Phase, m_location.Text(phaseField));
    };
    if (type == HoursType::Lunch) {
        row.Set(In::PhaseRemain, static_cast<double>(lunchSeconds));
        takeSpecialJob(Loc::LunchJob, Loc::LunchPhase);
        return;
    }
    if (type == HoursType::Break) {
        row.Set(In::PhaseRemain, static_cast<double>(breakSeconds));
        takeSpecialJob(Loc::BreakJob, Loc::BreakPhase);
        return;
    }

    const QString job = row.Text(In::Job);
    const QString phase = row.Text(In::Phase);
    if (Link::IsEmpty(job)) return;
    // Rounded to whole seconds for the subtraction below: 2.5 hours give 9000.
    const std::int64_t estimate = std::llround(m_estimates.Hours(job, phase) * 3600.0);
    row.Set(In::NonQuoted, estimate == 0);
    std::int64_t remain = 0;
    // The job is not empty here, so an unset lunch job cannot match; an empty phase does match an
    // unset lunch phase. On a match the estimate goes before the alarm minutes, and booked time is
    // not subtracted.
    if (IsSameLink(job, m_location.Text(Loc::LunchJob)) && IsSameLink(phase, m_location.Text(Loc::LunchPhase))) {
        row.Set(In::NonQuoted, false);
        remain = estimate != 0 ? estimate : lunchSeconds;
    } else if (IsSameLink(job, m_location.Text(Loc::BreakJob)) && IsSameLink(phase, m_location.Text(Loc::BreakPhase))) {
        row.Set(In::NonQuoted, false);
        remain = estimate != 0 ? estimate : breakSeconds;
    } else if (estimate != 0) {
        // Goes below zero once more is booked than estimated: 7200 against 9000 leaves -1800.
        // Without an estimate it stays 0.
        remain = estimate - BookedSeconds(job, phase);
    }
    row.Set(In::PhaseRemain, static_cast<double>(remain));
}

std::int64_t InTotals::BookedSeconds(const QString& job, const QString& phase) const {
    const HoursDisplay display = HoursDisplayOf(m_location);
    const bool decimal = display.format == HoursFormat::Decimal;
    double hours = 0.0;
    std::int64_t seconds = 0;
    Query query = Query().Equals(Times::Job, job);
    // An empty phase may be stored as empty text or as the zero link.
    if (!Link::IsEmpty(phase)) query.Equals(Times::Phase, phase);
    query.ByIndex(QStringLiteral("Job")).Fields({Times::TimeHT, Times::Phase, Times::InDate, Times::OutDate});
    m_times.Scan(query, [&](const Record& t) {
        if (t.Int(Times::TimeHT) != static_cast<int>(HoursType::Regular)) return true;
        // With an empty phase the query covers all phases of the job, so records that name one are
        // dropped here.
        if (Link::IsEmpty(phase) && !Link::IsEmpty(t.Text(Times::Phase))) return true;
        const DateTime in = t.Date(Times::InDate);
        const DateTime out = t.Date(Times::OutDate);
        if (decimal) {
            // Decimal display adds up hours at its own number of places and converts the sum once
            // at the end: 0.33 and 0.33 make 0.66 hours, or 2376 seconds.
            hours += HoursBetween(out, in, true, display.places);
        } else {
            seconds += SecondsBetween(out, in, display.format);
        }
        return true;
    });
    return decimal ? std::llround(hours * 3600.0) : seconds;
}

}  // namespace horvik
