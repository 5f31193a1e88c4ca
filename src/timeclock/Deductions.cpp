/*
 * Applies the automatic lunch and break deductions and the weekend bonus once a clock-out or
 * switch has stored its segment. ApplyDailyDeductions adds up the stored records of the day,
 * compares the lunch and break already taken with what the rules demand, and has
 * AddDeductionRecord cut the difference out of a regular record. It opens no transaction of its
 * own and relies on the caller's, in which the closed segment must already be inserted. The
 * returned notes go into the status text.
 */
#include "timeclock/Deductions.h"

#include "store/DataModule.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>

namespace horvik {

namespace {

// The last moment the day walks reach: 0.999999 days after midnight.
constexpr std::int64_t kDayEndMs = 86'399'914;

// Field numbers of one rule, in the employee's table or the location's. The initializers below are
// positional, so the order here must match theirs.
struct RuleFields {
    int own;
    int use;
    int every;
    int minutes;
    int max;
    int time;
};

// A rule comes wholly from the employee or wholly from the location, never mixed field by field.
// It is active only with hours, minutes and maximum all above zero, so the division by everyHours
// later never meets a zero. Only the employee's own flag is read, which is why the location's list
// can hold -1 there.
DeductionRule RuleOf(const Record& location, const Record& employee, const RuleFields& per, const RuleFields& loc) {
    const bool own = employee.Bool(per.own);
    const Record& from = own ? employee : location;
    const RuleFields& f = own ? per : loc;
    DeductionRule rule;
    rule.everyHours = from.Float(f.every);
    rule.minutes = static_cast<int>(from.Int(f.minutes));
    rule.maxPerDay = static_cast<int>(from.Int(f.max));
    rule.timeOfDay = from.Date(f.time);
    rule.active = from.Bool(f.use) && rule.everyHours > 0.0 && rule.minutes > 0 && rule.maxPerDay > 0;
    return rule;
}

struct DayTotals {
    double regular = 0.0;  // R
    double bonus = 0.0;    // B
    double lunch = 0.0;    // Ls
    double breaks = 0.0;   // Bs
    // Overwritten by each regular record, so the last one in index order remains.
    QString lastRegular;
};

// The deduction record of d minutes: cut from the latest regular record of the days long enough to
// hold it. Its length is d / 60 hours to 2 decimals; the regular hours go down by that when it is cut.
void AddDeductionRecord(PunchContext& context, const Record& employee, HoursType type, DateTime timeOfDay, int d,
                        DateTime firstDay, DateTime lastDay, double& regular) {
    // Twenty minutes become 0.33 hours, so the record cut out is 19.8 minutes long.
    const double hours = std::round(d / 60.0 * 100.0) / 100.0;
    Tdb& times = context.Data().Times();
    const DateTime end = FromTotalMs(TotalMs(lastDay) + kDayEndMs);
    // Latest first, and no further back than the first day: not the employee's whole history.
    std::optional<Record> chosen;
    times.Scan(Query()
                   .Equals(Times::Emp, employee.Text(Per::Link))
                   .Range(Times::InDate, firstDay, end)
                   .ByIndex(QStringLiteral("EDT"), true),
               [&](const Record& r) {
                   if (static_cast<HoursType>(r.Int(Times::TimeHT)) != HoursType::Regular) return true;
                   // Returning true goes on to the next record. The record must be longer than the
                   // cut, not equal to it, so that some regular time remains.
                   if (PunchHours(r.Date(Times::OutDate), r.Date(Times::InDate)) <= hours) return true;
                   chosen = r;
                   return false;
               });
    if (!chosen) return;
    // regular is the caller's running total: the break rule, which runs after lunch, sees the
    // hours already reduced.
    regular -= hours;

    const DateTime in = chosen->Date(Times::InDate);
    const DateTime out = chosen->Date(Times::OutDate);
    const std::int64_t x = MsOfDay(timeOfDay);
    DateTime start;
    // The rule's time of day is used only when it lies inside the record. Otherwise start stays
    // unset and InsertLunchRecord cuts from the middle; a record from 22:00 to 06:00 ends up there
    // too, as its end is the smaller time of day.
    if (MsOfDay(in) < x && x < MsOfDay(out)) {
        std::int64_t s = TotalMs(in.DatePart()) + x;
        const std::int64_t latest = TotalMs(out) - std::int64_t{d} * 60'000;
        // A cut that would run past the end moves back: 30 minutes at 12:00 in a record ending at
        // 12:10 start at 11:40.
        if (s + std::int64_t{d} * 60'000 > TotalMs(out)) s = latest;
        start = FromTotalMs(s);
    }
    Record rest = *chosen;
    // Without insertFirst the stored record is shortened in place and keeps its link and notes.
    // The part after the cut is inserted below as a new record, without repeating those notes.
    InsertLunchRecord(context, rest, QString(), QString::fromLatin1(kDeductionNote), type, false, start, hours,
                      employee);
    rest.Set(Times::Notes, QString());
    rest.Set(Times::Link, QString());
    times.InsertImage(rest, {}, false);
}

}  // namespace

DeductionRule LunchDeductionRule(const Record& location, const Record& employee) {
    return RuleOf(location, employee,
                  {Per::ORAutoLunch, Per::UseAutoLunch, Per::AutoLunch, Per::LunchDed, Per::MaxLunch, Per::LunchTime},
                  {-1, Loc::UseAutoLunch, Loc::AutoLunch, Loc::LunchDed, Loc::MaxLunch, Loc::LunchTime});
}

DeductionRule BreakDeductionRule(const Record& location, const Record& employee) {
    return RuleOf(location, employee,
                  {Per::ORAutoBreak, Per::UseAutoBreak, Per::AutoBreak, Per::BreakDed, Per::MaxBreak, Per::BreakTime},
                  {-1, Loc::UseAutoBreak, Loc::AutoBreak, Loc::BreakDed, Loc::MaxBreak, Loc::BreakTime});
}

QString ApplyDailyDeductions(PunchContext& context, const Record& employee, const Record& record) {
    const DateTime firstDay = record.Date(Times::InDate).DatePart();
    const DateTime lastDay = record.Date(Times::OutDate).DatePart();
    // The records cover one calendar day, or two for a shift past midnight. A longer span or a
    // reversed one gets no deductions.
    if (firstDay > lastDay || TotalMs(lastDay) - TotalMs(firstDay) > DateTime::kMsPerDay) return {};

    const Record& loc = context.Location();
    const DeductionRule lunch = LunchDeductionRule(loc, employee);
    const DeductionRule pause = BreakDeductionRule(loc, employee);
    double bonusThreshold = 0.0;
    std::int64_t bonusMinutes = 0;
    // The day on which the record begins decides, 1 being Sunday and 7 Saturday. Both the
    // threshold and the minutes must be set for a bonus to apply.
    const int weekday = firstDay.DayOfWeek();
    if (weekday == 1 && employee.Float(Per::SunTH) > 0.0 && employee.Int(Per::SunMins) > 0) {
        bonusThreshold = employee.Float(Per::SunTH);
        bonusMinutes = employee.Int(Per::SunMins);
    } else if (weekday == 7 && employee.Float(Per::SatTH) > 0.0 && employee.Int(Per::SatMins) > 0) {
        bonusThreshold = employee.Float(Per::SatTH);
        bonusMinutes = employee.Int(Per::SatMins);
    }
    const bool bonus = bonusMinutes > 0;
    if (!employee.Bool(Per::Active) || !(lunch.active || pause.active || bonus)) return {};

    Tdb& times = context.Data().Times();
    DayTotals day;
    const DateTime end = FromTotalMs(TotalMs(lastDay) + kDayEndMs);
    for (const Record& r : times.Select(Query()
                                            .Equals(Times::Emp, employee.Text(Per::Link))
                                            .Range(Times::InDate, firstDay, end)
                                            .ByIndex(QStringLiteral("EDT"))
                                            .Fields({Times::Link, Times::InDate, Times::OutDate, Times::TimeHT,
                                                     Times::Notes}))) {
        const double hours = PunchHours(r.Date(Times::OutDate), r.Date(Times::InDate));
        switch (static_cast<HoursType>(r.Int(Times::TimeHT))) {
            case HoursType::Regular:
                day.regular += hours;
                day.lastRegular = r.Text(Times::Link);
                if (bonus &&
                    r.Text(Times::Notes).contains(QString::fromLatin1(kWeekendBonusNote), Qt::CaseInsensitive)) {
                    // A bonus booked earlier counts as regular time but is also kept apart, so
                    // that it neither helps to reach the threshold nor is paid twice.
                    day.bonus += hours;
                }
                break;
            case HoursType::Lunch:
                day.lunch += hours;
                break;
            case HoursType::Break:
                day.breaks += hours;
                break;
            default:
                break;
        }
    }

    QString notes;
    auto deduct = [&](const DeductionRule& rule, double taken, HoursType type, const char* noteText) {
        if (!rule.active) return;
        // With 30 minutes for every 4 hours and at most 60 a day, 8.5 regular hours give n = 2 and
        // 60 minutes due; half an hour of lunch already taken leaves d = 30. Exactly 4 hours
        // deduct nothing, as the hours must exceed the step, and a difference of a single minute
        // is ignored.
        const auto n = static_cast<std::int64_t>(std::floor(day.regular / rule.everyHours));
        const std::int64_t due = std::min<std::int64_t>(n * rule.minutes, rule.maxPerDay);
        const std::int64_t d = due - std::llround(taken * 60.0);
        if (day.regular > rule.everyHours && d > 1) {
            notes +=
                QStringLiteral("Note: ") + QString::number(d) + QString::fromLatin1(noteText) + QStringLiteral("\r\n");
            AddDeductionRecord(context, employee, type, rule.timeOfDay, static_cast<int>(d), firstDay, lastDay,
                               day.regular);
        }
    };
    deduct(lunch, day.lunch, HoursType::Lunch, " lunch minutes deducted.");
    deduct(pause, day.breaks, HoursType::Break, " break minutes deducted.");

    // The threshold is tested against the regular hours left after the deductions, without earlier
    // bonus time. With 60 bonus minutes already booked, 60 > 60 fails and no second bonus is
    // added.
    if (bonus && day.regular - day.bonus >= bonusThreshold &&
        bonusMinutes > static_cast<std::int64_t>(std::floor(day.bonus * 60.0)) && !day.lastRegular.isEmpty()) {
        if (std::optional<Record> last = times.First(Query().Equals(Times::Link, day.lastRegular))) {
            // A copy, so employee, job and pay rates carry over. The note set below is the mark by
            // which a later punch of the same day recognises the bonus.
            Record extra = *last;
            const DateTime from = AddMinutes(last->Date(Times::OutDate), 60.0);
            const DateTime to = AddMinutes(from, static_cast<double>(bonusMinutes));
            extra.Set(Times::InDate, from);
            extra.Set(Times::OutDate, to);
            extra.Set(Times::RealIn, from);
            extra.Set(Times::RealOut, to);
            extra.Set(Times::Notes, QString::fromLatin1(kWeekendBonusNote));
            extra.Set(Times::Link, QString());
            times.InsertImage(extra, {}, false);
            notes += QStringLiteral("Note: ") + QString::number(bonusMinutes) +
                     QStringLiteral(" bonus weekend hours added.") + QStringLiteral("\r\n");
        }
    }
    return notes;
}

}  // namespace horvik
