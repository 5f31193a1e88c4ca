/*
 * Moves a clocked-in row into its next state and writes it. ContinueRow changes the row after a
 * switch, pause or resume; ResumeWithAutomaticBreak first inserts the finished lunch and break as
 * time records, then puts the row back to regular work. Both refresh the running totals before
 * handing the row to StoreClockedInRow. TakesAutomaticBreak has to be true before the split is
 * made, or the lunch length comes out at zero or less.
 */
#include "timeclock/PauseResume.h"

#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/PunchDialog.h"
#include "timeclock/TimeArithmetic.h"

namespace horvik {

void StoreClockedInRow(PunchContext& context, Record& row) {
    Tdb& in = context.Data().In();
    // Saved before UpdateImage, which works on the caller's record and can change this field in
    // it.
    const QString item = row.Text(In::AddWS);
    (void)in.UpdateImage(row, {}, false);
    if (row.Text(In::AddWS) == item) return;
    // The write path keeps the add half of the audit block, but on this table AddWS carries the item code,
    // which a job switch changes.
    row.Set(In::AddWS, item);
    // A second, direct write puts the item code back; it is skipped when the first write left the
    // code alone.
    in.PostDirect(row, in.KeyOf(row));
    if (CopySink* copy = in.ownCopy) {
        // The row is captured by value because the callback runs after the commit, when the
        // caller's record may have changed or gone. A rollback must not leave the new item code in
        // the copy.
        context.Data().Db().AfterCommit([copy, row] { copy->SyncCopyRecord(row); });
    }
}

void ContinueRow(PunchContext& context, const SegmentClose& close, Record& row, DateTime t, DateTime startTime,
                 const QString& notes) {
    const PunchDialogModel* dialog = close.dialog;
    row.Set(In::InDate, t);
    row.Set(In::RealIn, startTime);
    switch (close.action) {
        case PunchAction::Switch:
            // Without a dialog the row keeps its job, phase, department and item code, and only
            // the times and hours type change.
            if (dialog != nullptr) {
                row.Set(In::Dept, dialog->Department());
                row.Set(In::Job, dialog->Job());
                row.Set(In::AddWS, dialog->Item());
                row.Set(In::Phase, dialog->Phase());
            }
            row.Set(In::InHT, static_cast<int>(HoursType::Regular));
            break;
        case PunchAction::Pause: {
            const PauseType type = dialog != nullptr ? dialog->ChosenPauseType() : close.pauseType;
            row.Set(In::InHT, static_cast<int>(HoursTypeOf(type)));
            break;
        }
        default:
            row.Set(In::InHT, static_cast<int>(HoursType::Regular));
            break;
    }
    // The row itself is passed in, so its job, hours type and InDate must be set before this call.
    context.Totals().RefreshInTotals(row.Text(In::Emp), row);
    row.Set(In::Notes, notes);
    StoreClockedInRow(context, row);
}

bool TakesAutomaticBreak(const PunchContext& context, const Record& row, DateTime t) {
    const std::int64_t addBreak = context.Location().Int(Loc::AddBreak);
    // The comparison is strict: with AddBreak 15, a lunch of 15 minutes gives 0.25 > 0.25 and is
    // not split, while 16 minutes is. An AddBreak of 0 turns the split off.
    return static_cast<HoursType>(row.Int(In::InHT)) == HoursType::Lunch && addBreak > 0 &&
           PunchHours(t, row.Date(In::InDate)) > static_cast<double>(addBreak) / 60.0;
}

PunchOutcome ResumeWithAutomaticBreak(PunchContext& context, const SegmentClose& close, DateTime t,
                                      DateTime startTime) {
    const Record& row = close.row;
    const Record& employee = close.employee;
    const Record& loc = context.Location();
    const std::int64_t breakMinutes = loc.Int(Loc::AddBreak);
    const DateTime paused = row.Date(In::InDate);
    // The break is taken off the end of the lunch. Paused at 12:00, resumed at 12:45 with AddBreak
    // 15: 0.75 - 0.25 = 0.5 hours, so lunch runs 12:00 to 12:30 and the break 12:30 to 12:45.
    const double lunchHours = PunchHours(t, paused) - static_cast<double>(breakMinutes) / 60.0;
    const bool wholeMinutes = context.Format() != HoursFormat::Long;
    auto ends = [wholeMinutes](DateTime d) {
        if (wholeMinutes) RoundToInterval(d, 60, RoundMethod::Nearest);
        return d;
    };

    PunchOutcome outcome;
    outcome.employee = row.Text(In::Emp);
    // Refused is the starting value, so the early return for a missing row needs no further
    // change.
    outcome.result = PunchResult::Refused;

    Tdb& times = context.Data().Times();
    Record lunch = times.NewImage();
    lunch.Set(Times::Emp, row.Text(In::Emp));
    lunch.Set(Times::Dept, row.Text(In::Dept));
    lunch.Set(Times::Location, row.Get(In::Location));
    lunch.Set(Times::InWS, row.Text(In::AddWS));
    lunch.Set(Times::TimeHT, static_cast<int>(HoursType::Lunch));
    if (employee.Bool(Per::LunchKeepJob)) {
        lunch.Set(Times::Job, row.Text(In::Job));
        lunch.Set(Times::Phase, row.Text(In::Phase));
    }
    lunch.Set(Times::InDate, paused);
    lunch.Set(Times::OutDate, ends(FromTotalMs(TotalMs(paused) + std::llround(lunchHours * 3'600'000.0))));
    lunch.Set(Times::RealIn, row.Date(In::RealIn));
    lunch.Set(Times::RealOut, startTime);
    lunch.Set(Times::OutWS, context.Workstation());
    lunch.Set(Times::Production, close.dialog != nullptr ? close.dialog->Production() : 0.0);
    SetPayRates(lunch, employee, context.Ports().account);

    Record pause = lunch;
    pause.Set(Times::TimeHT, static_cast<int>(HoursType::Break));
    // The break starts at the lunch's already rounded end, so the two records meet without a gap
    // or overlap.
    pause.Set(Times::InDate, lunch.Date(Times::OutDate));
    pause.Set(Times::OutDate, ends(AddMinutes(lunch.Date(Times::OutDate), static_cast<double>(breakMinutes))));
    // The copy carries the lunch's rates, so they are set again now that its hours type and times
    // differ.
    SetPayRates(pause, employee, context.Ports().account);

    const DisplayFormats& formats = context.Formats();
    const QString status = context.InfoText(employee) + QStringLiteral("\r") + QStringLiteral("Time paused at: ") +
                           formats.DateAndTime(paused) + QStringLiteral("\rTime resumed at: ") +
                           formats.DateAndTime(t) + QStringLiteral("\r") + QStringLiteral("Lunch minutes: ") +
                           QString::number(std::llround(lunchHours * 60.0)) + QStringLiteral("\r") +
                           QStringLiteral("Break Minutes: ") + QString::number(breakMinutes);

    Record continued;
    bool gone = false;
    {
        Transaction tx(context.Data().Db());
        // The row is read again inside the transaction. Without a result nothing is inserted and
        // Commit is not reached, so a lunch cannot be recorded twice from the same old row.
        const std::optional<Record> stored = UnchangedRow(context, row);
        gone = !stored;
        if (stored) {
            times.InsertImage(lunch, {}, false);
            times.InsertImage(pause, {}, false);
            continued = *stored;
            continued.Set(In::InHT, static_cast<int>(HoursType::Regular));
            continued.Set(In::InDate, t);
            continued.Set(In::RealIn, t);
            context.Totals().RefreshInTotals(continued.Text(In::Emp), continued);
            StoreClockedInRow(context, continued);
            tx.Commit();
        }
    }
    // The message is shown after the block has closed the transaction, so a waiting person does
    // not hold it open.
    if (gone) {
        context.Ui().ShowError(QString::fromLatin1(kNoClockInRecord));
        return outcome;
    }
    outcome.result = PunchResult::Stored;
    outcome.statusText = status;
    if (close.dialog != nullptr) {
        outcome.statusShown = context.OfferMailOrStatus(outcome.employee, status);
    } else if (loc.Bool(Loc::ShowTimeDlg)) {
        context.ShowStatus(status);
        outcome.statusShown = true;
    }
    // Reached only after the commit, so the hook does not run for a refused resume.
    context.RunPunchHook(PunchAction::Resume, continued.Text(In::Emp), continued.Text(In::Job),
                         continued.Text(In::Phase));
    return outcome;
}

PunchOutcome AutomaticPause(PunchContext& context, const Record& row, const Record& employee, DateTime t) {
    // The null dialog matters: ContinueRow then takes the pause type from this structure. The
    // values are positional and must follow the field order of SegmentClose.
    return CloseSegment(context,
                        {PunchAction::Pause, PauseType::Pause, nullptr, row, employee, t, row.Text(In::Notes), false, {}});
}

}  // namespace horvik
