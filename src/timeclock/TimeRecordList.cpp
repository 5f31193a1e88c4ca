/*
 * Keeps an in-memory copy of the time records around a range of days and turns it into the sorted
 * text lines of a list. TimeRecordWindow::Load reads the records when the asked range no longer
 * fits, and Refresh brings the copy up to date with what was changed or deleted since. m_records
 * holds the copies and m_position maps each upper-case link to its index, so the two must change
 * together. TimeRecordLines::Fill then filters the copy with PassesTimeFilter, forms the lines
 * column by column and sorts them.
 */
#include "timeclock/TimeRecordList.h"

#include "core/LogCodes.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>

namespace horvik {

namespace {

DateTime DayStart(const QDate& day) { return DateTime::FromDate(day); }

}  // namespace

bool IsOfTypeChoice(HoursType type, TimeTypeChoice choice) {
    switch (choice) {
        case TimeTypeChoice::Regular:
            return type == HoursType::Regular || type == HoursType::Overtime || type == HoursType::DoubleTime ||
                   type == HoursType::ShiftDifferential1 || type == HoursType::ShiftDifferential2;
        case TimeTypeChoice::LunchesBreaks:
            return type == HoursType::Lunch || type == HoursType::Break || type == HoursType::Pause;
        case TimeTypeChoice::HolidayVacationSick:
            return type == HoursType::Holiday || type == HoursType::Vacation || type == HoursType::Sick;
        case TimeTypeChoice::All:
            return true;
    }
    return true;
}

bool PassesTimeFilter(const Record& times, const TimeRecordFilter& filter, const Record& location,
                      std::uint16_t locationNumber) {
    // Only the clock-in date decides: a shift that starts at 23:00 on the last day and ends the
    // next morning still passes. An invalid start or end date leaves that side open.
    const DateTime in = times.Date(Times::InDate);
    if (filter.start.isValid() && in < DayStart(filter.start)) return false;
    if (filter.end.isValid() && in.Date() > filter.end) return false;
    if (filter.choice == TimeFilterChoice::SingleEmployee && !filter.employee.isEmpty() &&
        !IsSameLink(times.Text(Times::Emp), filter.employee)) {
        return false;
    }
    if (filter.choice == TimeFilterChoice::SingleDepartment && !filter.department.isEmpty() &&
        !IsSameLink(times.Text(Times::Dept), filter.department)) {
        return false;
    }
    if (!IsOfTypeChoice(static_cast<HoursType>(times.Int(Times::TimeHT)), filter.types)) return false;
    if (location.Bool(Loc::HomeLocOnly) && times.Int(Times::Location) != static_cast<std::int64_t>(locationNumber)) {
        return false;
    }
    return true;
}

QString OutDaysSuffix(DateTime in, DateTime out) {
    // Counts calendar days, not spans of 24 hours: 22:00 to 06:00 the next morning gives " +1".
    // The same day or an earlier out date gives nothing.
    const qint64 days = in.Date().daysTo(out.Date());
    return days > 0 ? QStringLiteral(" +") + QString::number(days) : QString();
}

bool TimeRecordWindow::Load(QDate a, QDate c, const QString& employee, bool force, DateTime now) {
    // Loading the 10th to the 16th holds the 7th to the 19th. The 17th to the 19th is then still
    // served, with 10 days of slack in front, while a range from the 18th has 11 and is read anew.
    // A false result means the copy was left alone, not that it is current; Refresh sees to that.
    const bool needed = force || !m_loaded || !IsSameLink(employee, m_employee) || a < m_from || c > m_to ||
                        m_from.daysTo(a) > 10 || c.daysTo(m_to) > 10;
    if (!needed) return false;
    m_from = a.addDays(-3);
    m_to = c.addDays(3);
    m_employee = employee;
    Query query;
    if (!employee.isEmpty()) query.Equals(Times::Emp, employee);
    query.Where(Times::InDate, CompareOp::GreaterOrEqual, DayStart(m_from));
    query.Where(Times::InDate, CompareOp::Less, DayStart(m_to.addDays(1)));
    query.ByIndex(employee.isEmpty() ? QStringLiteral("Date") : QStringLiteral("EDT"));
    m_records.clear();
    m_position.clear();
    m_times.ScanAs(query, m_times.Def(), [this](Record&& r) {
        // The position is stored before the record is added, while the size is still its future
        // index, and before r is moved from.
        m_position.insert(r.Text(Times::Link).toUpper(), m_records.size());
        m_records.push_back(std::move(r));
        return true;
    });
    m_loaded = true;
    // now should be a time taken before the scan: a record updated while it ran then has an
    // UpdDate that the next Refresh still covers.
    m_lastRefresh = now;
    return true;
}

bool TimeRecordWindow::Refresh(DateTime now) {
    if (!m_loaded) return false;
    bool changed = false;
    // The moment of the last refresh is included, so a record stamped exactly then is not lost;
    // reading it twice only replaces its copy.
    m_times.Scan(
        Query().Where(Times::UpdDate, CompareOp::GreaterOrEqual, m_lastRefresh).ByIndex(QStringLiteral("Updated")),
        [&](const Record& r) {
            if (Holds(r)) {
                SyncCopyRecord(r);
                changed = true;
            } else if (Find(r.Text(Times::Link)) != nullptr) {
                // The record has moved out of the window, to another day or employee, so its copy
                // must go.
                RemoveCopyRecord(Value(r.Text(Times::Link)));
                changed = true;
            }
            return true;
        });
    // A deleted record no longer turns up in the scan above, so deletions are taken from the Log,
    // whose Key holds the link. Without a Log table they are not seen until Load reads again.
    if (Tdb* log = m_times.Db().FindTable(QStringLiteral("Log"))) {
        log->Scan(Query()
                      .Where(LogTable::UpdDate, CompareOp::GreaterOrEqual, m_lastRefresh)
                      .Equals(LogTable::Code, Value(static_cast<std::int64_t>(LogCode::DeleteRecord)))
                      .Equals(LogTable::FileID, QStringLiteral("TIMES")),
                  [&](const Record& entry) {
                      if (Find(entry.Text(LogTable::Key)) != nullptr) {
                          RemoveCopyRecord(Value(entry.Text(LogTable::Key)));
                          changed = true;
                      }
                      return true;
                  });
    }
    // Moved on only after both scans, which need the same starting point; if one throws, the next
    // call covers that time again.
    m_lastRefresh = now;
    return changed;
}

// The pointer goes stale once the copy changes, so use it before the next Load, Refresh,
// SyncCopyRecord or RemoveCopyRecord.
const Record* TimeRecordWindow::Find(const QString& link) const {
    const auto it = m_position.constFind(link.toUpper());
    return it == m_position.constEnd() ? nullptr : &m_records[*it];
}

bool TimeRecordWindow::Holds(const Record& record) const {
    const QDate day = record.Date(Times::InDate).Date();
    return day >= m_from && day <= m_to && (m_employee.isEmpty() || IsSameLink(record.Text(Times::Emp), m_employee));
}

// Does not ask Holds: the caller must make sure that the record belongs in the window. Nothing is
// kept before the first Load, which reads from the table anyway.
void TimeRecordWindow::SyncCopyRecord(const Record& record) {
    if (!m_loaded) return;
    const QString key = record.Text(Times::Link).toUpper();
    const auto it = m_position.constFind(key);
    if (it != m_position.constEnd()) {
        m_records[*it] = record;
    } else {
        m_position.insert(key, m_records.size());
        m_records.push_back(record);
    }
}

void TimeRecordWindow::RemoveCopyRecord(const Value& key) {
    const auto it = m_position.find(key.ToString().toUpper());
    if (it == m_position.end()) return;
    const std::size_t at = *it;
    m_position.erase(it);
    // The last record fills the gap: removing A from A, B, C leaves C, B, with C's position set to
    // 0. The last record itself skips this step, which could write the position just erased back.
    // The order of reading is lost, so Fill has to sort.
    if (at + 1 != m_records.size()) {
        m_records[at] = std::move(m_records.back());
        m_position[m_records[at].Text(Times::Link).toUpper()] = at;
    }
    m_records.pop_back();
}

// The order here is the order of the texts in a line. Item is present only with TeleEnabled and
// shifts the columns after it, so a text must be found through this list and not by a fixed
// number.
std::vector<TimeListColumnInfo> TimeRecordLines::Columns() const {
    const Record& loc = m_context.Location();
    const HoursDisplay display = HoursDisplayOf(loc);
    std::vector<TimeListColumnInfo> columns = {
        {TimeListColumn::Employee, QStringLiteral("Employee")}, {TimeListColumn::Type, QStringLiteral("Type")},
        {TimeListColumn::InDate, QStringLiteral("In Date")},    {TimeListColumn::InTime, QStringLiteral("In Time")},
        {TimeListColumn::OutTime, QStringLiteral("Out Time")},  {TimeListColumn::Hours, HoursCaption(display.format)},
        {TimeListColumn::Job, QStringLiteral("Job")},           {TimeListColumn::Phase, QStringLiteral("Phase")},
        {TimeListColumn::Location, QStringLiteral("Location")}, {TimeListColumn::Notes, QStringLiteral("Notes")},
        {TimeListColumn::Dept, QStringLiteral("Dept")},
    };
    if (loc.Bool(Loc::TeleEnabled)) columns.push_back({TimeListColumn::Item, QStringLiteral("Item")});
    columns.push_back({TimeListColumn::EmpLink, QStringLiteral("EmpLink"), false});
    columns.push_back({TimeListColumn::OutDate, QStringLiteral("OutDate"), false});
    columns.push_back({TimeListColumn::InDT, QStringLiteral("InDT"), false});
    columns.push_back({TimeListColumn::WeekOf, QStringLiteral("Week of"), false});
    columns.push_back({TimeListColumn::TimeHT, QStringLiteral("TimeHT"), false});
    columns.push_back({TimeListColumn::DeptLink, QStringLiteral("DeptLink"), false});
    return columns;
}

QString TimeRecordLines::InfoOf(const Record* record, bool account) const {
    if (record == nullptr) return QString();
    return account ? m_context.Data().Acct().InfoText(*record) : m_context.Data().Per().InfoText(*record);
}

TimeRecordLine TimeRecordLines::Line(const Record& record, const std::vector<TimeListColumnInfo>& columns,
                                     LineCache& cache) const {
    const Record& loc = m_context.Location();
    const HoursDisplay display = HoursDisplayOf(loc);
    const DisplayFormats& formats = m_context.Formats();
    TimeRecordLine line;
    line.link = record.Text(Times::Link);
    line.employee = record.Text(Times::Emp);
    line.type = static_cast<HoursType>(record.Int(Times::TimeHT));
    line.in = WithSecondsStep(record.Date(Times::InDate), display.format);
    line.out = WithSecondsStep(record.Date(Times::OutDate), display.format);
    // Taken from the stepped times, so the hours match the times shown: in Short, 08:00:50 to
    // 08:30:10 counts as 08:00 to 08:30 and gives 0:30, where the raw times would give 0:29.
    line.seconds = SecondsBetween(line.out, line.in, display.format);
    const PunchPorts& ports = m_context.Ports();
    const Record* dept = ports.department ? ports.department(record.Text(Times::Dept)) : nullptr;
    // Both forms are built for the first line and then shared, so one cache may serve only lines
    // with the same display and locale.
    if (!cache.times) cache.times.emplace(display.format, formats);
    if (!cache.hours) cache.hours.emplace(display, formats.Locale());
    for (const TimeListColumnInfo& info : columns) {
        QString text;
        switch (info.column) {
            case TimeListColumn::Employee: {
                auto known = cache.employees.constFind(line.employee);
                if (known == cache.employees.constEnd()) {
                    const Record* e = ports.employee ? ports.employee(line.employee) : nullptr;
                    // An employee who is not found is kept as an empty text too, so the lookup is
                    // not repeated.
                    known = cache.employees.insert(line.employee, InfoOf(e, false));
                }
                text = *known;
                break;
            }
            case TimeListColumn::Type:
                text = HoursTypeName(static_cast<int>(line.type));
                break;
            case TimeListColumn::InDate:
                text = formats.ShortDate(line.in);
                break;
            case TimeListColumn::InTime:
                text = cache.times->Text(line.in);
                break;
            case TimeListColumn::OutTime:
                text = cache.times->Text(line.out) + OutDaysSuffix(line.in, line.out);
                break;
            case TimeListColumn::Hours:
                text = cache.hours->Text(line.seconds);
                break;
            case TimeListColumn::Job:
                text = InfoOf(m_context.Account(record.Text(Times::Job)), true);
                break;
            case TimeListColumn::Phase:
                text = InfoOf(m_context.Account(record.Text(Times::Phase)), true);
                break;
            case TimeListColumn::Location:
                text = QString::number(record.Int(Times::Location));
                break;
            case TimeListColumn::Notes:
                text = record.Text(Times::Notes);
                break;
            case TimeListColumn::Dept:
                text = dept != nullptr ? dept->Text(Dept::ID) : QString();
                break;
            case TimeListColumn::Item:
                text = record.Text(Times::InWS);
                break;
            case TimeListColumn::EmpLink:
                text = line.employee;
                break;
            // The hidden columns carry values for computations: the day counts themselves.
            case TimeListColumn::OutDate:
                // Eight decimals of a day are steps of 0.864 milliseconds, so times one
                // millisecond apart stay distinct.
                text = QString::number(line.out.Days(), 'f', 8);
                break;
            case TimeListColumn::InDT:
                text = QString::number(line.in.Days(), 'f', 8);
                break;
            case TimeListColumn::WeekOf: {
                const QDate week = WeekStart(line.in, StartOfWeekOf(loc)).Date();
                auto known = cache.weeks.constFind(week.toJulianDay());
                if (known == cache.weeks.constEnd()) {
                    // The long date is formed once for each week and kept under its Julian day,
                    // since many lines can fall in the same week.
                    known =
                        cache.weeks.insert(week.toJulianDay(), formats.Locale().toString(week, QLocale::LongFormat));
                }
                text = *known;
                break;
            }
            case TimeListColumn::TimeHT:
                text = QString::number(static_cast<int>(line.type));
                break;
            case TimeListColumn::DeptLink:
                text = record.Text(Times::Dept);
                break;
        }
        line.texts << text;
    }
    return line;
}

bool TimeRecordLines::Before(const TimeRecordLine& a, const TimeRecordLine& b) {
    // Unless the format is Long the seconds have been cut, so equal times are to be expected; the
    // link settles them, as std::sort keeps no order among equals.
    if (a.in != b.in) return a.in < b.in;
    return a.link < b.link;
}

std::vector<TimeRecordLine> TimeRecordLines::Fill(const TimeRecordWindow& window,
                                                  const TimeRecordFilter& filter) const {
    std::vector<const Record*> passing;
    for (const Record& r : window.Records()) {
        // The pointers refer to the window's own records, so the window must not change until the
        // lines are formed.
        if (PassesTimeFilter(r, filter, m_context.Location(), m_context.LocationNumber())) passing.push_back(&r);
    }
    const std::vector<TimeListColumnInfo> columns = Columns();
    std::vector<TimeRecordLine> lines;
    lines.reserve(passing.size());
    LineCache cache;
    for (const Record* r : passing) lines.push_back(Line(*r, columns, cache));
    std::sort(lines.begin(), lines.end(), Before);
    return lines;
}

}  // namespace horvik
