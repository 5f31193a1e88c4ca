/*
 * Takes a time punch from finding the employee to handing over the segment to close, with a dialog
 * model that decides what to ask and checks the answers. RunPunchDialog finds the employee and his
 * clocked-in row, builds a PunchDialogModel and, once it accepts, passes row and punch time to
 * CloseSegment or to the divert port. The model's constructor picks panels and start values from
 * location settings, employee overrides and the row; the setters store input, and TryAccept checks
 * it. Records, clock and messages come through PunchContext, whose optional ports are tested
 * before use. Row and punch time are settled for closing only when TryAccept has returned true.
 */
#include "timeclock/PunchDialog.h"

#include "core/TextFormats.h"
#include "store/DataModule.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/TimeArithmetic.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace horvik {

namespace {

// The constructor copies panels into m_panels only by walking this list, so a panel missing here
// never shows, whatever the settings say.
constexpr std::array<PunchPanel, 9> kPanelOrder = {PunchPanel::OutTime,   PunchPanel::Production, PunchPanel::Lunch,
                                                   PunchPanel::PauseType, PunchPanel::Job,        PunchPanel::Phase,
                                                   PunchPanel::Item,      PunchPanel::Department, PunchPanel::Notes};

// Two empty links count as the same, so callers that must not match on an empty link test for that
// themselves.
bool SameLink(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// An empty link is never contained, even when a record's own link field is empty. CheckPhase
// relies on this to refuse a phase that was not chosen.
bool Contains(const std::vector<Record>& records, int linkField, const QString& link) {
    return !link.isEmpty() && std::any_of(records.begin(), records.end(),
                                          [&](const Record& r) { return SameLink(r.Text(linkField), link); });
}

}  // namespace

// Context and employee are kept as references, the row is moved in. The punch time starts as
// startTime and is replaced when OK is checked.
PunchDialogModel::PunchDialogModel(const PunchContext& context, PunchAction action, const Record& employee,
                                   std::optional<Record> row, DateTime startTime)
    : m_context(context),
      m_action(action),
      m_employee(employee),
      m_row(std::move(row)),
      m_startTime(startTime),
      m_punchTime(startTime) {
    const Record& loc = context.Location();
    m_outDate = startTime.Date();
    m_outTime = startTime.Time();
    // RunPunchDialog writes the chosen type back to the context after an accepted pause, so the
    // next dialog starts with it.
    m_pauseType = context.lastPauseType;
    std::vector<PunchPanel> shown;
    if (action == PunchAction::ClockIn) {
        m_job = employee.Text(Per::DefaultJob);
        m_phase = employee.Text(Per::DefaultPhase);
        // With BlankDept the employee's usual department is not offered, and he must choose one if
        // the department panel shows.
        m_department = loc.Bool(Loc::BlankDept) ? QString() : employee.Text(Per::Dept);
        if (loc.Bool(Loc::BoClkInJob)) shown.push_back(PunchPanel::Job);
        if (loc.Bool(Loc::BoClkInPhase)) shown.push_back(PunchPanel::Phase);
        if (loc.Bool(Loc::TeleEnabled)) shown.push_back(PunchPanel::Item);
        if (loc.Bool(Loc::BoClkInDept)) shown.push_back(PunchPanel::Department);
        if (loc.Bool(Loc::BoClkInNotes)) {
            shown.push_back(PunchPanel::Notes);
            m_newNotesBox = true;
        }
    } else {
        // Job and phase are not taken over from the row, so a job switch starts with both boxes
        // empty.
        if (m_row) {
            m_oldNotes = m_row->Text(In::Notes);
            m_item = m_row->Text(In::AddWS);
            m_department = m_row->Text(In::Dept);
        }
        // Must run before ChooseLunchPanel: preselecting a lunch entry may place the lunch, and
        // PlaceLunch reads m_outTimePanel to know where the segment ends.
        ChooseOutTimePanel();
        if (m_outTimePanel) shown.push_back(PunchPanel::OutTime);
        if (action == PunchAction::ClockOut || action == PunchAction::Switch) {
            if (loc.Bool(Loc::BoClkOutProd)) shown.push_back(PunchPanel::Production);
            ChooseLunchPanel();
            if (m_lunchKind != LunchEntry::None) shown.push_back(PunchPanel::Lunch);
        }
        if (action == PunchAction::ClockOut && loc.Bool(Loc::BoClkoutNotes)) {
            shown.push_back(PunchPanel::Notes);
            m_oldNotesBox = true;
        }
        if (action == PunchAction::Pause) shown.push_back(PunchPanel::PauseType);
        if (action == PunchAction::Switch) {
            shown.push_back(PunchPanel::Job);
            if (loc.Bool(Loc::BoClkInPhase)) shown.push_back(PunchPanel::Phase);
            if (loc.Bool(Loc::TeleEnabled)) shown.push_back(PunchPanel::Item);
            if (loc.Bool(Loc::BoClkInDept)) shown.push_back(PunchPanel::Department);
            // A switch closes one segment and opens another, so it can ask for notes on both. The
            // two boxes share the one Notes panel, which shows if either is wanted.
            m_newNotesBox = loc.Bool(Loc::BoClkInNotes);
            m_oldNotesBox = loc.Bool(Loc::BoClkoutNotes);
            if (m_newNotesBox || m_oldNotesBox) shown.push_back(PunchPanel::Notes);
        }
    }
    // The result follows kPanelOrder whatever the order of the pushes above. The first entry also
    // decides the starting focus.
    for (PunchPanel p : kPanelOrder) {
        if (std::find(shown.begin(), shown.end(), p) != shown.end()) m_panels.push_back(p);
    }
    // Without panels the focus stays None, and RunPunchDialog runs the checks without showing a
    // window.
    if (!m_panels.empty()) {
        switch (m_panels.front()) {
            case PunchPanel::OutTime:
                m_focus = PunchField::OutDate;
                break;
            case PunchPanel::Production:
                m_focus = PunchField::Production;
                break;
            case PunchPanel::Lunch:
                m_focus = m_lunchKind == LunchEntry::List ? PunchField::LunchList : PunchField::LunchMinutes;
                break;
            case PunchPanel::PauseType:
                m_focus = PunchField::PauseType;
                break;
            case PunchPanel::Job:
                m_focus = PunchField::Job;
                break;
            case PunchPanel::Phase:
                m_focus = PunchField::Phase;
                break;
            case PunchPanel::Item:
                m_focus = PunchField::Item;
                break;
            case PunchPanel::Department:
                m_focus = PunchField::Department;
                break;
            case PunchPanel::Notes:
                m_focus = m_newNotesBox ? PunchField::NewNotes : PunchField::OldNotes;
                break;
        }
    }
}

// The manager right shows the panel whatever the row or the hours, and leaves
// m_employeeTypesOutTime false. Otherwise the panel needs a row whose hours up to the start of the
// punch exceed a limit: with a limit of 10, exactly 10 hours do not show it, 10.5 do.
void PunchDialogModel::ChooseOutTimePanel() {
    if (m_context.HasRight(QStringLiteral("ManagerClockout"))) {
        m_outTimePanel = true;
        return;
    }
    if (!m_row) return;
    const double h = PunchHours(m_startTime, m_row->Date(In::InDate));
    const Record& loc = m_context.Location();
    // The override replaces the location's rule completely: an employee with ORAskOutTime set and
    // AskOutTime off is not asked, even where the location asks.
    if (m_employee.Bool(Per::ORAskOutTime)) {
        m_outTimePanel = m_employee.Bool(Per::AskOutTime) && h > m_employee.Float(Per::AskOutHrs);
    } else {
        m_outTimePanel = loc.Bool(Loc::AskOutTime) && h > loc.Float(Loc::AskOutTimeHrs);
    }
    m_employeeTypesOutTime = m_outTimePanel;
}

// The employee's override decides only the kind of entry. The minutes offered in a list come from
// the location in either case.
void PunchDialogModel::ChooseLunchPanel() {
    const Record& loc = m_context.Location();
    if (m_employee.Bool(Per::ORAskLunch)) {
        const std::int64_t method = m_employee.Int(Per::LunchMethod);
        m_lunchKind = method == 1 ? LunchEntry::Minutes : method == 2 ? LunchEntry::List : LunchEntry::None;
    } else if (loc.Bool(Loc::BoAskLunch)) {
        m_lunchKind = loc.Bool(Loc::BoAskLunchSel) ? LunchEntry::List : LunchEntry::Minutes;
    }
    if (m_lunchKind != LunchEntry::List) return;
    std::vector<std::int64_t> values;
    // Values keep the order of the fields and repeats are dropped. With ExcludeZero off, the
    // fields 30, 45, 30, 0, 0, 60 give the entries 0, 30, 45 and 60 minutes.
    if (!loc.Bool(Loc::ExcludeZero)) values.push_back(0);
    for (int field :
         {Loc::FeAskLunch1, Loc::FeAskLunch2, Loc::FeAskLunch3, Loc::FeAskLunch4, Loc::FeAskLunch5, Loc::FeAskLunch6}) {
        const std::int64_t v = loc.Int(field);
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    }
    for (std::int64_t v : values) m_lunchChoices << QString::number(v) + QStringLiteral(" Minutes");
    // Preselecting goes through SetLunchMinutes, so a first entry other than 0 also sets the lunch
    // date and time.
    if (!m_lunchChoices.isEmpty()) ChooseLunchEntry(0);
}

QString PunchDialogModel::Caption() const {
    switch (m_action) {
        case PunchAction::ClockIn:
            return QStringLiteral("Clock In");
        case PunchAction::ClockOut:
            return QStringLiteral("Clock Out");
        case PunchAction::Switch:
            return QStringLiteral("Switch Jobs");
        case PunchAction::Pause:
            return QStringLiteral("Pause Time");
        default:
            break;
    }
    return QStringLiteral("Resume Time");
}

QString PunchDialogModel::Heading() const {
    QString word;
    switch (m_action) {
        case PunchAction::ClockIn:
            word = QStringLiteral("clocking in");
            break;
        case PunchAction::ClockOut:
            word = QStringLiteral("clocking out");
            break;
        case PunchAction::Switch:
            word = QStringLiteral("switching jobs");
            break;
        case PunchAction::Pause:
            word = QStringLiteral("pausing time");
            break;
        default:
            word = QStringLiteral("resuming time");
            break;
    }
    return m_context.InfoText(m_employee) + QLatin1Char(' ') + word;
}

bool PunchDialogModel::IsVisible(PunchPanel panel) const {
    return std::find(m_panels.begin(), m_panels.end(), panel) != m_panels.end();
}

std::vector<PunchPanel> PunchDialogModel::VisiblePanels() const { return m_panels; }

QString PunchDialogModel::JobLabel() const {
    return m_action == PunchAction::Switch ? QStringLiteral("New &Job ID") : QStringLiteral("&Job ID");
}

// The shortcut letter is H because P is taken by the default production label, and a switch can
// show both panels.
QString PunchDialogModel::PhaseLabel() const {
    return m_action == PunchAction::Switch ? QStringLiteral("New P&hase ID") : QStringLiteral("P&hase ID");
}

// A name set for the location is used as it is, so it has a shortcut key only if it contains an
// ampersand itself.
QString PunchDialogModel::ProductionLabel() const {
    const QString name = m_context.Location().Text(Loc::ProductionName);
    return name.isEmpty() ? QStringLiteral("&Production") : name;
}

QString PunchDialogModel::NotesLabel() const { return QStringLiteral("&Notes"); }

QString PunchDialogModel::NewNotesLabel() const {
    return m_action == PunchAction::Switch ? QStringLiteral("New Job &Notes") : NotesLabel();
}

// The shortcut is O here and N for the new job's notes, so each box has its own key when a switch
// shows both.
QString PunchDialogModel::OldNotesLabel() const {
    return m_action == PunchAction::Switch ? QStringLiteral("Old Job N&otes") : NotesLabel();
}

QStringList PunchDialogModel::PauseTypeItems() {
    return {QStringLiteral("&Lunch"), QStringLiteral("&Break"), QStringLiteral("&Pause")};
}

// Only a segment begun on another day can have its lunch on more than one date. Without a row the
// date stays fixed.
bool PunchDialogModel::IsLunchDateEditable() const {
    return m_row && m_row->Date(In::InDate).Date() != m_context.Now().Date();
}

// The list is built anew on each call. CheckJob uses it too, so a job that was locked or made
// inactive while the dialog was open is refused at OK.
std::vector<Record> PunchDialogModel::JobChoices() const {
    std::vector<Record> jobs;
    const PunchPorts& ports = m_context.Ports();
    if (!ports.accounts) return jobs;
    QStringList locked;
    if (m_context.Location().Bool(Loc::LockoutJob) && ports.clockedIn) {
        ports.clockedIn([&locked](const Record& row) { locked << row.Text(In::Job); });
    }
    ports.accounts([&](const Record& a) {
        // Account type 0 is a job and type 1 a phase; the two kinds share one table of accounts.
        if (a.Int(Acct::AcctType) != 0 || !a.Bool(Acct::Active)) return;
        const QString link = a.Text(Acct::Link);
        if (std::any_of(locked.begin(), locked.end(), [&](const QString& l) { return SameLink(l, link); })) return;
        jobs.push_back(a);
    });
    return jobs;
}

// The result depends on m_job when phases are restricted, so it must be asked for again after the
// job changes.
std::vector<Record> PunchDialogModel::PhaseChoices() const {
    std::vector<Record> phases;
    const PunchPorts& ports = m_context.Ports();
    if (!ports.accounts) return phases;
    const bool restricted = m_context.Location().Bool(Loc::LockPhases);
    if (restricted && m_job.isEmpty()) return phases;
    std::vector<Record> estimates;
    // If there is no estimates port the list stays empty, and a restricted location then offers no
    // phase at all.
    if (restricted && ports.estimates) estimates = ports.estimates(m_job);
    ports.accounts([&](const Record& a) {
        if (a.Int(Acct::AcctType) != 1 || !a.Bool(Acct::Active)) return;
        if (restricted && !Contains(estimates, Est::Phase, a.Text(Acct::Link))) return;
        phases.push_back(a);
    });
    return phases;
}

// Placing overwrites the lunch date and time, so a time of the user's own must be set after the
// minutes. With 0 minutes both are left as they were.
void PunchDialogModel::SetLunchMinutes(int minutes) {
    m_lunchMinutes = minutes;
    if (minutes != 0) PlaceLunch();
}

// An entry outside the list is ignored. The minutes are read back from the text: "30 Minutes" is
// cut before " M", which leaves 30.
void PunchDialogModel::ChooseLunchEntry(int entry) {
    if (entry < 0 || entry >= m_lunchChoices.size()) return;
    m_lunchChoice = entry;
    const QString text = m_lunchChoices.at(entry);
    SetLunchMinutes(text.left(text.indexOf(QStringLiteral(" M"))).toInt());
}

// The time left after lunch is split evenly before and after it. Clocked in at 8:00 and out at
// 17:00 with 60 minutes: (540 - 60) / 2 = 240 minutes, so lunch starts at 12:00. A lunch longer
// than the segment starts before the clock-in, which CheckLunch refuses. Later changes of the out
// time do not move the lunch.
void PunchDialogModel::PlaceLunch() {
    if (!m_row) return;
    const std::int64_t in = TotalMs(m_row->Date(In::InDate));
    const std::int64_t end = TotalMs(m_outTimePanel ? TypedOutTime() : m_context.Now());
    // The minutes are widened before multiplying, because from 35,792 minutes on the product no
    // longer fits 32 bits.
    const std::int64_t start = in + (end - in - std::int64_t{m_lunchMinutes} * 60'000) / 2;
    const DateTime s = FromTotalMs(start);
    m_lunchDate = s.Date();
    m_lunchTime = s.Time();
}

DateTime PunchDialogModel::LunchStart() const {
    // An invalid date or time counts as not set. CheckLunch recognises the result by IsZero and
    // asks for the time.
    if (!m_lunchDate || !m_lunchTime || !m_lunchDate->isValid() || !m_lunchTime->isValid()) return DateTime();
    return DateTime::FromParts(m_lunchDate->year(), m_lunchDate->month(), m_lunchDate->day(), m_lunchTime->hour(),
                               m_lunchTime->minute(), m_lunchTime->second(), m_lunchTime->msec());
}

DateTime PunchDialogModel::TypedOutTime() const {
    if (!m_outDate.isValid() || !m_outTime.isValid()) return DateTime();
    return DateTime::FromParts(m_outDate.year(), m_outDate.month(), m_outDate.day(), m_outTime.hour(),
                               m_outTime.minute(), m_outTime.second(), m_outTime.msec());
}

// Returns false in every case, so a check can refuse and return in one statement. An empty message
// only moves the focus, as after a warning the user has already answered.
bool PunchDialogModel::Refuse(const QString& message, PunchField focus) {
    if (!message.isEmpty()) m_context.Ui().ShowError(message);
    m_focus = focus;
    return false;
}

namespace {

// The link of the account of that type with the ID, case ignored; empty when there is none.
QString AccountLinkOfId(const PunchContext& context, int type, const QString& id) {
    QString link;
    if (!context.Ports().accounts || id.isEmpty()) return link;
    context.Ports().accounts([&](const Record& a) {
        // The first match wins; the walk goes on, but later accounts are skipped once link is set.
        // Inactive accounts match too, and are refused at OK because the choices leave them out.
        if (link.isEmpty() && a.Int(Acct::AcctType) == type && a.Text(Acct::ID).compare(id, Qt::CaseInsensitive) == 0)
            link = a.Text(Acct::Link);
    });
    return link;
}

}  // namespace

void PunchDialogModel::SetJobById(const QString& id) {
    m_job = AccountLinkOfId(m_context, 0, id);
    // The typed code is kept only when nothing was found, so that CheckJob can name it. An empty
    // code clears both members and is refused as a missing job.
    m_typedJob = m_job.isEmpty() ? id : QString();
}

void PunchDialogModel::SetPhaseById(const QString& id) {
    m_phase = AccountLinkOfId(m_context, 1, id);
    m_typedPhase = m_phase.isEmpty() ? id : QString();
}

void PunchDialogModel::SetDepartmentById(const QString& id) {
    // Cleared first, so a code that matches nothing does not leave the previous department in
    // place.
    m_department.clear();
    if (!id.isEmpty()) {
        for (const Record& d : m_context.Departments()) {
            if (d.Text(Dept::ID).compare(id, Qt::CaseInsensitive) == 0) {
                m_department = d.Text(Dept::Link);
                break;
            }
        }
    }
    m_typedDepartment = m_department.isEmpty() ? id : QString();
}

// An unknown typed code is reported before the general "required" message, since m_job is empty in
// both cases. The link must then be among the current choices, and only a job found there is
// tested for its estimate.
bool PunchDialogModel::CheckJob() {
    if (m_job.isEmpty() && !m_typedJob.isEmpty()) {
        return Refuse(QString::fromLatin1(kNoJobWithId).arg(m_typedJob), PunchField::Job);
    }
    const std::vector<Record> jobs = JobChoices();
    auto it = std::find_if(jobs.begin(), jobs.end(),
                           [&](const Record& j) { return !m_job.isEmpty() && SameLink(j.Text(Acct::Link), m_job); });
    if (it == jobs.end()) return Refuse(QString::fromLatin1(kJobRequired), PunchField::Job);
    if (it->Bool(Acct::EstNotComplete)) return Refuse(QString::fromLatin1(kEstimateNotComplete), PunchField::Job);
    return true;
}

bool PunchDialogModel::CheckPhase() {
    if (m_context.Location().Bool(Loc::LockPhases) && m_job.isEmpty()) return Refuse(QString(), PunchField::Job);
    if (m_phase.isEmpty() && !m_typedPhase.isEmpty()) {
        return Refuse(QString::fromLatin1(kNoPhaseWithId).arg(m_typedPhase), PunchField::Phase);
    }
    // One test covers a missing phase, an inactive one and, when phases are restricted, one that
    // does not belong to the estimate of the job now chosen.
    if (!Contains(PhaseChoices(), Acct::Link, m_phase))
        return Refuse(QString::fromLatin1(kPhaseRequired), PunchField::Phase);
    return true;
}

// Only visible panels are checked, and the first refusal ends the run. The job comes before the
// phase because the phase choices may depend on it. Both flags are reset first, so an earlier OK
// does not affect this one.
bool PunchDialogModel::TryAccept() {
    m_accepted = false;
    m_cancelled = false;
    if (IsVisible(PunchPanel::Job) && !CheckJob()) return false;
    if (IsVisible(PunchPanel::Phase) && !CheckPhase()) return false;
    if (IsVisible(PunchPanel::Item) && m_item.isEmpty())
        return Refuse(QString::fromLatin1(kItemRequired), PunchField::Item);
    if (IsVisible(PunchPanel::Department) && m_department.isEmpty() && !m_typedDepartment.isEmpty()) {
        return Refuse(QString::fromLatin1(kNoDepartmentWithId).arg(m_typedDepartment), PunchField::Department);
    }
    if (IsVisible(PunchPanel::Department) && !m_context.DepartmentExists(m_department)) {
        return Refuse(QString::fromLatin1(kDepartmentRequired), PunchField::Department);
    }
    // A clock-in has no segment to close, so it skips CheckSegment. Its time is the moment of OK,
    // not the moment the dialog was opened.
    if (m_action == PunchAction::ClockIn) {
        m_punchTime = m_context.Now();
        m_accepted = true;
        return true;
    }
    if (!CheckSegment()) return false;
    m_accepted = true;
    return true;
}

// Looks the row up again, because it may have changed or gone while the dialog was open. m_row and
// m_punchTime are replaced only after the time checks pass, so a refusal there leaves the earlier
// values.
bool PunchDialogModel::CheckSegment() {
    const DateTime now = m_context.Now();
    const DateTime t = m_outTimePanel ? TypedOutTime() : now;
    std::optional<Record> row = m_row;
    if (!m_rowJustRead) row = m_context.PunchRow(m_employee.Text(Per::Link), m_rowMark);
    // Holds for one OK only: the next attempt reads the row again.
    m_rowJustRead = false;
    if (!row) return Refuse(QString::fromLatin1(kNoClockInRecord), m_focus);
    const DateTime in = row->Date(In::InDate);
    if (t < in) {
        // Without an out-time panel the user has nothing to correct, so the punch is cancelled.
        // With one, the dialog stays open for another time. An out time equal to the clock-in time
        // passes.
        m_cancelled = !m_outTimePanel;
        return Refuse(QString::fromLatin1(kTimeBeforeClockIn), PunchField::OutTime);
    }
    // Only a typed time can lie ahead, as otherwise t is now itself.
    if (m_outTimePanel && t > now) return Refuse(QString::fromLatin1(kOutTimeInFuture), PunchField::OutTime);
    // Row and punch time must be stored before CheckLunch, which reads both.
    m_row = row;
    m_punchTime = t;
    if (IsVisible(PunchPanel::Lunch)) return CheckLunch(PunchHours(t, in));
    return true;
}

// Needs m_row and m_punchTime as set by CheckSegment. The lunch has to lie wholly inside the
// segment.
bool PunchDialogModel::CheckLunch(double hours) {
    const PunchField lunchBox = m_lunchKind == LunchEntry::List ? PunchField::LunchList : PunchField::LunchMinutes;
    const double warnAfter = m_context.Location().Float(Loc::NoLunchWarn);
    // A limit of 0 turns the warning off. Answering yes returns to the lunch box; answering no
    // goes on, and the punch passes without a lunch.
    if (warnAfter > 0.0 && m_lunchMinutes == 0 && hours > warnAfter) {
        if (m_context.Ui().Question(QString::fromLatin1(kNoLunchWarning), true)) return Refuse(QString(), lunchBox);
    }
    if (m_lunchMinutes <= 0) return true;
    const DateTime start = LunchStart();
    if (start.IsZero()) return Refuse(QString::fromLatin1(kLunchTimeRequired), PunchField::LunchTime);
    const DateTime in = m_row->Date(In::InDate);
    const std::int64_t lunchMs = std::int64_t{m_lunchMinutes} * 60'000;
    const std::int64_t workedMs = TotalMs(m_punchTime) - TotalMs(in);
    // Clocked in at 8:00 and out at 12:00 with a 30-minute lunch, the start may be from 8:00 to
    // 11:30, both included. When the lunch fills the whole segment, the clock-in time is the only
    // start allowed.
    if (workedMs >= lunchMs) {
        const DateTime latest = FromTotalMs(TotalMs(m_punchTime) - lunchMs);
        if (start < in || start > latest) {
            const DisplayFormats& f = m_context.Formats();
            return Refuse(QString::fromLatin1(kLunchBetween) + f.DateAndTime(in) + QStringLiteral(" and ") +
                              f.DateAndTime(latest),
                          PunchField::LunchTime);
        }
        return true;
    }
    // Reached when the lunch is longer than the segment. The segment's length is rounded to whole
    // minutes for the message: 20 minutes 30 seconds reads as 21.
    const double minutes = static_cast<double>(workedMs) / 60'000.0;
    return Refuse(QString::fromLatin1(kNotLongEnough) + QString::number(std::llround(minutes)) +
                      QStringLiteral(" lunch minutes."),
                  lunchBox);
}

namespace {

// A diverted punch sees the workstation's list; otherwise the table tells.
bool SomebodyClockedIn(const PunchContext& context) {
    // The table is also asked when a diverted punch has no clockedIn port.
    if (!context.IsDiverted() || !context.Ports().clockedIn) return context.Data().In().First(Query()).has_value();
    bool any = false;
    context.Ports().clockedIn([&any](const Record&) { any = true; });
    return any;
}

}  // namespace

// When nobody is clocked in the result is set to Refused. The other early returns, such as a
// cancelled identification or dialog, leave the result at its initial value.
PunchOutcome RunPunchDialog(PunchContext& context, const QString& employee, PunchAction action,
                            const QString& preselect) {
    PunchOutcome outcome;
    // A named employee's row is looked up first: when he has one, somebody is clocked in.
    QString link = employee;
    std::optional<Database::ChangeMark> mark;
    std::optional<Record> row = context.PunchRow(!link.isEmpty() ? link : context.alwaysIn, mark);
    if (!row && !SomebodyClockedIn(context)) {
        context.Ui().ShowError(QString::fromLatin1(kNobodyClockedIn));
        outcome.result = PunchResult::Refused;
        return outcome;
    }
    // The always-in employee is taken without identification only if he has a row; otherwise the
    // user is asked who is punching.
    if (link.isEmpty() && row) link = context.alwaysIn;
    if (link.isEmpty()) {
        if (!context.Ports().identify) return outcome;
        const IdentifyResult chosen = context.Ports().identify(PurposeOf(action), preselect);
        if (!chosen.ok) return outcome;
        link = chosen.link;
        // Replaces the row and mark of the first lookup, which was not made for this employee.
        row = context.PunchRow(link, mark);
    }
    outcome.employee = link;
    const std::optional<Record> person = context.Employee(link);
    if (!person) return outcome;

    // The model refers to *person, so person must outlive it. The start time is read here, after
    // identification, and row is moved from and must not be used below.
    PunchDialogModel dialog(context, action, *person, std::move(row), context.Now());
    // Called before the panels are looked at, so values set here count even when no window is
    // shown.
    if (context.Ports().dialogPrepared) context.Ports().dialogPrepared(dialog);
    if (dialog.HasInputPanel()) {
        const bool ok = context.ShowDialog(dialog);
        if (!ok || dialog.IsCancelled()) return outcome;
        // Covers a dialog closed with OK whose model has not accepted yet; the checks are then run
        // here.
        if (!dialog.IsAccepted() && !dialog.TryAccept()) return outcome;
    } else {
        // Nothing was shown since the lookup, so the row need not be read twice. If there is no
        // row, TryAccept refuses.
        dialog.TakeRowAsFound(mark);
        if (!dialog.TryAccept()) return outcome;
    }
    // Reached only after acceptance, so a cancelled pause does not change the remembered type.
    if (action == PunchAction::Pause) context.lastPauseType = dialog.ChosenPauseType();
    if (context.IsDiverted()) {
        // Row() has a value here because CheckSegment accepts only with a row. A clock-in skips
        // that check and must not come through this function. The dialog is a local object, so the
        // pointer to it is valid only until this function returns.
        return context.Ports().divert(
            {action, *person, &dialog, *dialog.Row(), dialog.PunchTime(), dialog.StartTime()});
    }
    // The closing transaction reloads the row as now stored, unless nothing was committed since OK read it.
    return CloseSegment(context, {action, dialog.ChosenPauseType(), &dialog, *dialog.Row(), *person, dialog.PunchTime(),
                                  {}, true, dialog.RowMark()});
}

}  // namespace horvik
