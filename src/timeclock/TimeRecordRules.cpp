/*
 * Keeps an employee's time records consistent around one that is saved, booked or deleted.
 * CheckNeighbours finds the records before and after it, asks about overlaps and writes each
 * confirmed move at once. BookForGroup runs the whole sequence for every employee found on file:
 * copy, pay rates, neighbours, insert, running totals. The functions hold no state between calls;
 * they work through the PunchContext, and the CopySink passed along lets the caller's held records
 * follow the same writes.
 */
#include "timeclock/TimeRecordRules.h"

#include "core/Interaction.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/TimeArithmetic.h"

#include <optional>

namespace horvik {

namespace {

// The employee's first record from in on (forward) or last up to in (backward), by "EDT", passing over
// the records named in skip.
std::optional<Record> Neighbour(Tdb& times, const QString& employee, DateTime in, bool forward,
                                const QStringList& skip) {
    // Both bounds are cut to the second. For an in of 08:00:00.400 the forward search starts at
    // 08:00:00.000 and the backward one ends before 08:00:01.000, so a record starting in that
    // same second qualifies in either direction.
    const std::int64_t second = WholeSeconds(in);
    Query query;
    query.Equals(Times::Emp, employee);
    if (forward) {
        query.Where(Times::InDate, CompareOp::GreaterOrEqual, FromTotalMs(second * 1000));
    } else {
        query.Where(Times::InDate, CompareOp::Less, FromTotalMs((second + 1) * 1000));
    }
    // Backward the index is read in reverse, so in both directions the first record not skipped is
    // the one nearest to in.
    query.ByIndex(QStringLiteral("EDT"), !forward);
    std::optional<Record> found;
    // Returning true goes on to the next record, returning false ends the scan.
    times.Scan(query, [&](const Record& r) {
        for (const QString& link : skip) {
            if (IsSameLink(link, r.Text(Times::Link))) return true;
        }
        found = r;
        return false;
    });
    return found;
}

// Falls back to the link when the employee is not on file, so that the question still names
// somebody.
QString EmployeeInfo(PunchContext& context, const QString& employee) {
    const std::optional<Record> e = context.Employee(employee);
    return e ? context.InfoText(*e) : employee;
}

// The neighbour is taken by value: the new time goes into a copy, and the caller's record keeps
// its times as read. The link goes into moved so that the caller knows which lines to show again.
void MoveNeighbour(Tdb& times, Record neighbour, int field, DateTime to, CopySink* copy, QStringList& moved) {
    neighbour.Set(field, to);
    (void)times.UpdateImage(neighbour, {}, true, copy);
    moved << neighbour.Text(Times::Link);
}

}  // namespace

// Rounds down for negative values too. Plain division cuts towards zero and would put -1 ms and 1
// ms into the same second 0; here -1 gives -1, -1000 gives -1 and -1001 gives -2.
std::int64_t WholeSeconds(DateTime t) {
    const std::int64_t ms = TotalMs(t);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QStringList CheckNeighbours(PunchContext& context, const Record& record, const LoadedTimes& loaded, CopySink* copy) {
    Tdb& times = context.Data().Times();
    Interaction& ui = context.Ui();
    const QString employee = record.Text(Times::Emp);
    const DateTime in = record.Date(Times::InDate);
    const DateTime out = record.Date(Times::OutDate);
    QStringList skip;
    QStringList moved;
    // A stored record would otherwise be found as its own neighbour. A new one has an empty link
    // and nothing to leave out.
    if (!record.Text(Times::Link).isEmpty()) skip << record.Text(Times::Link);

    if (const std::optional<Record> next = Neighbour(times, employee, in, true, skip)) {
        const DateTime nextIn = next->Date(Times::InDate);
        // Overlap with the next record. For 08:00 to 12:00, a next one of 11:30 to 15:00 can be
        // moved to start at 12:00, while one of 09:00 to 10:00 only brings the warning, because an
        // in of 12:00 would pass its out.
        if (WholeSeconds(nextIn) < WholeSeconds(out)) {
            if (WholeSeconds(next->Date(Times::OutDate)) < WholeSeconds(out)) {
                ui.ShowTimedMessage({QString::fromLatin1(kNextWithinThis).arg(times.InfoText(*next)),
                                     MessageKind::Warning, kInformationSeconds, true});
            } else if (ui.Question(QStringLiteral("WARNING: Clock Out time for ") + EmployeeInfo(context, employee) +
                                       QStringLiteral(" overlaps next Clock In time.  Move next Clock In time ahead "
                                                      "so it does not overlap ?"),
                                   true)) {
                MoveNeighbour(times, *next, Times::InDate, out, copy, moved);
            }
        } else if (loaded.existing && WholeSeconds(out) != WholeSeconds(loaded.out) &&
                   WholeSeconds(loaded.out) == WholeSeconds(nextIn)) {
            // Reached when the two records met exactly and this out was moved earlier: with 08:00
            // to 12:00 followed by 12:00 to 16:00, an out changed to 11:30 offers 11:30 as the
            // next in. An out moved later lands in the overlap branch above.
            if (ui.Question(QStringLiteral("You are modifying consecutive times.  Set this employees next Clock In "
                                           "time equal to this Clock Out time ?"),
                            true)) {
                MoveNeighbour(times, *next, Times::InDate, out, copy, moved);
            }
        }
        // A record that starts with this one is its next, not also its previous.
        skip << next->Text(Times::Link);
    }

    if (const std::optional<Record> previous = Neighbour(times, employee, in, false, skip)) {
        const DateTime previousOut = previous->Date(Times::OutDate);
        // A previous record of 07:00 to 09:00 before an in of 08:00 can be cut to end at 08:00.
        // The search gives no record that starts in a later second than in, so the new out does
        // not fall before the previous in.
        if (WholeSeconds(in) < WholeSeconds(previousOut)) {
            if (ui.Question(QStringLiteral("WARNING: Clock In time for ") + EmployeeInfo(context, employee) +
                                QStringLiteral(" overlaps previous Clock Out time.  Move previous Clock Out time "
                                               "back so it does not overlap ?"),
                            true)) {
                MoveNeighbour(times, *previous, Times::OutDate, in, copy, moved);
            }
        } else if (loaded.existing && WholeSeconds(in) != WholeSeconds(loaded.in) &&
                   WholeSeconds(loaded.in) == WholeSeconds(previousOut)) {
            // The mirror of the consecutive case above: the previous out met the loaded in, and
            // the in was moved later, leaving a gap.
            if (ui.Question(QStringLiteral("You are modifying consecutive times.  Set this employees previous Clock "
                                           "Out time equal to this Clock In time ?"),
                            true)) {
                MoveNeighbour(times, *previous, Times::OutDate, in, copy, moved);
            }
        }
    }
    return moved;
}

// The row is read afresh, its totals are computed in place and it is written back whole. An
// employee without a stored row has no running totals to correct.
void RefreshClockedInTotals(PunchContext& context, const QString& employee, DateTime inDate) {
    const DateTime weekStart = WeekStart(context.Now(), StartOfWeekOf(context.Location()));
    if (!(inDate > weekStart)) return;
    std::optional<Record> row = context.StoredRow(employee);
    if (!row) return;
    context.Totals().RefreshInTotals(employee, *row);
    (void)context.Data().In().UpdateImage(*row);
}

void ShowNotFound(PunchContext& context, const QString& key) {
    context.Ui().ShowError(QStringLiteral("Record with key: \"%1\" not found").arg(key));
}

// No value means that the edit or delete may go on; a value is the message to show.
std::optional<QString> OwnRecordRefusal(const PunchContext& context, const Record& record) {
    if (context.HasRight(QStringLiteral("EditOwnTime"))) return std::nullopt;
    const QString user = context.Ports().currentUser ? context.Ports().currentUser() : QString();
    if (user.isEmpty() || !IsSameLink(user, record.Text(Times::Emp))) return std::nullopt;
    return QString::fromLatin1(kNotOwnTimeRecords);
}

// The former flag is remembered instead of assuming false, so an inner guard that ends does not
// switch off an outer one.
ManualTimeEntry::ManualTimeEntry(Tdb& times) : m_times(times), m_before(times.manualTimeEntry) {
    m_times.manualTimeEntry = true;
}

// Runs on every way out of the scope, also when the insert throws.
ManualTimeEntry::~ManualTimeEntry() { m_times.manualTimeEntry = m_before; }

int BookForGroup(PunchContext& context, const Record& entered, const QStringList& employees, bool groupRates,
                 CopySink* copy) {
    Tdb& times = context.Data().Times();
    const bool checkOverlap = !context.Location().Bool(Loc::IgnoreOverlap);
    int inserted = 0;
    for (const QString& link : employees) {
        const std::optional<Record> employee = context.Employee(link);
        if (!employee) continue;
        Record record = entered;
        record.Set(Times::Emp, employee->Text(Per::Link));
        // The copy must not carry the entered record's link: each booking is a record of its own,
        // and CheckNeighbours would skip whatever record has that link.
        record.Set(Times::Link, QString());
        if (!groupRates) SetPayRates(record, *employee, context.Ports().account);
        // Empty LoadedTimes leave only the overlap questions, since a new record was never
        // consecutive to another. They can come up once or twice for each employee.
        if (checkOverlap) CheckNeighbours(context, record, LoadedTimes{}, copy);
        {
            // The guard covers the insert alone, so the neighbour moves above are written without
            // the flag.
            ManualTimeEntry manual(times);
            times.InsertImage(record, {}, true, copy);
        }
        RefreshClockedInTotals(context, record.Text(Times::Emp), record.Date(Times::InDate));
        ++inserted;
    }
    const HoursDisplay display = HoursDisplayOf(context.Location());
    // The length of the one entered record, not the sum over the group: 8 hours booked for 3
    // employees are reported as 8 hours to 3 employees.
    const std::int64_t seconds =
        SecondsBetween(entered.Date(Times::OutDate), entered.Date(Times::InDate), display.format);
    context.Ui().ShowInformation(QStringLiteral("Added ") + HoursText(seconds, display, context.Formats().Locale()) +
                                 QStringLiteral(" hours to ") + QString::number(inserted) +
                                 QStringLiteral(" selected employees."));
    return inserted;
}

void ApplyPayRateRule(PunchContext& context, Record& record, bool isNew, const QString& loadedEmployee) {
    // An existing record that keeps its employee keeps its stored rates, even when its job or
    // hours type changes.
    if (!isNew && IsSameLink(record.Text(Times::Emp), loadedEmployee)) return;
    const std::optional<Record> employee = context.Employee(record.Text(Times::Emp));
    if (employee) SetPayRates(record, *employee, context.Ports().account);
}

}  // namespace horvik
