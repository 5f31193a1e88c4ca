/*
 * Turns a scanned employee into a punch, a mail or a login. ActiveWithScanId finds the employee
 * behind a code, and RunScanAction then reads the open punch row to learn whether that person is
 * clocked in. With the window, a ScanActionModel built from that state decides which buttons can
 * be pressed, and the pressed one selects the action. Without it, the row alone decides: no row
 * clocks in, any row clocks out.
 */
#include "access/devices/ScanAction.h"

#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/PunchDialog.h"

namespace horvik {

namespace {

std::size_t IndexOf(ScanButton button) { return static_cast<std::size_t>(button); }

// The command whose right governs a punch button.
const char* RightOf(ScanButton button) {
    switch (button) {
        case ScanButton::ClockIn: return "cmClockIn";
        case ScanButton::ClockOut: return "cmClockOut";
        case ScanButton::Pause: return "cmPause";
        case ScanButton::Resume: return "cmResume";
        case ScanButton::Switch: return "cmChangeJobs";
        // Mail, login and Cancel have no governing right; the model enables them without asking
        // for one.
        default: return nullptr;
    }
}

bool AsksAtClockIn(const Record& location) {
    // Item codes alone bring no dialog here: a badge carries no item.
    return location.Bool(Loc::BoClkInDept) || location.Bool(Loc::BoClkInJob) || location.Bool(Loc::BoClkInPhase) ||
           location.Bool(Loc::BoClkInNotes);
}

}  // namespace

ScanActionModel::ScanActionModel(QString infoText, ScanState state,
                                 const std::function<bool(const QString&)>& hasRight)
    : m_info(std::move(infoText)), m_state(state) {
    // An empty hasRight denies every punch button. The right is asked for only where the state
    // already allows the button.
    const auto right = [&hasRight](ScanButton b) { return hasRight && hasRight(QString::fromLatin1(RightOf(b))); };
    const bool in = state.clockedIn;
    m_enabled[IndexOf(ScanButton::ClockIn)] = !in && right(ScanButton::ClockIn);
    m_enabled[IndexOf(ScanButton::ClockOut)] = in && right(ScanButton::ClockOut);
    // Pause and Resume exclude each other: someone clocked in on a regular row can pause, and on
    // any other row can resume.
    m_enabled[IndexOf(ScanButton::Pause)] = in && state.rowRegular && right(ScanButton::Pause);
    m_enabled[IndexOf(ScanButton::Resume)] = in && !state.rowRegular && right(ScanButton::Resume);
    m_enabled[IndexOf(ScanButton::Switch)] = in && right(ScanButton::Switch);
    m_enabled[IndexOf(ScanButton::Email)] = true;
    m_enabled[IndexOf(ScanButton::LogIn)] = !state.isCurrentUser;
    m_enabled[IndexOf(ScanButton::LogOut)] = state.isCurrentUser;
    m_enabled[IndexOf(ScanButton::Cancel)] = true;
}

// The ampersand marks the shortcut letter. The letters must stay distinct, which is why Log Out
// uses its t and Cancel its a.
QString ScanActionModel::Caption(ScanButton button) {
    switch (button) {
        case ScanButton::ClockIn: return QStringLiteral("&Clock In");
        case ScanButton::ClockOut: return QStringLiteral("Clock &Out");
        case ScanButton::Pause: return QStringLiteral("&Pause");
        case ScanButton::Resume: return QStringLiteral("&Resume");
        case ScanButton::Switch: return QStringLiteral("&Switch Jobs");
        case ScanButton::Email: return QStringLiteral("&Email");
        case ScanButton::LogIn: return QStringLiteral("&Log In");
        case ScanButton::LogOut: return QStringLiteral("Log Ou&t");
        case ScanButton::Cancel: return QStringLiteral("C&ancel");
    }
    return QString();
}

QString ScanActionModel::PlainCaption(ScanButton button) { return Caption(button).remove(QLatin1Char('&')); }

bool ScanActionModel::IsEnabled(ScanButton button) const { return m_enabled[IndexOf(button)]; }

// Follows the punch state alone; rights play no part in the choice.
ScanButton ScanActionModel::FirstFocus() const {
    if (!m_state.clockedIn) return ScanButton::ClockIn;
    return m_state.rowRegular ? ScanButton::ClockOut : ScanButton::Resume;
}

bool ScanActionModel::Press(ScanButton button) {
    // A disabled button is refused and leaves an earlier press as it was.
    if (!IsEnabled(button)) return false;
    m_pressed = button;
    return true;
}

const Record* ActiveWithScanId(const MemTable& employees, const QString& code) {
    const Record* found = nullptr;
    // The same value as lower and upper bound selects exactly this code. Several employees may
    // carry it: inactive ones are skipped and the smallest Link wins, whatever order the range
    // has. The comparison is of text, so "10" comes before "9".
    for (const Record* e : employees.Range(QStringLiteral("ScanID"), {Value(code)}, {Value(code)})) {
        if (e->Bool(Per::Active) && (found == nullptr || e->Text(Per::Link) < found->Text(Per::Link))) found = e;
    }
    return found;
}

ScanOutcome RunScanAction(const ScanActionPorts& ports, const QString& employee, bool showWindow) {
    PunchContext& context = ports.punches;
    ScanOutcome outcome;
    const std::optional<Record> person = context.Employee(employee);
    // An unknown employee gives the untouched outcome, with no button set.
    if (!person) return outcome;
    // Read once, so that every time written for a punch without the window is the same moment.
    const DateTime t = ports.now ? ports.now() : context.Now();
    std::optional<Database::ChangeMark> mark;
    const std::optional<Record> row = context.PunchRow(employee, mark);

    if (showWindow) {
        ScanState state;
        state.clockedIn = row.has_value();
        // Without a row this is false, which does no harm because the model looks at it only when
        // clockedIn is true.
        state.rowRegular = row && row->Int(In::InHT) == static_cast<int>(HoursType::Regular);
        state.isCurrentUser = context.Ports().currentUser && context.Ports().currentUser() == employee;
        ScanActionModel window(context.InfoText(*person), state,
                               [&context](const QString& right) { return context.HasRight(right); });
        // A window that was closed, left without a press or cancelled also returns the untouched
        // outcome, so callers see no button rather than Cancel.
        if (!context.Ui().RunDialog(window) || !window.Pressed() || *window.Pressed() == ScanButton::Cancel) {
            return outcome;
        }
        outcome.button = window.Pressed();
        PunchOutcome punched;
        // Mail, login and logout store no punch and leave this value as it is, so they report
        // Stored. The punch buttons overwrite it.
        punched.result = PunchResult::Stored;
        switch (*outcome.button) {
            case ScanButton::ClockIn: punched = ClockIn(context, employee); break;
            case ScanButton::ClockOut: punched = RunPunchDialog(context, employee, PunchAction::ClockOut); break;
            case ScanButton::Pause: punched = RunPunchDialog(context, employee, PunchAction::Pause); break;
            case ScanButton::Resume: punched = RunPunchDialog(context, employee, PunchAction::Resume); break;
            case ScanButton::Switch: punched = RunPunchDialog(context, employee, PunchAction::Switch); break;
            case ScanButton::Email: context.OpenMail(employee); break;
            case ScanButton::LogIn:
                if (ports.logIn) ports.logIn(employee);
                break;
            case ScanButton::LogOut:
                if (ports.logOut) ports.logOut();
                break;
            case ScanButton::Cancel: break;
        }
        outcome.result = punched.result;
        return outcome;
    }

    if (!row) {
        outcome.button = ScanButton::ClockIn;
        // A location that wants details at clock in still gets its dialog, even though the scan
        // window is switched off.
        if (AsksAtClockIn(context.Location())) {
            outcome.result = ClockIn(context, employee).result;
            return outcome;
        }
        // Nothing is asked, so job, phase and department come from the employee's own defaults,
        // and the shown and the real time are both the scan time.
        Record in = context.Data().In().NewImage();
        in.Set(In::InDate, t);
        in.Set(In::RealIn, t);
        in.Set(In::InHT, static_cast<int>(HoursType::Regular));
        in.Set(In::Job, person->Text(Per::DefaultJob));
        in.Set(In::Phase, person->Text(Per::DefaultPhase));
        in.Set(In::Dept, person->Text(Per::Dept));
        in.Set(In::Location, static_cast<int>(context.LocationNumber()));
        in.Set(In::Emp, employee);
        // A diverted punch goes to the port with the finished row, and its result is returned in
        // place of storing anything here.
        if (context.IsDiverted()) {
            outcome.result = context.Ports().divert({PunchAction::ClockIn, *person, nullptr, in, t, t}).result;
            return outcome;
        }
        outcome.result = StoreClockIn(context, *person, std::move(in), QString()).result;
        return outcome;
    }
    // Any open row ends here, whether its hours are regular or not: without the window, a scan
    // during a pause clocks out instead of resuming.
    outcome.button = ScanButton::ClockOut;
    if (context.IsDiverted()) {
        outcome.result = context.Ports().divert({PunchAction::ClockOut, *person, nullptr, *row, t, t}).result;
        return outcome;
    }
    // The row's existing notes are carried over, and the mark obtained when the row was read goes
    // along with it to CloseSegment.
    SegmentClose close{PunchAction::ClockOut, PauseType::Lunch, nullptr, *row, *person, t, row->Text(In::Notes), true,
                       mark};
    outcome.result = CloseSegment(context, close).result;
    return outcome;
}

}  // namespace horvik
