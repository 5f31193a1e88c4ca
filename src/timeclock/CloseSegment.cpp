/*
 * Turns a punch that ends a running segment into stored time records with their pay rates.
 * CloseSegment first settles the end time by rounding and by the scheduled clock-out, then checks
 * the limits, builds the record and the status text, and passes them to WriteClosing, which does
 * the database work in one transaction. The status, sound, drug test draw and punch hook follow
 * the commit, so none of them holds the lock or reports a punch that was not stored. The cutting
 * and rate functions also serve other callers: the daily deductions take their minutes out of
 * stored records through InsertLunchRecord.
 */
#include "timeclock/CloseSegment.h"

#include "core/Interaction.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/Deductions.h"
#include "timeclock/DrugTest.h"
#include "timeclock/PauseResume.h"
#include "timeclock/PunchDialog.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>

namespace horvik {

namespace {

QString Hours2(double hours) { return QString::number(hours, 'f', 2); }

// Picks the rounding rule for the closing action. Whatever is not a switch, pause or resume is
// rounded as a clock-out.
Punch RoundingPunch(PunchAction action) {
    switch (action) {
        case PunchAction::Switch:
            return Punch::Switch;
        case PunchAction::Pause:
            return Punch::Pause;
        case PunchAction::Resume:
            return Punch::Resume;
        default:
            break;
    }
    return Punch::ClockOut;
}

// Rate(use job rate, multiply, amount) of the pay-rate rules.
Money Rate(const Record& times, const Record& employee, const RecordByLink& accounts, bool useJobRate, bool multiply,
           int amountField) {
    // The employee's field for the hours type: a factor when multiply is set, otherwise a rate in
    // itself.
    const Money amount = employee.MoneyValue(amountField);
    // The phase goes before the job, and an account with a zero hourly rate counts as having none.
    // A job rate without multiply replaces the amount altogether. When no account has a rate, or
    // the product comes to zero, the employee's own figures below apply. An unset accounts
    // function turns job rates off.
    if (useJobRate && accounts) {
        Money jobRate;
        const Record* phase = accounts(times.Text(Times::Phase));
        if (phase != nullptr && !phase->MoneyValue(Acct::HourlyRate).IsZero()) {
            jobRate = phase->MoneyValue(Acct::HourlyRate);
        } else if (const Record* job = accounts(times.Text(Times::Job));
                   job != nullptr && !job->MoneyValue(Acct::HourlyRate).IsZero()) {
            jobRate = job->MoneyValue(Acct::HourlyRate);
        }
        const Money result = multiply ? MultiplyToCents(jobRate, amount) : jobRate;
        if (!result.IsZero()) return result;
    }
    return multiply ? MultiplyToCents(employee.MoneyValue(Per::HourlyRate), amount) : amount;
}

}  // namespace

// Works in integers throughout, so no binary fraction can tip a half cent. For 15.25 times 1.5 the
// units are 152,500 * 15,000 = 2,287,500,000: 2287 cents and a rest of 500,000, exactly half. 2287
// is odd, so the result is 22.88. For 15.35 times 1.5 the rest is the same, but 2302 is even and
// stays 23.02.
Money MultiplyToCents(Money rate, Money factor) {
    // Units are ten-thousandths, so the product counts 1e-8; a cent is 1e6 of those.
    constexpr std::int64_t kPerCent = 1'000'000;
    const std::int64_t product = rate.Units() * factor.Units();
    std::int64_t cents = product / kPerCent;
    std::int64_t rest = product % kPerCent;
    // Integer division truncates toward zero and the rest takes the sign of the product, so a
    // negative product moves down by a cent where a positive one moves up.
    if (rest < 0) {
        rest = -rest;
        if (rest * 2 > kPerCent || (rest * 2 == kPerCent && cents % 2 != 0)) --cents;
    } else if (rest * 2 > kPerCent || (rest * 2 == kPerCent && cents % 2 != 0)) {
        ++cents;
    }
    return Money::FromUnits(cents * 100);
}

// The type, job and phase are read from the record itself, so they must be set before the call.
// All three rate fields are written whatever the type: a lunch copied from a regular record does
// not keep the overtime and double-time rates it came with.
void SetPayRates(Record& times, const Record& employee, const RecordByLink& accounts) {
    // A field number of -1 stands for a flag that the hours type does not have, and reads as
    // false.
    auto rate = [&](int useJob, int multiply, int amount) {
        return Rate(times, employee, accounts, useJob >= 0 && employee.Bool(useJob),
                    multiply >= 0 && employee.Bool(multiply), amount);
    };
    Money pay;
    Money ot;
    Money dt;
    switch (static_cast<HoursType>(times.Int(Times::TimeHT))) {
        case HoursType::Regular:
        case HoursType::Overtime:
        case HoursType::DoubleTime: {
            ot = rate(Per::OTJobRate, Per::MultiplyOT, Per::OTRate);
            dt = rate(Per::DTJobRate, Per::MultiplyDT, Per::DTRate);
            const auto type = static_cast<HoursType>(times.Int(Times::TimeHT));
            // Regular hours have no factor field: the hourly rate is the amount itself, unless a
            // job rate replaces it.
            pay = type == HoursType::Overtime     ? ot
                  : type == HoursType::DoubleTime ? dt
                                                  : rate(Per::RegJobRate, -1, Per::HourlyRate);
            break;
        }
        case HoursType::Lunch:
            pay = rate(Per::LunchJobRate, Per::MultiplyLunch, Per::LunchRate);
            break;
        case HoursType::Break:
            pay = rate(Per::BreakJobRate, Per::MultiplyBreak, Per::BreakRate);
            break;
        // A pause looks up no rate, so all three fields get the default amount.
        case HoursType::Pause:
            break;
        case HoursType::Sick:
            pay = rate(Per::SickJobRate, Per::MultiplySick, Per::SickRate);
            break;
        case HoursType::Holiday:
            pay = rate(Per::HolJobRate, Per::MultiplyHol, Per::HolidayRate);
            break;
        case HoursType::Vacation:
            pay = rate(Per::VacJobRate, Per::MultiplyVac, Per::VacationRate);
            break;
        default:
            pay = rate(Per::RegJobRate, -1, Per::HourlyRate);
            break;
    }
    times.Set(Times::PayRate, Value(pay));
    times.Set(Times::OTRate, Value(ot));
    times.Set(Times::DTRate, Value(dt));
}

// Types without a flag of their own, regular hours among them, keep job and phase.
bool KeepsJob(const Record& employee, HoursType type) {
    switch (type) {
        case HoursType::Lunch:
            return employee.Bool(Per::LunchKeepJob);
        case HoursType::Break:
            return employee.Bool(Per::BreakKeepJob);
        case HoursType::Pause:
            return employee.Bool(Per::PauseKeepJob);
        default:
            break;
    }
    return true;
}

Record LunchPart(const Record& record, HoursType type, DateTime from, DateTime to, const Record& employee,
                 const RecordByLink& accounts) {
    Record part = record;
    part.Set(Times::TimeHT, static_cast<int>(type));
    if (!KeepsJob(employee, type)) {
        part.Set(Times::Job, QString());
        part.Set(Times::Phase, QString());
    }
    part.Set(Times::Production, 0.0);
    part.Set(Times::InDate, from);
    part.Set(Times::OutDate, to);
    // Comes last because the rates depend on the type and on the job and phase left above: a lunch
    // that drops its job cannot take that job's rate.
    SetPayRates(part, employee, accounts);
    return part;
}

QString InsertLunchRecord(PunchContext& context, Record& record, const QString& notes1, const QString& notes2,
                          HoursType type, bool insertFirst, DateTime start, double hours, const Record& employee,
                          bool log) {
    Tdb& times = context.Data().Times();
    const RecordByLink& accounts = context.Ports().account;
    const std::int64_t in = TotalMs(record.Date(Times::InDate));
    const std::int64_t out = TotalMs(record.Date(Times::OutDate));
    // Rounding may have left the record shorter than the lunch typed for it: the cut-out stays inside the
    // record, so that no part ends before it begins.
    const std::int64_t length =
        std::min<std::int64_t>(std::llround(hours * 3'600'000.0), std::max<std::int64_t>(out - in, 0));
    const std::int64_t s = start.IsZero() ? 0 : TotalMs(start);
    // A record from 08:00 to 17:00 with one hour and no start is cut at 08:00 + (9 - 1) / 2 hours,
    // so from 12:00 to 13:00. With a start of 16:30 the cut moves back to 16:00, so that the whole
    // hour fits before 17:00. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp requires, even for a record that ends before it begins.
    const std::int64_t cut =
        std::clamp((s != 0 && in < s && s < out) ? s : in + (out - in - length) / 2, in, std::max(in, out - length));
    // Taken before the image changes. The parts before and after the cut add up to the original
    // production, as the cut-out itself has none.
    const double half = record.Float(Times::Production) / 2.0;

    Record first = record;
    first.Set(Times::OutDate, FromTotalMs(cut));
    first.Set(Times::Production, half);
    // A new first part needs its own link, notes and rates. Otherwise the image keeps its link,
    // and the update shortens the stored record while its notes and rates stay as they were.
    if (insertFirst) {
        SetPayRates(first, employee, accounts);
        first.Set(Times::Notes, notes1);
        first.Set(Times::Link, QString());
        times.InsertImage(first, {}, log);
    } else {
        (void)times.UpdateImage(first, {}, log);
    }

    Record inserted = LunchPart(record, type, FromTotalMs(cut), FromTotalMs(cut + length), employee, accounts);
    inserted.Set(Times::Notes, notes2);
    inserted.Set(Times::Link, QString());
    times.InsertImage(inserted, {}, log);

    // Until the caller stores this image, the time after the cut is in no record. The image still
    // has the link it came with, so a caller that inserts it as a new record clears the link
    // first.
    record.Set(Times::InDate, FromTotalMs(cut + length));
    record.Set(Times::OutDate, FromTotalMs(out));
    record.Set(Times::Production, half);
    // With insertFirst the image was not stored before and has no rates yet; a record that was
    // already stored keeps the ones it has.
    if (insertFirst) SetPayRates(record, employee, accounts);
    return inserted.Text(Times::Link);
}

std::optional<Record> UnchangedRow(const PunchContext& context, const Record& row,
                                   const std::optional<Database::ChangeMark>& mark) {
    if (context.Data().Db().UnchangedSince(mark)) return row;
    Tdb& in = context.Data().In();
    std::optional<Record> stored = in.First(Query().Equals(In::Link, row.Text(In::Link)));
    if (!stored) return std::nullopt;
    // Finding the link is not enough: a switch, pause or resume at another workstation keeps the
    // row but starts it again with a new time or type.
    if (stored->Text(In::Emp).compare(row.Text(In::Emp), Qt::CaseInsensitive) != 0 ||
        stored->Date(In::InDate) != row.Date(In::InDate) || stored->Int(In::InHT) != row.Int(In::InHT)) {
        return std::nullopt;
    }
    // The stored row is returned instead of the loaded one, so a field that is not compared here,
    // such as the job, goes on with its current value.
    return stored;
}

namespace {

// A regular segment longer than the manager limit, or a lunch shorter than the employee's minimum, is
// refused before anything is written; the message says why.
bool RefusedByLimits(PunchContext& context, const Record& employee, HoursType rowType, DateTime in, DateTime t,
                     double h) {
    // The right lifts both limits, the one on long segments and the one on short lunches.
    if (context.HasRight(QStringLiteral("ManagerClockout"))) return false;
    const Record& loc = context.Location();
    if (rowType == HoursType::Regular) {
        // The flag and the limit come from the same place, either both from the employee or both
        // from the location. A segment of exactly the limit still passes.
        const bool own = employee.Bool(Per::ORMgrOut);
        const bool use = own ? employee.Bool(Per::UseMgrOut) : loc.Bool(Loc::UseMgrOut);
        const double limit = own ? employee.Float(Per::MgrOutHrs) : loc.Float(Loc::MgrOutHrs);
        if (use && h > limit) {
            context.Ui().ShowTimedMessage({employee.Text(Per::Name) + QStringLiteral(" has been clocked in for ") +
                                               Hours2(h) + QStringLiteral(" hours.") + QStringLiteral("\r") +
                                               QString::fromLatin1(kManagerRequired),
                                           MessageKind::Warning, kStatusSeconds, false});
            return true;
        }
    } else if (rowType == HoursType::Lunch) {
        const std::int64_t minLunch = employee.Int(Per::MinLunch);
        // minLunch is in minutes. With a minimum of 30 and a lunch begun at 12:00, a punch at
        // 12:20 gives 1,200,000 ms against 1,800,000 and is refused, and the message names 12:30.
        // The time compared is the rounded one.
        if (minLunch > 0 && TotalMs(t) - TotalMs(in) < minLunch * 60'000) {
            context.Ui().ShowError(QString::fromLatin1(kEarliestFromLunch) +
                                   context.Formats().LongTime(AddMinutes(in, static_cast<double>(minLunch))));
            return true;
        }
    }
    return false;
}

// The time record of the segment from its clock-in to t.
Record SegmentRecord(PunchContext& context, const SegmentClose& close, DateTime t, DateTime realOut) {
    const Record& row = close.row;
    const auto rowType = static_cast<HoursType>(row.Int(In::InHT));
    Record record = context.Data().Times().NewImage();
    record.Set(Times::Location, row.Get(In::Location));
    record.Set(Times::InWS, row.Text(In::AddWS));
    record.Set(Times::OutWS, context.Workstation());
    record.Set(Times::TimeHT, static_cast<int>(rowType));
    // When the employee does not keep the job, job and phase stay as the new image has them, which
    // also keeps the job's rate out of SetPayRates later.
    if (KeepsJob(close.employee, rowType)) {
        record.Set(Times::Job, row.Text(In::Job));
        record.Set(Times::Phase, row.Text(In::Phase));
    }
    record.Set(Times::Emp, row.Text(In::Emp));
    record.Set(Times::Dept, row.Text(In::Dept));
    record.Set(Times::InDate, row.Date(In::InDate));
    record.Set(Times::OutDate, t);
    // InDate and OutDate carry the times that are paid, RealIn and RealOut the times before
    // rounding. Notes, link and rates are still missing here; WriteClosing adds them.
    record.Set(Times::RealIn, row.Date(In::RealIn));
    record.Set(Times::RealOut, realOut);
    record.Set(Times::Production, close.dialog != nullptr ? close.dialog->Production() : 0.0);
    return record;
}

// The status text of the punch: who, when the segment began and ended, and for a clock-out its hours.
QString ClosingStatus(const PunchContext& context, const SegmentClose& close, DateTime in, DateTime t, double h,
                      double lunchHours) {
    const DisplayFormats& formats = context.Formats();
    QString status = context.InfoText(close.employee) + QStringLiteral("\r");
    switch (close.action) {
        case PunchAction::Pause:
            status += QStringLiteral("Clocked in : ") + formats.DateAndTime(in) + QStringLiteral("\rTIME PAUSED at: ") +
                      formats.DateAndTime(t);
            break;
        case PunchAction::Resume:
            status += QStringLiteral("Time paused at: ") + formats.DateAndTime(in) +
                      QStringLiteral("\rTIME RESUMED at: ") + formats.DateAndTime(t);
            break;
        default:
            status += QStringLiteral("Clocked in : ") + formats.DateAndTime(in) + QStringLiteral("\rCLOCKED OUT AT: ") +
                      formats.DateAndTime(t) + QStringLiteral("\r");
            // Nine hours with one hour of lunch read "9.00 hours - 1.00 lunch hours = 8.00 total
            // hours."; without lunch only the total is shown. A job switch takes this branch too.
            if (lunchHours > 0.0) {
                status +=
                    Hours2(h) + QStringLiteral(" hours - ") + Hours2(lunchHours) + QStringLiteral(" lunch hours = ");
            }
            status += Hours2(h - lunchHours) + QStringLiteral(" total hours.");
            break;
    }
    return status;
}

// What the closing transaction leaves for the steps after it.
struct ClosingWrite {
    bool gone = false;  // the row changed or went since it was loaded: nothing was written
    Record continued;   // the row as stored, started again for a switch, pause or resume
    // Lines about automatic deductions and the bonus for the status text; empty when there were
    // none.
    QString deductionNotes;
    // Stays 0 for a punch without a dialog, which offers no mail.
    int unread = 0;
};

// The records, the change of the row and the day's deductions, in one transaction.
ClosingWrite WriteClosing(PunchContext& context, const SegmentClose& close, Record& record, DateTime t,
                          DateTime realOut, const QString& oldNotes, const QString& newNotes, double lunchHours,
                          DateTime lunchStart) {
    const Record& employee = close.employee;
    const PunchAction action = close.action;
    const bool pausing = action == PunchAction::Pause || action == PunchAction::Resume;
    const auto rowType = static_cast<HoursType>(close.row.Int(In::InHT));
    ClosingWrite done;
    // A return before Commit leaves nothing behind, and this is how a row that has gone ends the
    // punch. The row is checked inside the transaction, so that the check and the writes see the
    // same state.
    Transaction tx(context.Data().Db());
    const std::optional<Record> stored = UnchangedRow(context, close.row, close.rowMark);
    if (!stored) {
        done.gone = true;
        return done;
    }
    // With a lunch, InsertLunchRecord stores the part before it and the lunch, and sets the rates;
    // record is then only the part after the lunch, stored below. The old notes go on both regular
    // parts.
    if (lunchHours > 0.0) {
        InsertLunchRecord(context, record, oldNotes, QString(), HoursType::Lunch, true, lunchStart, lunchHours,
                          employee);
    } else {
        SetPayRates(record, employee, context.Ports().account);
    }
    // Breaks and pauses may leave no time record, depending on the employee. The clocked-in row is
    // still continued or deleted as usual.
    const bool kept = rowType == HoursType::Break   ? employee.Bool(Per::RecordBreaks)
                      : rowType == HoursType::Pause ? employee.Bool(Per::RecordPauses)
                                                    : true;
    if (kept) {
        record.Set(Times::Notes, oldNotes);
        record.Set(Times::Link, QString());
        context.Data().Times().InsertImage(record, {}, false);
    }
    // Filled for a clock-out as well: the punch hook needs employee, job and phase after the row
    // itself is deleted.
    done.continued = *stored;
    if (action == PunchAction::Switch || pausing) {
        ContinueRow(context, close, done.continued, t, realOut, newNotes);
    } else {
        Tdb& inTable = context.Data().In();
        inTable.SetCurrent(*stored);
        inTable.DeleteLogged(nullptr, false);
    }
    // Must follow the insert above, because the deductions add up the day from the stored records
    // and this segment has to be among them. A pause or resume does not end the work, so it
    // triggers none.
    if (action == PunchAction::ClockOut || action == PunchAction::Switch) {
        done.deductionNotes = ApplyDailyDeductions(context, employee, record);
    }
    // Counted under the lock already held rather than by a read of its own after it.
    if (close.dialog != nullptr) done.unread = context.UnreadMail(close.row.Text(In::Emp));
    tx.Commit();
    return done;
}

}  // namespace

PunchOutcome CloseSegment(PunchContext& context, const SegmentClose& close) {
    const Record& employee = close.employee;
    const Record& loc = context.Location();
    const PunchDialogModel* dialog = close.dialog;
    const PunchAction action = close.action;
    PunchOutcome outcome;
    outcome.employee = close.row.Text(In::Emp);
    // Set at the start, so that the early returns for a limit or a lost row report a refusal; only
    // a committed punch changes it.
    outcome.result = PunchResult::Refused;

    const double typedLunchHours = dialog != nullptr ? dialog->LunchMinutes() / 60.0 : 0.0;
    const DateTime lunchStart = dialog != nullptr ? dialog->LunchStart() : DateTime();
    const QString oldNotes = dialog != nullptr ? dialog->OldNotes() : close.notes;
    const bool pausing = action == PunchAction::Pause || action == PunchAction::Resume;
    // A pause or resume goes on with the same notes, and so does a punch without a dialog; the new
    // notes belong to the segment that a switch starts.
    const QString newNotes = pausing || dialog == nullptr ? oldNotes : dialog->NewNotes();
    const DateTime realOut = dialog != nullptr ? dialog->StartTime() : close.punchTime;

    const Record& row = close.row;
    const DateTime in = row.Date(In::InDate);
    DateTime t = close.punchTime;
    // Changes t in place. The steps below, from the scheduled end to the limits and the record,
    // work with the rounded time, while realOut keeps the time before rounding.
    context.Rounding().RoundPunchTime(RoundingPunch(action), t, employee);
    // A segment that began inside the grid step of its end (a switch kept its seconds, the clock-out
    // drops them) would end before it began: it becomes a record of no length instead.
    if (t < in) t = in;
    const auto rowType = static_cast<HoursType>(row.Int(In::InHT));
    // Such a resume leaves here, before the limits and WriteClosing, and its handler gives the
    // outcome.
    if (action == PunchAction::Resume && TakesAutomaticBreak(context, row, t)) {
        return ResumeWithAutomaticBreak(context, close, t, realOut);
    }

    // A time of day of zero means that no scheduled end is set. With 17:00 scheduled, a punch at
    // 17:20 is stored as 17:00, but a segment begun at 17:05 keeps 17:20. The scheduled time is
    // taken on the day of the punch.
    if (action == PunchAction::ClockOut && rowType == HoursType::Regular && employee.Bool(Per::Force) &&
        MsOfDay(employee.Date(Per::ClockOutBy)) > 0) {
        const DateTime scheduled = FromTotalMs(TotalMs(t.DatePart()) + MsOfDay(employee.Date(Per::ClockOutBy)));
        // A segment that began after the scheduled end keeps its punch: it cannot end before it began.
        if (t > scheduled && scheduled >= in) t = scheduled;
    }
    // Measured after the scheduled end has been applied, so the limits and the status text count
    // the hours that will be stored.
    const double h = PunchHours(t, in);
    if (RefusedByLimits(context, employee, rowType, in, t, h)) return outcome;
    // Checked against the punch as typed; the rounded segment may be shorter, and no total goes below 0.
    const double lunchHours = std::min(typedLunchHours, h);

    Record record = SegmentRecord(context, close, t, realOut);
    QString status = ClosingStatus(context, close, in, t, h, lunchHours);
    const ClosingWrite written =
        WriteClosing(context, close, record, t, realOut, oldNotes, newNotes, lunchHours, lunchStart);
    if (written.gone) {
        // Shown after the rollback: a message may stay open long after another workstation needs the lock.
        context.Ui().ShowError(QString::fromLatin1(kNoClockInRecord));
        return outcome;
    }
    // The deductions are known only after the transaction, so their lines are added to a status
    // text that is already built.
    if (!written.deductionNotes.isEmpty()) status += QStringLiteral("\r\r") + written.deductionNotes;
    outcome.result = PunchResult::Stored;
    outcome.statusText = status;

    if (loc.Bool(Loc::DoClockoutAlert)) context.PlaySound(loc.Text(Loc::ClockOutAlert));
    // A dialog punch has someone at the screen, so waiting mail may be offered with the status.
    // Other punches show the status only where the location asks for it.
    if (dialog != nullptr) {
        outcome.statusShown = context.OfferMailOrStatus(outcome.employee, status, written.unread);
    } else if (loc.Bool(Loc::ShowTimeDlg)) {
        context.ShowStatus(status);
        outcome.statusShown = true;
    }
    if (action == PunchAction::ClockOut && close.drugTest && loc.Bool(Loc::TestOut)) {
        DrugTestDraw(context, employee, LogCode::DrugTestClockOut);
    }
    // After a switch this is the job just started; after a clock-out it is the job that was
    // closed.
    const Record& continued = written.continued;
    context.RunPunchHook(action, continued.Text(In::Emp), continued.Text(In::Job), continued.Text(In::Phase));
    return outcome;
}

}  // namespace horvik
