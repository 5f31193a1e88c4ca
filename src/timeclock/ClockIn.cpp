/*
 * Decides who may punch and carries a clock-in from choosing the employee to the stored row.
 * RefusalOf judges an employee for a purpose, and MakePunchFilter hands that judgement to the
 * identification. ClockIn settles on an employee, fills a row from his defaults or from the
 * dialog, and passes it either to the divert port or to StoreClockIn. StoreClockIn adjusts and
 * tests the time first, writes under one transaction, and shows its messages outside it, so that
 * no write lock waits for a user.
 */
#include "timeclock/ClockIn.h"

#include "core/Interaction.h"
#include "core/Link.h"
#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/DrugTest.h"
#include "timeclock/PunchDialog.h"

namespace horvik {

// The tests narrow one after the other, and the first that fails hides the employee. A port that
// is not set counts as an empty answer.
bool IsVisibleEmployee(const PunchContext& context, const Record& employee) {
    const PunchPorts& ports = context.Ports();
    // This right restricts rather than extends: its holder sees just the record whose link equals
    // the current user, ignoring case. With no current user nobody is visible. Per::Active is
    // tested only for users without the right.
    if (context.HasRight(QStringLiteral("ShowOwnTimes"))) {
        const QString user = ports.currentUser ? ports.currentUser() : QString();
        if (user.isEmpty() || employee.Text(Per::Link).compare(user, Qt::CaseInsensitive) != 0) return false;
    } else if (!employee.Bool(Per::Active)) {
        return false;
    }
    const QString dept = employee.Text(Per::Dept);
    // An employee without a department passes here whatever the user's departments are.
    if (!context.HasRight(QStringLiteral("DepartmentIgnoreDepartments")) && !Link::IsEmpty(dept)) {
        const QStringList visible = ports.visibleDepartments ? ports.visibleDepartments() : QStringList();
        // An empty list means no restriction, not that nothing is visible.
        if (!visible.isEmpty() && !visible.contains(dept, Qt::CaseInsensitive)) return false;
    }
    if (context.Location().Bool(Loc::HomeLocOnly) &&
        employee.Int(Per::HomeLocation) != static_cast<std::int64_t>(context.LocationNumber())) {
        return false;
    }
    return true;
}

// The order matters: Log In is answered from Per::Active alone, before visibility or the
// clocked-in list is consulted. For the other purposes an invisible employee is NotListed whatever
// his state, so the more specific reasons are given only for employees the user may see.
PunchRefusal RefusalOf(const PunchContext& context, IdentifyPurpose purpose, const Record& employee) {
    if (purpose == IdentifyPurpose::LogIn)
        return employee.Bool(Per::Active) ? PunchRefusal::None : PunchRefusal::NotListed;
    if (!IsVisibleEmployee(context, employee)) return PunchRefusal::NotListed;
    const std::optional<Record> row = context.ListedRow(employee.Text(Per::Link));
    if (purpose == IdentifyPurpose::ClockIn) return row ? PunchRefusal::AlreadyClockedIn : PunchRefusal::None;
    if (!row) return PunchRefusal::NotClockedIn;
    // From here on the employee has a row, so the answer depends on its hours type alone.
    const auto state = static_cast<HoursType>(row->Int(In::InHT));
    const bool working = state == HoursType::Regular;
    const bool away = state == HoursType::Lunch || state == HoursType::Break || state == HoursType::Pause;
    switch (purpose) {
        case IdentifyPurpose::ClockOut:
        case IdentifyPurpose::PauseTime:
            // Any state but Regular refuses with Paused, so an employee at lunch has to resume
            // before he can clock out.
            return working ? PunchRefusal::None : PunchRefusal::Paused;
        case IdentifyPurpose::SwitchJobs:
            return working || away ? PunchRefusal::None : PunchRefusal::NotListed;
        case IdentifyPurpose::ResumeTime:
            // Tests for not working rather than for away, so a row of any other hours type can be
            // resumed as well.
            return working ? PunchRefusal::NotPaused : PunchRefusal::None;
        default:
            break;
    }
    return PunchRefusal::NotListed;
}

bool OffersEmployee(const PunchContext& context, IdentifyPurpose purpose, const Record& employee) {
    return RefusalOf(context, purpose, employee) == PunchRefusal::None;
}

// The filter holds the context by reference, so the context must outlive it. The state is looked
// up at each call, not when the filter is made.
PunchFilter MakePunchFilter(const PunchContext& context) {
    return PunchFilter(
        [&context](IdentifyPurpose purpose, const Record& employee) { return RefusalOf(context, purpose, employee); });
}

// Both the switch and the two times come from the same record. An employee who overrides the
// location but has UseAutoOut off therefore has no closing window, even where the location has
// one.
bool InClosingWindow(const Record& location, const Record& employee, DateTime t) {
    const bool own = employee.Bool(Per::ORAutoOut);
    const Record& from = own ? employee : location;
    if (!from.Bool(own ? static_cast<int>(Per::UseAutoOut) : static_cast<int>(Loc::UseAutoOut))) return false;
    const std::int64_t start =
        MsOfDay(from.Date(own ? static_cast<int>(Per::AutoOut) : static_cast<int>(Loc::AutoOut)));
    const std::int64_t end =
        MsOfDay(from.Date(own ? static_cast<int>(Per::AutoOut2) : static_cast<int>(Loc::AutoOut2)));
    const std::int64_t time = MsOfDay(t);
    // Both ends belong to the window: with 12:00 to 13:00, a punch at exactly 13:00 is inside.
    if (start <= end) return start <= time && time <= end;
    // The window runs over midnight. With 22:00 to 05:00, 23:00 passes the first test and 04:00
    // the second, while 12:00 fails both.
    return time >= start || time <= end;
}

bool ClockInAsks(const Record& location) {
    return location.Bool(Loc::BoClkInJob) || location.Bool(Loc::BoClkInPhase) || location.Bool(Loc::BoClkInNotes) ||
           location.Bool(Loc::BoClkInDept) || location.Bool(Loc::TeleEnabled);
}

PunchOutcome ClockIn(PunchContext& context, const QString& employee) {
    PunchOutcome outcome;
    QString link = employee;
    // The always-in employee is taken only while he has no row; once he is in, the call goes on to
    // identification. Diverted punches look at the listed rows, the others at the stored ones.
    if (link.isEmpty() && !context.alwaysIn.isEmpty() &&
        !(context.IsDiverted() ? context.ListedRow(context.alwaysIn) : context.StoredRow(context.alwaysIn))) {
        link = context.alwaysIn;
    }
    if (link.isEmpty()) {
        if (!context.Ports().identify) return outcome;
        const IdentifyResult chosen = context.Ports().identify(IdentifyPurpose::ClockIn, QString());
        if (!chosen.ok) return outcome;
        link = chosen.link;
    }
    outcome.employee = link;
    const std::optional<Record> person = context.Employee(link);
    if (!person) return outcome;

    const Record& loc = context.Location();
    Record row = context.Data().In().NewImage();
    // These three values are the same with and without a dialog; the branches below add the times
    // and the job data.
    row.Set(In::InHT, static_cast<int>(HoursType::Regular));
    row.Set(In::Emp, link);
    row.Set(In::Location, static_cast<int>(context.LocationNumber()));
    if (!ClockInAsks(loc)) {
        // One reading of the clock serves both fields. StoreClockIn later changes InDate only, so
        // RealIn keeps the time before rounding and schedule.
        const DateTime now = context.Now();
        row.Set(In::InDate, now);
        row.Set(In::RealIn, now);
        row.Set(In::Job, person->Text(Per::DefaultJob));
        row.Set(In::Phase, person->Text(Per::DefaultPhase));
        row.Set(In::Dept, person->Text(Per::Dept));
        // A diverted punch leaves here with the row as filled so far; the rounding, closing window
        // and insert of StoreClockIn have not been applied to it. The null pointer says that no
        // dialog was involved.
        if (context.IsDiverted()) return context.Ports().divert({PunchAction::ClockIn, *person, nullptr, row, now, now});
        return StoreClockIn(context, *person, std::move(row), QString());
    }

    PunchDialogModel dialog(context, PunchAction::ClockIn, *person, std::nullopt, context.Now());
    if (context.Ports().dialogPrepared) context.Ports().dialogPrepared(dialog);
    if (!context.ShowDialog(dialog) || dialog.IsCancelled()) return outcome;
    // The dialog may come back neither cancelled nor accepted; its acceptance is then tried here,
    // and a failure is reported as Refused, unlike a cancel.
    if (!dialog.IsAccepted() && !dialog.TryAccept()) {
        outcome.result = PunchResult::Refused;
        return outcome;
    }
    // The time is the dialog's, not the moment it closes, and again goes into both fields.
    row.Set(In::InDate, dialog.PunchTime());
    row.Set(In::RealIn, dialog.PunchTime());
    row.Set(In::Job, dialog.Job());
    row.Set(In::Phase, dialog.Phase());
    row.Set(In::Dept, dialog.Department());
    row.Set(In::AddWS, dialog.Item());
    if (context.IsDiverted()) {
        return context.Ports().divert(
            {PunchAction::ClockIn, *person, &dialog, row, dialog.PunchTime(), dialog.StartTime()});
    }
    return StoreClockIn(context, *person, std::move(row), dialog.NewNotes());
}

// Loads the employee named by the row's Emp, for callers that hold only the row.
PunchOutcome StoreClockIn(PunchContext& context, Record row, const QString& notes) {
    const std::optional<Record> employee = context.Employee(row.Text(In::Emp));
    if (!employee) {
        PunchOutcome outcome;
        outcome.employee = row.Text(In::Emp);
        return outcome;
    }
    return StoreClockIn(context, *employee, std::move(row), notes);
}

PunchOutcome StoreClockIn(PunchContext& context, const Record& employee, Record row, const QString& notes) {
    PunchOutcome outcome;
    const QString link = row.Text(In::Emp);
    outcome.employee = link;
    // Refused holds for every early return below; only a committed insert changes it.
    outcome.result = PunchResult::Refused;
    const Record& loc = context.Location();
    const DisplayFormats& formats = context.Formats();

    DateTime in = row.Date(In::InDate);
    // Rounding comes before the closing window, so the window judges the time that would be
    // stored. A punch at 21:58 that is rounded to 22:00 falls into a window starting at 22:00.
    context.Rounding().RoundInTime(in, employee);
    if (InClosingWindow(loc, employee, in)) {
        const bool own = employee.Bool(Per::ORAutoOut);
        const Record& from = own ? employee : loc;
        const DateTime start = from.Date(own ? static_cast<int>(Per::AutoOut) : static_cast<int>(Loc::AutoOut));
        const DateTime end = from.Date(own ? static_cast<int>(Per::AutoOut2) : static_cast<int>(Loc::AutoOut2));
        context.Ui().ShowError(QString::fromLatin1(kNotAllowedBetween) + formats.LongTime(start) +
                               QStringLiteral(" and ") + formats.LongTime(end));
        return outcome;
    }
    // Zero, which is also midnight, counts as having no schedule.
    const std::int64_t scheduled = MsOfDay(employee.Date(Per::ClockInBy));
    if (employee.Bool(Per::Force) && scheduled > 0) {
        // The schedule is set on the punch's own date and moves the time forward only. With 07:00
        // scheduled, 06:45 becomes 07:00 and 07:10 stays.
        const DateTime start = FromTotalMs(TotalMs(in.DatePart()) + scheduled);
        if (in < start) in = start;
    }
    row.Set(In::InDate, in);
    row.Set(In::Notes, notes);
    bool doubled = false;
    int unread = 0;
    {
        // The totals are read under the write lock, so they hold what the insert lands on; the mail is
        // counted there too, sparing a read of its own once the lock is given back.
        Transaction tx(context.Data().Db());
        // Looks in the stored rows, not in this workstation's list, and inside the transaction, so
        // no other clock-in can slip between the test and the insert.
        doubled = context.StoredRow(link).has_value();
        if (!doubled) {
            context.Totals().RefreshInTotals(link, row);
            context.Data().In().InsertImage(row, {}, false);
            unread = context.UnreadMail(link);
            // Reached only after the insert; for an employee already in, the transaction ends
            // without a commit.
            tx.Commit();
        }
    }
    if (doubled) {
        // Shown once the lock is given back: a message may stay open for minutes.
        // Two workstations may offer the same employee at once; the second clock-in finds the first one's row.
        context.Ui().ShowError(QString::fromLatin1(kAlreadyClockedIn).arg(context.InfoText(employee)));
        return outcome;
    }
    // The row is committed, so nothing that follows can turn the punch into a refusal.
    outcome.result = PunchResult::Stored;

    if (loc.Bool(Loc::DoClockinAlert)) context.PlaySound(loc.Text(Loc::ClockinAlert));
    const QString status = context.InfoText(employee) + QString::fromLatin1(kClockedInAt) + formats.LongTime(in);
    outcome.statusText = status;
    // With unread mail the status is not shown here, because the mail question below begins with
    // the same text. The flag tells the caller that the user has already seen it.
    if (unread == 0 && loc.Bool(Loc::ShowTimeDlg)) {
        context.ShowStatus(status);
        outcome.statusShown = true;
    }
    if (loc.Bool(Loc::TestIn)) DrugTestDraw(context, employee, LogCode::DrugTestClockIn);
    if (unread > 0) {
        const QString question =
            status + QStringLiteral("\r\r") +
            QString::fromLatin1(kNewMailQuestion).replace(QStringLiteral("%d"), QString::number(unread));
        if (context.Ui().Question(question, true)) context.OpenMail(link);
        outcome.statusShown = true;
    }
    // Runs last, after the mail question has been answered, and gets the job and phase of the
    // stored row.
    context.RunPunchHook(PunchAction::ClockIn, link, row.Text(In::Job), row.Text(In::Phase));
    return outcome;
}

}  // namespace horvik
