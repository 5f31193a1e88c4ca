/*
 * Does the unattended work on clocked-in rows: clock-outs by rule, remaining-time alarms,
 * automatic pauses and the claim that decides which workstation does all this. RunAutomaticTasks
 * takes one time for the whole run and passes a copy of the list row by row to HandleRow, which
 * tries the clock-out rules before the alarm. Clock-outs go through AutoClockOut, which checks the
 * row against the stored one first, so an outdated list entry changes nothing. Unless the database
 * belongs to this computer alone, ClaimAutoWorkstation or a fixed setting must have put this
 * workstation's name in the location record before a run handles rows. Between runs the object
 * remembers when each row's alarm last sounded and when the mail notice was last given.
 */
#include "timeclock/AutomaticTasks.h"

#include "core/Interaction.h"
#include "core/Link.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/PauseResume.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace horvik {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;

// The workstation name as a text field of that record holds it: longer names are stored cut.
bool NamesWorkstation(const Record& record, int field, const QString& workstation) {
    // Without this, a workstation with no name would match every record whose field is empty.
    if (workstation.isEmpty()) return false;
    // The same cut is applied before comparing, or a long name would never match its own stored
    // form: with a size of 10, "FRONTDESK-02" is compared as "FRONTDESK-".
    const int size = record.Def().Fields()[static_cast<std::size_t>(field)].size;
    const QString stored = size > 0 ? workstation.left(size) : workstation;
    return record.Text(field).trimmed().compare(stored.trimmed(), Qt::CaseInsensitive) == 0;
}

// Reads the table on each call, so that a claim or backup time written by another workstation is
// seen. The clock-out rules and alarm settings use the context's Location() instead.
std::optional<Record> LocationRecord(PunchContext& context) {
    return context.Data().Loc().First(Query().Equals(Loc::ID, static_cast<int>(context.LocationNumber())));
}

}  // namespace

bool AlarmMemory::Sounds(const QString& rowLink, DateTime t, std::int64_t repeatMinutes) {
    const std::int64_t now = TotalMs(t);
    const auto it = m_lastMs.find(rowLink);
    if (it == m_lastMs.end()) {
        m_lastMs.emplace(rowLink, now);
        return true;
    }
    // Whole seconds, as the run itself counts.
    if (repeatMinutes > 0 && (now - it->second) / 1000 >= repeatMinutes * 60) {
        // The time moves only when the alarm sounds, so checks in between do not push the next one
        // back. With a repeat of 5 minutes and a sounding at 10:00:00, a check at 10:04:59.999
        // counts 299 seconds and stays quiet; 10:05:00 counts 300 and sounds.
        it->second = now;
        return true;
    }
    return false;
}

void AlarmMemory::KeepOnly(const std::function<bool(const QString& rowLink)>& present) {
    for (auto it = m_lastMs.begin(); it != m_lastMs.end();) {
        // erase hands back the entry after the removed one; stepping on from an erased iterator
        // would be undefined, which is why the loop header has no increment.
        it = present(it->first) ? std::next(it) : m_lastMs.erase(it);
    }
}

QString RemainingKindName(RemainingKind kind) {
    switch (kind) {
        case RemainingKind::Lunch:
            return QStringLiteral("lunch");
        case RemainingKind::Break:
            return QStringLiteral("break");
        case RemainingKind::Job:
            break;
    }
    return QStringLiteral("job");
}

std::optional<RemainingKind> RemainingKindOf(const Record& location, const Record& row) {
    switch (static_cast<HoursType>(row.Int(In::InHT))) {
        case HoursType::Lunch:
            return RemainingKind::Lunch;
        case HoursType::Break:
            return RemainingKind::Break;
        case HoursType::Regular:
            break;
        default:
            return std::nullopt;
    }
    const QString job = row.Text(In::Job);
    const QString phase = row.Text(In::Phase);
    // No job, no estimate to run out of.
    if (Link::IsEmpty(job)) return std::nullopt;
    // Job and phase must both match: a row on the lunch job with another phase counts as ordinary
    // job time. Lunch is tested first, so it wins if the location uses the same pair for both.
    if (IsSameLink(job, location.Text(Loc::LunchJob)) && IsSameLink(phase, location.Text(Loc::LunchPhase))) {
        return RemainingKind::Lunch;
    }
    if (IsSameLink(job, location.Text(Loc::BreakJob)) && IsSameLink(phase, location.Text(Loc::BreakPhase))) {
        return RemainingKind::Break;
    }
    return RemainingKind::Job;
}

PunchOutcome AutoClockOut(PunchContext& context, const QString& note, const Record& row, const Record& employee,
                          DateTime t) {
    // The list may be older than the table, so the punch is built on the stored row, including its
    // notes. When the row no longer matches, the outcome carries just the employee, and callers
    // skip it as Cancelled.
    const std::optional<Record> stored = UnchangedRow(context, row);
    if (!stored) {
        PunchOutcome outcome;
        outcome.employee = row.Text(In::Emp);
        return outcome;
    }
    const QString rowNotes = stored->Text(In::Notes);
    const QString notes = rowNotes.isEmpty() ? note : rowNotes + QStringLiteral("\r") + note;
    return CloseSegment(context,
                        {PunchAction::ClockOut, PauseType::Lunch, nullptr, *stored, employee, t, notes, false, {}});
}

AutoClaim ClaimAutoWorkstation(PunchContext& context) {
    const DateTime t = context.Now();
    const QString workstation = context.Workstation();
    Tdb& loc = context.Data().Loc();
    AutoClaim claim;
    Transaction tx(context.Data().Db());
    std::optional<Record> record = LocationRecord(context);
    if (!record) return claim;
    const bool mine = NamesWorkstation(*record, Loc::AutoWS, workstation);
    // Exactly 600,000 ms of silence still leaves the claim with its holder; one millisecond more
    // frees it.
    const bool silent = TotalMs(t) - TotalMs(record->Date(Loc::AutoWSActive)) > kAutoWorkstationSilenceMs;
    // With ForceAutoWS set, neither the name nor the sign of life is written, even by the
    // workstation that is named.
    if (!record->Bool(Loc::ForceAutoWS) && (mine || silent)) {
        record->Set(Loc::AutoWS, workstation);
        record->Set(Loc::AutoWSActive, t);
        // Bookkeeping of the workstations, renewed every minute: it would bury the change log.
        (void)loc.UpdateImage(*record, {}, false);
        tx.Commit();
        claim.claimed = true;
    }
    // Compared after the possible write, so it is true for a fresh claim and also for a
    // workstation fixed by ForceAutoWS, where claimed stays false.
    claim.runsHere = NamesWorkstation(*record, Loc::AutoWS, workstation);
    claim.autoWorkstation = record->Text(Loc::AutoWS);
    claim.active = record->Date(Loc::AutoWSActive);
    return claim;
}

AutomaticTasks::AutomaticTasks(PunchContext& context, AutomaticTaskSettings settings, AutomaticTaskHooks hooks)
    : m_context(context), m_settings(settings), m_hooks(std::move(hooks)) {}

std::optional<Record> AutomaticTasks::StoredLocation() const { return LocationRecord(m_context); }

bool AutomaticTasks::IsAutoWorkstation() const {
    const std::optional<Record> loc = StoredLocation();
    return loc && NamesWorkstation(*loc, Loc::AutoWS, m_context.Workstation());
}

std::vector<Record> AutomaticTasks::ListedRows() const {
    // A copy first: the punches below change the list being walked.
    std::vector<Record> rows;
    // The list supplied by the port comes first; without one, the table is read in the order of
    // its DT index.
    if (m_context.Ports().clockedIn) {
        m_context.Ports().clockedIn([&rows](const Record& r) { rows.push_back(r); });
    } else {
        rows = m_context.Data().In().Select(Query().ByIndex(QStringLiteral("DT")));
    }
    return rows;
}

AutoRun AutomaticTasks::RunAutomaticTasks() {
    AutoRun run;
    const DateTime t = m_context.Now();
    const std::int64_t now = TotalMs(t);
    // An unset time makes the first run give the notice at once.
    if (m_hooks.newMailNotice && (!m_lastMailMs || now - *m_lastMailMs >= kMinuteMs)) {
        m_lastMailMs = now;
        m_hooks.newMailNotice();
    }

    // On a database of this computer alone no claim is needed, and the location record is not even
    // read for it.
    run.handledRows = m_settings.thisComputerOnly || IsAutoWorkstation();
    if (run.handledRows) {
        for (const Record& row : ListedRows()) HandleRow(row, t, run.events);
        // Alarm events keep the default result Stored, so they must be left out by kind; otherwise
        // an alarm alone would reload the list. Refused punches changed nothing and do not count
        // either.
        const bool changed = std::any_of(run.events.begin(), run.events.end(), [](const AutoEvent& e) {
            return e.kind != AutoEvent::Kind::Alarm && e.result == PunchResult::Stored;
        });
        if (changed && m_hooks.reloadClockedIn) m_hooks.reloadClockedIn();
    }

    if (m_settings.thisComputerOnly && m_hooks.automaticBackup) {
        const std::optional<Record> loc = StoredLocation();
        const DateTime last = loc ? loc->Date(Loc::LastBackup) : DateTime();
        // A backup from yesterday 09:00:00 is due again just after 09:00:00 today. The run only
        // reads LastBackup, so the hook is called on each run until that date moves on.
        if (TotalMs(last) + DateTime::kMsPerDay < now) {
            m_hooks.automaticBackup();
            run.backupStarted = true;
        }
    }
    return run;
}

void AutomaticTasks::HandleRow(const Record& row, DateTime t, std::vector<AutoEvent>& events) {
    const std::optional<Record> employee = m_context.Employee(row.Text(In::Emp));
    if (!employee) return;
    // The maximum hours count only when the closing window did not clock the row out; a refusal leaves
    // the row working, so its time may still run out.
    for (const auto& rule : {ClosingWindowOut(*employee, t), TooManyHoursOut(row, *employee, t)}) {
        // Both rules were evaluated before the loop started. If the first is refused, the second
        // still gets its turn, so one row can yield two refused events in a run.
        if (!rule) continue;
        const PunchOutcome outcome = AutoClockOut(m_context, rule->note, row, *employee, rule->time);
        // The row was closed or moved elsewhere, so neither the next rule nor an alarm applies to
        // it any more.
        if (outcome.result == PunchResult::Cancelled) return;
        events.push_back({AutoEvent::Kind::ClockOut, row.Text(In::Emp), row.Text(In::Link), rule->time, rule->note,
                          RemainingKind::Job, outcome.result});
        if (outcome.result == PunchResult::Stored) return;
    }
    const Record& loc = m_context.Location();
    // This gate covers the automatic pause as well as the sound.
    if (!loc.Bool(Loc::ShowRemain) || m_settings.noAlarms) return;
    const std::int64_t elapsed = SecondsBetween(t, row.Date(In::InDate), m_context.Format());
    // PhaseRemain is in seconds, counted from the row's in. With 3,600 remaining, 3,599 elapsed
    // seconds leave 1 and nothing happens; 3,600 leave 0 and the time is up.
    if (std::llround(row.Float(In::PhaseRemain)) - elapsed > 0 || row.Bool(In::NonQuoted)) return;
    if (const std::optional<RemainingKind> kind = RemainingKindOf(loc, row)) {
        RemainingTimeUp(*kind, row, *employee, t, events);
    }
}

std::optional<AutomaticTasks::PlannedOut> AutomaticTasks::ClosingWindowOut(const Record& employee, DateTime t) const {
    const Record& loc = m_context.Location();
    // This check alone decides the clock-out; what follows only picks the window's times for the
    // note. Both ends come from the same record, the employee's when ORAutoOut is set, otherwise
    // the location's.
    if (!InClosingWindow(loc, employee, t)) return std::nullopt;
    const bool own = employee.Bool(Per::ORAutoOut);
    const Record& from = own ? employee : loc;
    const DateTime start = from.Date(own ? static_cast<int>(Per::AutoOut) : static_cast<int>(Loc::AutoOut));
    const DateTime end = from.Date(own ? static_cast<int>(Per::AutoOut2) : static_cast<int>(Loc::AutoOut2));
    return PlannedOut{QString::fromLatin1(kClosingWindowNote) + m_context.Formats().LongTime(start) +
                          QStringLiteral(" and ") + m_context.Formats().LongTime(end),
                      t};
}

std::optional<AutomaticTasks::PlannedOut> AutomaticTasks::TooManyHoursOut(const Record& row, const Record& employee,
                                                                          DateTime t) const {
    const Record& loc = m_context.Location();
    // The override replaces the switch and the limit together: an employee with ORAutoHrs set and
    // UseAutoHrs off has no maximum, whatever the location says.
    const bool own = employee.Bool(Per::ORAutoHrs);
    const bool use = own ? employee.Bool(Per::UseAutoHrs) : loc.Bool(Loc::UseAutoHrs);
    if (!use || static_cast<HoursType>(row.Int(In::InHT)) != HoursType::Regular) return std::nullopt;
    const double limit = own ? employee.Float(Per::AutoOutHrs) : loc.Float(Loc::AutoOutHrs);
    const DateTime in = row.Date(In::InDate);
    const double closed = row.Float(In::DayTime) / 3600.0;
    // Exactly the limit is still allowed. With a limit of 8, 3 hours closed and an in at 13:00,
    // the out becomes 18:00 (5 hours, 18,000,000 ms), however late the run notices. With 8.5 hours
    // closed, the out equals the in.
    if (!(closed + PunchHours(t, in) > limit)) return std::nullopt;
    // The segment ends where the limit was reached, at its start when the closed hours reach it already.
    const DateTime out = limit <= closed ? in : FromTotalMs(TotalMs(in) + std::llround((limit - closed) * 3'600'000.0));
    return PlannedOut{
        QString::fromLatin1(kTooManyHoursNote) + QString::number(limit, 'f', 2) + QStringLiteral(" hours"), out};
}

void AutomaticTasks::RemainingTimeUp(RemainingKind kind, const Record& row, const Record& employee, DateTime t,
                                     std::vector<AutoEvent>& events) {
    const Record& loc = m_context.Location();
    // The job fields are the default; lunch and break each swap all three, so sound file, sound
    // switch and pause switch stay together.
    int fileField = Loc::AlarmRemainFile;
    int soundSwitch = Loc::AlarmRemain;
    int pauseSwitch = Loc::AutoPauseJob;
    if (kind == RemainingKind::Lunch) {
        fileField = Loc::LunchAlarmFile;
        soundSwitch = Loc::LunchAlarm;
        pauseSwitch = Loc::AutoPauseLunch;
    } else if (kind == RemainingKind::Break) {
        fileField = Loc::BreakAlarmFile;
        soundSwitch = Loc::BreakAlarm;
        pauseSwitch = Loc::AutoPauseBreak;
    }

    AutoEvent event;
    event.employee = row.Text(In::Emp);
    event.row = row.Text(In::Link);
    event.time = t;
    event.remaining = kind;
    // The alarm counts as sounded, and its event is recorded, even when the sound is switched off
    // or no file is set. The repeat interval therefore runs the same with or without sound.
    if (m_alarms.Sounds(event.row, t, loc.Int(Loc::AlarmRepeat))) {
        event.kind = AutoEvent::Kind::Alarm;
        const QString file = loc.Text(fileField);
        if (!file.isEmpty() && loc.Bool(soundSwitch)) {
            m_context.PlaySound(file);
            event.text = file;
        }
        events.push_back(event);
    }

    // The pause does not depend on the alarm decision above: while the time is up and the row
    // stays listed, each run tries it, even when the alarm is quiet.
    if (!loc.Bool(pauseSwitch)) return;
    const std::optional<Record> stored = UnchangedRow(m_context, row);
    if (!stored) return;
    // The alarm event was stored as a copy, so the same object can be reused for the pause.
    event.kind = AutoEvent::Kind::Pause;
    event.text.clear();
    event.result = AutomaticPause(m_context, *stored, employee, t).result;
    if (event.result != PunchResult::Cancelled) events.push_back(event);
}

std::vector<AutoEvent> AutomaticTasks::IdleClockOut() {
    const QString workstation = m_context.Workstation();
    std::vector<Record> idle;
    for (Record& row : ListedRows()) {
        // Rows on lunch or break are left alone, even when they were added at this workstation.
        if (static_cast<HoursType>(row.Int(In::InHT)) == HoursType::Regular &&
            NamesWorkstation(row, In::AddWS, workstation)) {
            idle.push_back(std::move(row));
        }
    }
    std::vector<AutoEvent> events;
    for (const Record& row : idle) {
        const std::optional<Record> employee = m_context.Employee(row.Text(In::Emp));
        if (!employee) continue;
        // Read anew for each row, so time spent on a refusal notice does not make the next punch
        // too early.
        const DateTime t = m_context.Now();
        const PunchOutcome outcome = AutoClockOut(m_context, QString::fromLatin1(kIdleClockOutNote), row, *employee, t);
        if (outcome.result == PunchResult::Cancelled) continue;
        events.push_back({AutoEvent::Kind::ClockOut, row.Text(In::Emp), row.Text(In::Link), t,
                          QString::fromLatin1(kIdleClockOutNote), RemainingKind::Job, outcome.result});
    }
    return events;
}

std::optional<std::vector<AutoEvent>> AutomaticTasks::ClockEveryoneOut() {
    if (!m_context.Ui().Question(QString::fromLatin1(kClockEveryoneOutQuestion), false)) return std::nullopt;
    // Taken after the answer, so waiting at the question does not date the punches back. All rows
    // share this time and the note made from it.
    const DateTime t = m_context.Now();
    const QString note = QString::fromLatin1(kManagerClockOutNote) + m_context.Formats().DateAndTime(t);
    // The rows as stored now, each handled once: a refused one is not tried again in this command.
    const std::vector<Record> rows = m_context.Data().In().Select(Query().ByIndex(QStringLiteral("DT")));
    std::vector<AutoEvent> events;
    for (const Record& row : rows) {
        const std::optional<Record> employee = m_context.Employee(row.Text(In::Emp));
        if (!employee) continue;
        const PunchOutcome outcome = AutoClockOut(m_context, note, row, *employee, t);
        if (outcome.result == PunchResult::Cancelled) continue;
        events.push_back({AutoEvent::Kind::ClockOut, row.Text(In::Emp), row.Text(In::Link), t, note, RemainingKind::Job,
                          outcome.result});
    }
    // Runs even when no row was clocked out. An empty list means that the command ran without
    // result; none means that the question was answered with No.
    if (m_hooks.reloadCaches) m_hooks.reloadCaches();
    return events;
}

void AutomaticTasks::ForgetEndedAlarms() {
    std::set<QString> present;
    // The links are collected once, so the list is not fetched again for each remembered alarm. A
    // row dropped here that returns later counts as new and sounds at once.
    for (const Record& row : ListedRows()) present.insert(row.Text(In::Link));
    m_alarms.KeepOnly([&present](const QString& link) { return present.count(link) != 0; });
}

}  // namespace horvik
