/*
 * Takes punches while the database is away, queues them and keeps the local clocked-in list in
 * step. The function from QueueDiversion turns a request into an entry, appends it to the queue,
 * mirrors it into the copy of In and reports it as stored. MirrorQueuedPunch needs only the entry
 * and the copy, so queued entries can also be played again, oldest first, over a freshly loaded
 * copy.
 */
#include "timeclock/OfflinePunch.h"

#include "core/Interaction.h"
#include "store/MemTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/PunchDialog.h"

namespace horvik {

namespace {

// The employee's row in the copy, the earliest when he has several.
const Record* RowOf(const MemTable& inCopy, const QString& employee) {
    const Record* earliest = nullptr;
    inCopy.ForEach(QString(), [&](const Record& r) {
        // The strict comparison keeps the first row met when two have the same In Date. The result
        // points into the copy, so it must be used before the copy changes.
        if (r.Text(In::Emp).compare(employee, Qt::CaseInsensitive) == 0 &&
            (earliest == nullptr || r.Date(In::InDate) < earliest->Date(In::InDate))) {
            earliest = &r;
        }
        return true;
    });
    return earliest;
}

}  // namespace

bool IsQueuedRow(const Record& inRow) { return inRow.Text(In::Link).startsWith(QLatin1String(kQueuedRowPrefix)); }

QueuedPunch QueuedPunchOf(const PunchRequest& request, const QString& workstation, bool clockChecked) {
    QueuedPunch entry;
    entry.workstation = workstation;
    entry.punchTime = request.punchTime;
    entry.startTime = request.startTime;
    entry.clockChecked = clockChecked;
    entry.action = request.action;
    const Record& row = request.row;
    entry.employee = row.Text(In::Emp);
    // With a dialog its answers count, not the row, which may still hold the values from before
    // the questions.
    if (const PunchDialogModel* dialog = request.dialog) {
        entry.pauseType = dialog->ChosenPauseType();
        entry.job = dialog->Job();
        entry.phase = dialog->Phase();
        entry.department = dialog->Department();
        entry.newNotes = dialog->NewNotes();
        entry.oldNotes = dialog->OldNotes();
        entry.item = dialog->Item();
        entry.production = dialog->Production();
        entry.lunchMinutes = dialog->LunchMinutes();
        entry.lunchStart = dialog->LunchStart();
        entry.outTimeTyped = dialog->IsVisible(PunchPanel::OutTime);
    } else {
        // A clock-in without questions: the employee's defaults, as the prepared row holds them.
        entry.job = row.Text(In::Job);
        entry.phase = row.Text(In::Phase);
        entry.department = row.Text(In::Dept);
        // A clock-in starts without old notes; other actions carry along those of the row.
        entry.oldNotes = request.action == PunchAction::ClockIn ? QString() : row.Text(In::Notes);
    }
    return entry;
}

void MirrorQueuedPunch(MemTable& inCopy, const QueuedPunch& entry) {
    const Record* found = RowOf(inCopy, entry.employee);
    if (entry.action == PunchAction::ClockIn) {
        Record row = inCopy.NewImage();
        // The prefix and the first eleven characters of the entry's id: ab12cd34ef567 becomes
        // QAB12CD34EF5. IsQueuedRow knows the row by this prefix.
        row.Set(In::Link, QString::fromLatin1(kQueuedRowPrefix) + entry.id.left(11).toUpper());
        row.Set(In::Emp, entry.employee);
        row.Set(In::InHT, static_cast<int>(HoursType::Regular));
        row.Set(In::InDate, entry.punchTime);
        row.Set(In::RealIn, entry.startTime);
        row.Set(In::Job, entry.job);
        row.Set(In::Phase, entry.phase);
        row.Set(In::Dept, entry.department);
        row.Set(In::AddWS, entry.item);
        row.Set(In::Notes, entry.newNotes);
        inCopy.Post(row);
        return;
    }
    // With no row to change the list stays as it is; the entry itself is not affected.
    if (found == nullptr) return;
    // Worked on as a copy, because found points into the table that Delete and Edit change.
    Record row = *found;
    switch (entry.action) {
        case PunchAction::ClockOut:
            (void)inCopy.Delete(row.Get(In::Link));
            return;
        case PunchAction::Switch:
            row.Set(In::Job, entry.job);
            row.Set(In::Phase, entry.phase);
            row.Set(In::Dept, entry.department);
            row.Set(In::AddWS, entry.item);
            row.Set(In::InHT, static_cast<int>(HoursType::Regular));
            row.Set(In::Notes, entry.newNotes);
            break;
        case PunchAction::Pause:
            // A pause changes only the hours type and the times, so job, phase and notes stay for
            // the return to work.
            row.Set(In::InHT, static_cast<int>(HoursTypeOf(entry.pauseType)));
            break;
        default:
            // The remaining actions put the row back to regular hours.
            row.Set(In::InHT, static_cast<int>(HoursType::Regular));
            break;
    }
    // Each action that keeps the row starts a new stretch of time: a pause at 12:00 in a row begun
    // at 08:00 shows 12:00.
    row.Set(In::InDate, entry.punchTime);
    row.Set(In::RealIn, entry.startTime);
    (void)inCopy.Edit(row);
}

std::function<PunchOutcome(const PunchRequest&)> QueueDiversion(PunchContext& context, OfflineTarget target) {
    // The context is held by reference, and the copied target still refers to its queue and copy
    // of In; all three must outlive the returned function.
    return [&context, target](const PunchRequest& request) {
        PunchOutcome outcome;
        outcome.employee = request.row.Text(In::Emp);
        // Without a check function the clock counts as not checked.
        const bool checked = target.clockChecked && target.clockChecked();
        // Queued before it is mirrored, and mirrored from the entry Append returns, because
        // QueuedPunchOf sets no id and the row's link is made from it.
        const QueuedPunch entry = target.queue.Append(QueuedPunchOf(request, target.workstation, checked));
        MirrorQueuedPunch(target.inCopy, entry);
        outcome.result = PunchResult::Stored;
        outcome.statusText = QString::fromLatin1(kSavedOfflineText);
        context.Ui().ShowPassingErrorFor(outcome.statusText, kSavedOfflineSeconds);
        // Marks the text as already shown to the person.
        outcome.statusShown = true;
        return outcome;
    };
}

}  // namespace horvik
