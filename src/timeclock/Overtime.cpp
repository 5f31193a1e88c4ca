/*
 * Turns the time records of a period into work-table records divided into regular, overtime and
 * double time with shift differentials added, or in late mode into a list of late arrivals.
 * CalcOvertime reads stored records and clocked-in rows and hands them to RunOvertime, which cuts
 * them at midnight, drops what lies outside the result window, sorts them and passes them one by
 * one to Walk. Walk carries week and day totals from record to record, so it depends on the order
 * by employee and In Date. Amounts are whole ticks of one OvertimeUnit, made from the same display
 * settings for thresholds and lengths. A single WorkLinks counter numbers the records the run
 * creates, which keeps their links distinct in the work table.
 */
#include "timeclock/Overtime.h"

#include "core/Progress.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/TextRanks.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/CopySources.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace horvik {

namespace {

// Days from a week's first midnight to about 9 milliseconds before the next week, so a range that
// includes its end does not take in a record starting at that next midnight.
constexpr double kWeekTail = 6.9999999;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
// Weekday numbers as SplitOvertime receives them from DayOfWeek, counted from 1; the start-of-week
// setting counts from 0 instead.
constexpr int kSaturday = 7;
constexpr int kSunday = 1;

// Integer steps per hour for a number of decimal places: 2 gives 100, and 0 gives 1.
std::int64_t PowerOfTen(int places) {
    std::int64_t p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    return p;
}

bool IsWorkType(HoursType type) {
    return type == HoursType::Regular || type == HoursType::Overtime || type == HoursType::DoubleTime;
}

// Works on the raw stored number, so a record can be tested before its type is cast to HoursType.
bool IsLeftOut(std::int64_t type) { return type >= 3 && type <= 5; }

// A plain cast: a stored number without an enumerator matches none of the types tested here, so
// such a record passes through uncut.
HoursType TypeOf(const Record& times) { return static_cast<HoursType>(times.Int(Times::TimeHT)); }

// The part of a daily or weekly test that falls above a threshold; m is what is still unassigned.
std::int64_t AboveThreshold(std::int64_t threshold, std::int64_t before, std::int64_t after, std::int64_t m) {
    // A threshold of 0 is off. With 40 hours as the threshold, 38 before and 43 after, 3 hours lie
    // above it; with 40 already before, the whole of m does. The minimum keeps the result within
    // what is still unassigned, so m cannot go negative in the caller.
    if (threshold <= 0) return 0;
    if (threshold <= before) return m;
    if (threshold < after) return std::min(after - threshold, m);
    return 0;
}

// Gives records created by the run numbers unique within the work table: a location prefix no database
// hands out, then a counter.
class WorkLinks {
public:
    // "FFFF" and the counter in eight upper-case hex digits, written by hand: a run makes thousands.
    QString Next() {
        ++m_counter;
        // Past eight hex digits the fixed-width loop would cut off the high digits and repeat
        // earlier links, so the number is formatted at its full length and the link grows longer.
        if (m_counter > 0xFFFFFFFF) return QStringLiteral("FFFF%1").arg(m_counter, 8, 16, QLatin1Char('0')).toUpper();
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // Filling with F supplies the four-character prefix; the loop then overwrites positions 11
        // down to 4 from the lowest digit up. Counter 255 gives FFFF000000FF.
        QString link(12, QLatin1Char('F'));
        QChar* out = link.data();
        qint64 rest = m_counter;
        for (int i = 11; i >= 4; --i, rest >>= 4) out[i] = QLatin1Char(kDigits[rest & 0xF]);
        return link;
    }

private:
    qint64 m_counter = 0;
};

// Joins the date of one value with the time of day of another; the date stored in timeOfDay is
// dropped.
DateTime DayPlus(DateTime day, DateTime timeOfDay) { return day.AddDays(timeOfDay.TimePart().Days()); }

// One pass over the sorted records. It keeps references to the request, settings, sources, result
// and link counter, so these must outlive it. Records of one employee must arrive together and in
// In Date order, because a change of employee, week or day is noticed only by comparing with the
// record before.
class Walk {
public:
    Walk(const OvertimeRequest& request, const OvertimeSettings& settings, const OvertimeSources& sources,
         std::vector<Record>& result, WorkLinks& links)
        : m_request(request), m_settings(settings), m_sources(sources), m_result(result), m_links(links),
          m_unit(settings.display) {}

    // Takes the record: its last part is the record itself.
    void Visit(Record&& loaded) {
        // m_employee has no value before the first record, so that one also starts an employee.
        if (!m_employee || !IsSameLink(*m_employee, loaded.TextRef(Times::Emp))) {
            StartEmployee(loaded.Text(Times::Emp));
        }
        // The buffer is a member so that its storage is reused from record to record.
        m_differentials.clear();
        QString madeFrom;
        if (m_request.lateMode) {
            // A later record of the same date gets no differentials either. LateStep copies the
            // record instead of moving it, so it is still whole for the two lines after it.
            if (LateStep(loaded)) DifferentialStep(loaded, m_differentials);
            madeFrom = loaded.Text(Times::Link);
        } else {
            // The differentials cover the record as loaded, so they are made before the overtime step
            // cuts it.
            DifferentialStep(loaded, m_differentials);
            // The link has to be read before OvertimeStep moves the record away; without
            // differentials nobody needs it and the copy is saved.
            if (!m_differentials.empty()) madeFrom = loaded.Text(Times::Link);
            OvertimeStep(std::move(loaded));
        }
        // They follow the parts and are numbered after them.
        for (Record& d : m_differentials) {
            // A differential still carries the link of its source here; without a new one two
            // records would share a link in the work table.
            GiveLink(d, madeFrom);
            m_result.push_back(std::move(d));
        }
    }

private:
    // A record made by the run gets a number of the run's own and the stored record of the one it was
    // made from.
    void GiveLink(Record& made, const QString& madeFrom) {
        const QString link = m_links.Next();
        made.Set(Times::Link, link);
        if (m_request.storedLinks == nullptr) return;
        // Looks up the work link of the source record, not the stored one, so it also works for a
        // midnight tail that was numbered by this run. A clocked-in row has no entry, and then
        // what is made from it gets none.
        const auto stored = m_request.storedLinks->constFind(madeFrom);
        if (stored != m_request.storedLinks->cend()) m_request.storedLinks->insert(link, *stored);
    }

    // Clears all totals and dates, so that a date or week shared by two employees does not carry
    // hours or a late check over to the next one. An employee not found gets default rules:
    // thresholds off and no weekend rates, which leaves regular time uncut.
    void StartEmployee(const QString& emp) {
        m_employee = emp;
        m_week = 0;
        m_day = 0;
        m_weekStart.reset();
        m_date.reset();
        m_lateDate.reset();
        // Points at a record owned by the lookup, which must stay valid until the next employee
        // starts.
        m_employeeRecord = m_sources.employees ? m_sources.employees(emp) : nullptr;
        m_rules = m_employeeRecord != nullptr ? OvertimeRulesOf(*m_employeeRecord, m_unit) : OvertimeRules{};
    }

    // Types that fail here are passed on unchanged and add nothing to the week or day total.
    // Vacation and holiday time that counts is divided just like regular time.
    [[nodiscard]] bool TakesPart(HoursType type) const {
        return IsWorkType(type) || (type == HoursType::Vacation && m_rules.vacationCounts) ||
               (type == HoursType::Holiday && m_rules.holidayCounts);
    }

    // Divides one record and updates the totals. The regular part goes to the result first, then
    // overtime, then double time, so the parts follow each other in time.
    void OvertimeStep(Record&& loaded) {
        const HoursType type = TypeOf(loaded);
        if (!TakesPart(type)) {
            m_result.push_back(std::move(loaded));
            return;
        }
        const DateTime in = loaded.Date(Times::InDate);
        const DateTime out = loaded.Date(Times::OutDate);
        // With period thresholds the week total runs on through all of the employee's records in
        // the run, so the weekly limits act on the whole period.
        if (!m_rules.periodThresholds) {
            const DateTime weekStart = WeekStart(in, m_settings.startOfWeek);
            if (!m_weekStart || *m_weekStart != weekStart) {
                m_week = 0;
                m_weekStart = weekStart;
            }
        }
        const DateTime date = in.DatePart();
        // The day is the date of In. A record that was not cut at midnight counts wholly toward
        // the day it starts on.
        if (!m_date || *m_date != date) {
            m_day = 0;
            m_date = date;
        }
        const std::int64_t length = m_unit.Length(in, out);
        // Time already stored as overtime or double time is not divided again. Its length goes
        // into the week total but not into the day total.
        if (type == HoursType::Overtime || type == HoursType::DoubleTime) {
            m_result.push_back(std::move(loaded));
            m_week += length;
            return;
        }
        // The totals passed are those before this record. Afterwards they grow by the regular part
        // alone, so overtime created by this run does not push later records further over a limit.
        const OvertimeSplit split = SplitOvertime(m_rules, m_week, m_day, length, in.DayOfWeek());
        m_week += split.regular;
        m_day += split.regular;
        // Also the way out for a record of length 0, which is kept as it is.
        if (split.regular == length) {
            m_result.push_back(std::move(loaded));
            return;
        }

        // The parts are copies of the record as loaded; the record itself becomes the regular part.
        const QString madeFrom = loaded.Text(Times::Link);
        // With 38 hours in the week, a weekly limit of 40 and a record from 08:00 to 18:00,
        // regular is 2 hours: the record itself ends at 10:00 and the overtime part runs from
        // 10:00 to 18:00.
        DateTime partStart = split.regular > 0 ? m_unit.Advance(in, split.regular) : in;
        Record parts[2];
        int partCount = 0;
        auto addPart = [&](HoursType partType, std::int64_t partLength, int rateField, bool last) {
            // The rate is copied out first, because the branch below may move the whole record,
            // rates included, into the part.
            const Value rate = loaded.Get(rateField);
            Record& part = parts[partCount++];
            // Without a regular part the record itself is not kept, so its last part takes it over.
            if (last && split.regular == 0) {
                part = std::move(loaded);
            } else {
                part = loaded;
            }
            GiveLink(part, madeFrom);
            part.Set(Times::TimeHT, static_cast<int>(partType));
            part.Set(Times::InDate, partStart);
            // A part that takes up the whole record keeps the stored Out, which rounding to the
            // unit could otherwise shift.
            if (partLength != length) part.Set(Times::OutDate, m_unit.Advance(partStart, partLength));
            // Production and notes are cleared on the parts made here; the regular part, when
            // there is one, keeps those of the record.
            part.Set(Times::Production, 0.0);
            part.Set(Times::Notes, QString());
            part.Set(Times::PayRate, rate);
            partStart = part.Date(Times::OutDate);
        };
        // The last flag may be true for one part only, since that part may take the record over;
        // overtime is last just when no double time follows.
        if (split.overtime > 0) addPart(HoursType::Overtime, split.overtime, Times::OTRate, split.doubleTime == 0);
        if (split.doubleTime > 0) addPart(HoursType::DoubleTime, split.doubleTime, Times::DTRate, true);
        if (split.regular > 0) {
            // The Out is shortened after the parts were copied from the record. The regular part
            // keeps the link of the record.
            loaded.Set(Times::OutDate, m_unit.Advance(in, split.regular));
            m_result.push_back(std::move(loaded));
        }
        for (int i = 0; i < partCount; ++i) m_result.push_back(std::move(parts[i]));
    }

    // Whether the record was the first of its employee and date (and so reaches the differentials).
    bool LateStep(const Record& loaded) {
        const DateTime in = loaded.Date(Times::InDate);
        const DateTime date = in.DatePart();
        // Relies on the In Date order: the first record seen for a date is the earliest arrival,
        // and a return from a break later that day is not tested again.
        if (m_lateDate && *m_lateDate == date) return false;
        m_lateDate = date;
        const DateTime clockInBy =
            m_employeeRecord != nullptr ? m_employeeRecord->Date(Per::ClockInBy).TimePart() : DateTime();
        if (in.TimePart() > clockInBy) {
            const DateTime scheduled = DayPlus(loaded.Date(Times::OutDate).DatePart(), clockInBy);
            // To the millisecond, so that a day count's rounding noise does not make 20 minutes exceed 20.
            const double lateMs = std::round((in.LinearDays() - scheduled.LinearDays()) * 86'400'000.0);
            const double lateness = lateMs / 60'000.0;
            // The limit itself is still allowed. With a clock-in time of 08:00 and 20 minutes, an
            // In of 08:20 is not listed and 08:21 is. The copy keeps its own link, as it stands
            // for the record itself.
            if (lateness > m_request.lateMinutes) m_result.push_back(loaded);
        }
        return true;
    }

    void DifferentialStep(const Record& loaded, std::vector<Record>& out) {
        // Vacation, holiday and break time earns no differential, even when the employee's rules
        // count it toward overtime.
        if (!IsWorkType(TypeOf(loaded)) || !m_sources.departments) return;
        const Record* dept = m_sources.departments(loaded.Text(Times::Dept));
        if (dept == nullptr) return;
        // The two shifts are tested independently, so a record that touches both windows gets a
        // differential for each.
        Differential(loaded, *dept, Dept::SD1StartDay, Dept::SD1StartTime, Dept::SD1EndTime, Dept::SD1Rate,
                     HoursType::ShiftDifferential1, out);
        Differential(loaded, *dept, Dept::SD2StartDay, Dept::SD2StartTime, Dept::SD2EndTime, Dept::SD2Rate,
                     HoursType::ShiftDifferential2, out);
    }

    // Finds the overlap of the record with one shift window placed on the day of In. A rate that
    // is not above zero switches the shift off.
    void Differential(const Record& loaded, const Record& dept, int dayField, int startField, int endField,
                      int rateField, HoursType type, std::vector<Record>& out) {
        const Money rate = dept.MoneyValue(rateField);
        if (!(rate > Money())) return;
        const DateTime in = loaded.Date(Times::InDate);
        const DateTime recordOut = loaded.Date(Times::OutDate);
        const std::int64_t startDay = dept.Int(dayField);
        // Day 0 means every day. Otherwise the weekday of In decides, also for the early-morning
        // tail further down.
        if (startDay != 0 && startDay != in.DayOfWeek()) return;
        const DateTime day = in.DatePart();
        const DateTime s = dept.Date(startField).TimePart();
        const DateTime e = dept.Date(endField).TimePart();
        // An end at or before the start belongs to the next day: 22:00 to 06:00 runs past
        // midnight, and equal times make a window of 24 hours.
        const bool overnight = !(e > s);
        const DateTime windowStart = DayPlus(day, s);
        const DateTime windowEnd = overnight ? DayPlus(day.AddDays(1), e) : DayPlus(day, e);
        // Both comparisons are strict, so a record that merely touches the window gives no empty
        // differential. For a window from 22:00, a record from 20:00 to 23:30 gives 22:00 to
        // 23:30.
        if (in < windowEnd && recordOut > windowStart)
            AddDifferential(loaded, std::max(in, windowStart), std::min(recordOut, windowEnd), rate, type, out);
        // The early hours of the day belong to the window that began the evening before. With
        // 22:00 to 06:00, a record from 04:00 to 12:00 gives 04:00 to 06:00 here. A long record
        // can meet both ends of the window and then gives two differentials.
        if (overnight) {
            const DateTime tailEnd = DayPlus(day, e);
            if (in < tailEnd) AddDifferential(loaded, in, std::min(tailEnd, recordOut), rate, type, out);
        }
    }

    void AddDifferential(const Record& loaded, DateTime from, DateTime to, Money rate, HoursType type,
                         std::vector<Record>& out) {
        // Copying the whole record carries employee, job and department over. The differential
        // lies on top of the worked time and replaces none of it, so production is set to zero to
        // avoid counting it twice.
        Record diff = loaded;
        diff.Set(Times::InDate, from);
        diff.Set(Times::OutDate, to);
        diff.Set(Times::TimeHT, static_cast<int>(type));
        diff.Set(Times::PayRate, rate);
        diff.Set(Times::Production, 0.0);
        diff.Set(Times::Notes, QString());
        out.push_back(std::move(diff));
    }

    const OvertimeRequest& m_request;
    const OvertimeSettings& m_settings;
    const OvertimeSources& m_sources;
    // The work table's records in the order they are made; the table takes them at once.
    std::vector<Record>& m_result;
    std::vector<Record> m_differentials;
    WorkLinks& m_links;
    OvertimeUnit m_unit;

    std::optional<QString> m_employee;
    // Null when the employee is unknown or no lookup was given.
    const Record* m_employeeRecord = nullptr;
    OvertimeRules m_rules;
    // Both totals are in ticks of m_unit and cover the time before the record being visited.
    std::int64_t m_week = 0;
    std::int64_t m_day = 0;
    std::optional<DateTime> m_weekStart;
    std::optional<DateTime> m_date;
    // Kept apart from m_date, because a run uses either the late step or the overtime step.
    std::optional<DateTime> m_lateDate;
};

const TableDef& TimesDefinition() {
    // Built on the first call and shared afterwards. The work table is defined from it and layouts
    // are compared with it, so the two cannot drift apart.
    static const TableDef def = [] {
        TableDef d(QStringLiteral("Times"));
        schema::DefineTimes(d);
        return d;
    }();
    return def;
}

// The work table holds the fields of Times in their order, so records can be taken over field by field.
bool HasTimesLayout(const TableDef& def) { return def.HasSameFields(TimesDefinition()); }

// A record of Times in the work table's own definition, which the table then takes without converting
// it again.
Record InWorkLayout(const Record& times, const MemTable& work) {
    // Copies by position, which is right only when both definitions list the same fields in the
    // same order; callers check HasTimesLayout first.
    Record own = work.NewImage();
    for (int i = 0; i < own.Size(); ++i) own.Set(i, times.Get(i));
    return own;
}

// The same test as in SplitAtMidnight: an Out exactly at midnight does not count as crossing.
bool CrossesMidnight(const Record& times) {
    return times.Date(Times::OutDate) > times.Date(Times::InDate).DatePart().AddDays(1);
}

// The order of the "EDT" index of Times: employee (case counts, as in the in-memory indexes), In Date,
// then the order the records came in.
void SortByEmployeeAndStart(std::vector<Record>& records) {
    // Sorts positions instead of records and moves the records once at the end. Employees are
    // grouped by counting, then each group is put in In Date order.
    const std::size_t count = records.size();
    const std::vector<std::uint32_t> ranks =
        ValueTextRanks(count, [&records](std::size_t i) -> const Value& { return records[i].Get(Times::Emp); });
    // Counted out by employee, each keeps the order it came in: by In Date as loaded, so most need no
    // sort at all.
    const std::uint32_t rankCount = count == 0 ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    // Counts are stored one place up, so that the running sum turns them into the start of each
    // group. Ranks 1, 0, 1 give starts 0, 1, 3 and the order 1, 0, 2.
    std::vector<std::size_t> starts(rankCount + 1, 0);
    for (const std::uint32_t rank : ranks) ++starts[rank + 1];
    for (std::uint32_t r = 0; r < rankCount; ++r) starts[r + 1] += starts[r];
    std::vector<std::size_t> order(count);
    // A separate set of write positions, since starts is needed again below for the bounds of the
    // groups.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i) order[next[ranks[i]]++] = i;
    std::vector<DateTime> ins(count);
    for (std::size_t i = 0; i < count; ++i) ins[i] = records[i].Date(Times::InDate);
    const auto byIn = [&ins](std::size_t a, std::size_t b) { return ins[a] < ins[b]; };
    for (std::uint32_t r = 0; r < rankCount; ++r) {
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(starts[r]);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
        // The sort has to be stable: records with an equal In keep the order they came in, which
        // decides which of them reaches a threshold first.
        if (!std::is_sorted(first, last, byIn)) std::stable_sort(first, last, byIn);
    }
    std::vector<Record> sorted;
    sorted.reserve(count);
    // The positions form a permutation, so no record is moved from twice.
    for (const std::size_t i : order) sorted.push_back(std::move(records[i]));
    records = std::move(sorted);
}

}  // namespace

OvertimeSources OvertimeSourcesOf(const Caches& caches) {
    // The lambda takes its own copy of this lookup, because the local is gone by the time a run
    // calls it.
    RecordByLink accounts = CopyLookup(caches.AcctMem());
    return OvertimeSources{CopyLookup(caches.PerMem()), CopyLookup(caches.DeptMem()),
                           [accounts](Record& times, const Record& employee) {
                               SetPayRates(times, employee, accounts);
                           }};
}

// With weeks from Sunday, a start on Wednesday the 10th and an end on Tuesday the 16th, records
// are loaded from Friday the 5th until just before Sunday the 21st, and the result runs from the
// 10th until just before the 23rd. Loading earlier lets a shift begun before the first day bring
// in its part after midnight.
OvertimeWindows OvertimeWindowsOf(DateTime start, DateTime end, int startOfWeek) {
    OvertimeWindows w;
    w.loadFrom = WeekStart(start, startOfWeek).AddDays(-2);
    w.loadTo = WeekStart(end, startOfWeek).AddDays(kWeekTail);
    w.resultFrom = start.DatePart();
    w.resultTo = end.DatePart().AddDays(kWeekTail);
    return w;
}

OvertimeUnit::OvertimeUnit(const HoursDisplay& display)
    : m_display(display),
      m_ticksPerDay(display.format == HoursFormat::Decimal ? 24 * PowerOfTen(display.places) : kSecondsPerDay) {}

std::int64_t OvertimeUnit::Length(DateTime in, DateTime out) const {
    if (m_display.format != HoursFormat::Decimal) return SecondsBetween(out, in, m_display.format);
    const double hours = HoursBetween(out, in, true, m_display.places);
    // Rounding to the nearest whole number removes the noise of the floating-point product: 7.25
    // hours at two places become 725.
    return std::llround(hours * static_cast<double>(PowerOfTen(m_display.places)));
}

// Must use the same scale as Length, since the two are compared directly. 40 hours are 4000 at two
// places and 144000 in seconds.
std::int64_t OvertimeUnit::FromHours(double hours) const {
    const std::int64_t perHour =
        m_display.format == HoursFormat::Decimal ? PowerOfTen(m_display.places) : kSecondsPerHour;
    return std::llround(hours * static_cast<double>(perHour));
}

DateTime OvertimeUnit::Advance(DateTime from, std::int64_t ticks) const {
    // At two places 25 ticks are a quarter of an hour, so 08:00 becomes 08:15.
    return from.AddDays(static_cast<double>(ticks) / static_cast<double>(m_ticksPerDay));
}

OvertimeRules OvertimeRulesOf(const Record& employee, const OvertimeUnit& unit) {
    OvertimeRules r;
    r.weeklyOT = unit.FromHours(employee.Float(Per::OvertimeTH));
    r.weeklyDT = unit.FromHours(employee.Float(Per::DoubleTimeTH));
    r.dailyOT = unit.FromHours(employee.Float(Per::DailyOTTH));
    r.dailyDT = unit.FromHours(employee.Float(Per::DailyDTTH));
    r.periodThresholds = employee.Bool(Per::Selected);
    r.saturdayRate = static_cast<int>(employee.Int(Per::SatRate));
    r.sundayRate = static_cast<int>(employee.Int(Per::SunRate));
    r.vacationCounts = employee.Bool(Per::VacOT);
    r.holidayCounts = employee.Bool(Per::HolOT);
    return r;
}

// Takes the time in a fixed order: weekly before daily, and double time before overtime within
// each. Each step may take only what the steps before it left in m.
OvertimeSplit SplitOvertime(const OvertimeRules& rules, std::int64_t weekBefore, std::int64_t dayBefore,
                            std::int64_t length, int weekday) {
    const std::int64_t weekAfter = weekBefore + length;
    std::int64_t m = length;
    std::int64_t weeklyDT = 0;
    // With a limit of 60, 58 hours before and a length of 5, the last 3 are double time. Once the
    // limit was reached before the record, all of it is.
    if (rules.weeklyDT > 0) {
        if (rules.weeklyDT <= weekBefore)
            weeklyDT = m;
        else if (rules.weeklyDT < weekAfter)
            weeklyDT = weekAfter - rules.weeklyDT;
    }
    m -= weeklyDT;
    const std::int64_t weeklyOT = AboveThreshold(rules.weeklyOT, weekBefore, weekAfter, m);
    m -= weeklyOT;
    // Only time the weekly steps left counts toward the day. A 10-hour record of which 3 are
    // weekly overtime brings the day to 7, so a daily limit of 8 adds nothing.
    const std::int64_t dayAfter = dayBefore + m;
    const bool saturday = weekday == kSaturday;
    const bool sunday = weekday == kSunday;
    // A weekend rate overrides the daily threshold and works even when that threshold is off; it
    // takes all that remains after the weekly steps.
    const std::int64_t dailyDT = (saturday && rules.saturdayRate == 2) || (sunday && rules.sundayRate == 2)
                                     ? m
                                     : AboveThreshold(rules.dailyDT, dayBefore, dayAfter, m);
    m -= dailyDT;
    // Daily double time still comes first on such a day: a Saturday at the overtime rate with a
    // double-time limit of 12 and 14 hours gives 2 double and 12 overtime.
    const std::int64_t dailyOT = (saturday && rules.saturdayRate == 1) || (sunday && rules.sundayRate == 1)
                                     ? m
                                     : AboveThreshold(rules.dailyOT, dayBefore, dayAfter, m);
    OvertimeSplit split;
    split.overtime = weeklyOT + dailyOT;
    split.doubleTime = weeklyDT + dailyDT;
    // Regular is the remainder, so the three amounts add up to the length exactly.
    split.regular = length - split.overtime - split.doubleTime;
    return split;
}

// Monday 22:00 to Wednesday 02:00 gives three parts: Monday to midnight, the whole of Tuesday, and
// Wednesday to 02:00. The first keeps the link of the record.
std::vector<Record> SplitAtMidnight(const Record& times) {
    std::vector<Record> parts;
    const DateTime in = times.Date(Times::InDate);
    const DateTime out = times.Date(Times::OutDate);
    DateTime midnight = in.DatePart().AddDays(1);
    if (!(out > midnight)) {
        parts.push_back(times);
        return parts;
    }
    Record first = times;
    first.Set(Times::OutDate, midnight);
    parts.push_back(first);
    while (out > midnight) {
        Record part = times;
        // An empty link makes RunOvertime number this part; a copied one would appear twice in the
        // work table.
        part.Set(Times::Link, QString());
        part.Set(Times::InDate, midnight);
        const DateTime next = midnight.AddDays(1);
        part.Set(Times::OutDate, out > next ? next : out);
        parts.push_back(part);
        midnight = next;
    }
    return parts;
}

void DefineOvertimeTable(MemTable& work, const HoursDisplay& display) {
    work.Define(TimesDefinition(), QStringLiteral("Link"));
    // The functions hold their own copy of display, since they are called after this method has
    // returned. A table already open is not defined again by a run and keeps the display it was
    // given first.
    work.AddCalcField(QStringLiteral("Seconds"), FieldKind::Float,
                      [display](const Record& r) { return Value(schema::TimesSeconds(r, display)); });
    work.AddCalcField(QStringLiteral("Hours"), FieldKind::Float,
                      [display](const Record& r) { return Value(schema::TimesHours(r, display)); });
}

void RunOvertime(std::vector<Record> loaded, const OvertimeRequest& request, const OvertimeSettings& settings,
                 const OvertimeSources& sources, MemTable& work) {
    if (!work.IsOpen()) DefineOvertimeTable(work, settings.display);
    work.EmptyTable();
    const bool sameLayout = HasTimesLayout(work.Def());
    const OvertimeWindows windows = OvertimeWindowsOf(request.start, request.end, settings.startOfWeek);
    // One counter for midnight tails, rows without a link and the records Walk makes. A second
    // counter would hand out the same numbers again.
    WorkLinks links;
    std::vector<Record> walked;
    walked.reserve(loaded.size());
    // Each part of a cut record is tested on its own In, so the part before the first day is
    // dropped while its tail is kept. Dropped records do not reach the totals either.
    auto add = [&](Record r, const QString& stored) {
        const DateTime in = r.Date(Times::InDate);
        if (in < windows.resultFrom || in > windows.resultTo) return;
        const QString* link = r.Get(Times::Link).StringIf();
        if (link == nullptr || Link::IsEmpty(*link)) r.Set(Times::Link, links.Next());
        // Stored under the link the record has now, so this must follow the numbering above it.
        // GiveLink later reads these entries for the parts Walk makes.
        if (request.storedLinks != nullptr && !Link::IsEmpty(stored))
            request.storedLinks->insert(r.Text(Times::Link), stored);
        walked.push_back(std::move(r));
    };
    for (Record& r : loaded) {
        // Records scanned straight into the work definition share its object, which comparing
        // addresses detects, and are not converted again.
        if (sameLayout && &r.Def() != &work.Def()) r = InWorkLayout(r, work);
        // Read before the cut, because the tails lose their link but still belong to this stored
        // record.
        const QString stored = request.storedLinks != nullptr ? r.Text(Times::Link) : QString();
        // In late mode a shift stays whole; its tail would otherwise look like an arrival at
        // midnight.
        if (settings.splitDays && !request.lateMode && CrossesMidnight(r)) {
            for (Record& part : SplitAtMidnight(r)) add(std::move(part), stored);
        } else {
            add(std::move(r), stored);
        }
    }
    SortByEmployeeAndStart(walked);
    std::vector<Record> result;
    result.reserve(walked.size() + walked.size() / 2);
    // Walk writes into result through a reference, and the work table takes the records once the
    // whole walk is done.
    Walk walk(request, settings, sources, result, links);
    for (Record& r : walked) walk.Visit(std::move(r));
    // Stored links are unique and the run's own come from one counter.
    work.AppendUnique(std::move(result));
}

void CalcOvertime(DataModule& data, CurrentLocation& location, const OvertimeSources& sources,
                  const OvertimeRequest& request, MemTable& work, Progress& progress) {
    Record& config = location.Configuration();
    // Valid values are 0 to 6. The change is made on a copy, written to the table and then taken
    // into the current configuration, so this run already uses Sunday.
    if (config.Int(Loc::SOW) > 6) {
        Record image = config;
        image.Set(Loc::SOW, 0);
        data.Loc().LocateForEdit(data.Loc().KeyOf(image));
        (void)data.Loc().UpdateImage(image);
        config = image;
    }
    OvertimeSettings settings;
    settings.display = HoursDisplayOf(config);
    settings.startOfWeek = StartOfWeekOf(config);
    settings.splitDays = config.Bool(Loc::SplitDays);
    const OvertimeWindows windows = OvertimeWindowsOf(request.start, request.end, settings.startOfWeek);

    // The table has to be defined before its layout can be compared below.
    if (!work.IsOpen()) DefineOvertimeTable(work, settings.display);
    // Rows read straight into the work table's layout are neither converted nor copied again.
    const bool sameLayout = HasTimesLayout(work.Def()) && work.Def().HasSameFields(data.Times().Def());
    progress.Show(QStringLiteral("Calculating Overtime"), QString(), 0);
    std::vector<Record> loaded;
    Query query;
    // Reading in In Date order lets SortByEmployeeAndStart find most employees already in order.
    query.Range(Times::InDate, windows.loadFrom, windows.loadTo).ByIndex(QStringLiteral("Date"));
    if (!request.employee.isEmpty()) query.Equals(Times::Emp, request.employee);
    auto keep = [&](Record&& r) {
        if (request.keepAllTypes || !IsLeftOut(r.Int(Times::TimeHT))) {
            loaded.push_back(std::move(r));
            progress.Step(static_cast<int>(loaded.size()), QString());
        }
        return true;
    };
    if (sameLayout) {
        data.Times().ScanAs(query, work.Def(), keep);
    } else {
        data.Times().Scan(query, [&](const Record& r) { return keep(Record(r)); });
    }

    // People still clocked in are counted as if they had punched out now. One reading of the clock
    // serves all the rows.
    if (config.Bool(Loc::ShowInTime)) {
        const DateTime now = data.Db().TheClock().NowLocal();
        const DateTime firstDay = request.start.DatePart();
        const DateTime afterLastDay = request.end.DatePart().AddDays(1);
        Query rows;
        if (!request.employee.isEmpty()) rows.Equals(In::Emp, request.employee);
        data.In().Scan(rows, [&](const Record& row) {
            const std::int64_t type = row.Int(In::InHT);
            const DateTime in = row.Date(In::InDate);
            // The last day counts in full: a row is taken from the first midnight up to, but not
            // including, the midnight after the end date.
            if ((!request.keepAllTypes && IsLeftOut(type)) || in < firstDay || !(in < afterLastDay)) return true;
            const Record* employee = sources.employees ? sources.employees(row.Text(In::Emp)) : nullptr;
            // Break and pause rows are shown only for employees whose breaks or pauses are
            // recorded; a row whose employee is not found is skipped too.
            if (type == static_cast<int>(HoursType::Break) && (employee == nullptr || !employee->Bool(Per::RecordBreaks)))
                return true;
            if (type == static_cast<int>(HoursType::Pause) && (employee == nullptr || !employee->Bool(Per::RecordPauses)))
                return true;
            // Made in the work layout when possible, so RunOvertime need not convert it. No link
            // is set here; RunOvertime numbers such a row.
            Record times = sameLayout ? work.NewImage() : data.Times().NewImage();
            times.Set(Times::InDate, in);
            times.Set(Times::RealIn, row.Get(In::RealIn));
            times.Set(Times::Emp, row.Get(In::Emp));
            times.Set(Times::Job, row.Get(In::Job));
            times.Set(Times::Phase, row.Get(In::Phase));
            times.Set(Times::Dept, row.Get(In::Dept));
            times.Set(Times::Location, row.Get(In::Location));
            times.Set(Times::TimeHT, type);
            times.Set(Times::InWS, row.Get(In::AddWS));
            times.Set(Times::OutWS, data.Db().Context().workstation);
            times.Set(Times::OutDate, now);
            times.Set(Times::Notes, row.Get(In::Notes));
            if (employee != nullptr && sources.setPayRates) sources.setPayRates(times, *employee);
            // These rows come after the stored ones and can break the In Date order of an
            // employee, which the sort in RunOvertime restores.
            loaded.push_back(times);
            progress.Step(static_cast<int>(loaded.size()), QString());
            return true;
        });
    }
    progress.End();
    RunOvertime(std::move(loaded), request, settings, sources, work);
}

}  // namespace horvik
