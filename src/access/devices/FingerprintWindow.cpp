/*
 * Turns a fingerprint reader's reports into an identified employee or a stored print, and checks
 * typed passwords for the same window. Reports about fingers are queued and handled only in
 * ProcessFingerImage, which passes them to enrolment or identification according to the mode; a
 * reader plugged or unplugged is handled at once. Candidates come from the in-memory employee
 * table and are kept as two parallel lists of links and prints. SyncCandidates compares these with
 * the table and decides whether the reader must be told again. A saved enrolment switches to Test,
 * which brings the reader back to identification.
 */
#include "access/devices/FingerprintWindow.h"

#include "access/Administrator.h"
#include "access/IdentifyDialog.h"
#include "core/HorvikError.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <algorithm>

namespace horvik {

namespace {

QString ModeMessage(FingerMode mode) {
    switch (mode) {
        case FingerMode::Verify: return QStringLiteral("Press the scanner.");
        case FingerMode::Enroll: return QStringLiteral("Enter employee ID then press scanner.");
        case FingerMode::Test: return QStringLiteral("Press scanner to test your enrollment.");
    }
    return QString();
}

}  // namespace

TfpFrm::TfpFrm(FingerprintPorts ports) : m_ports(std::move(ports)) {
    FingerprintReader* reader = m_ports.reader;
    m_message = ModeMessage(m_mode);
    if (reader == nullptr) {
        // A reader that failed leaves the window for password entry.
        m_message = QStringLiteral("ERROR!");
        return;
    }
    // The listener is set before the reader is started, so that no report of the first operation
    // is lost.
    reader->SetListener(this);
    m_readers = reader->ReaderCount();
    Log(QStringLiteral("**Fingerprint scanner initialization successfull**"));
    StartReader();
    if (m_ports.candidateTimer != nullptr) {
        m_ports.candidateTimer->Start(kCandidateCheckMs, [this] {
            // The change count is a cheap first test; the candidate lists are rebuilt only when it
            // has moved.
            if (m_ports.employees.Changes() != m_candidatesAt) SyncCandidates();
        });
    }
}

TfpFrm::~TfpFrm() {
    // The timer's callback captures this, so it must stop before the members go.
    if (m_ports.candidateTimer != nullptr) m_ports.candidateTimer->Stop();
    if (m_ports.reader != nullptr) {
        // The listener goes first, so a report that Cancel might cause does not reach an object
        // being destroyed.
        m_ports.reader->SetListener(nullptr);
        m_ports.reader->Cancel();
    }
}

QString TfpFrm::Caption() const {
    return m_mode == FingerMode::Enroll ? QStringLiteral("Enrolling Fingerprints")
                                        : QStringLiteral("Fingerprint Verification");
}

void TfpFrm::SetMode(FingerMode mode) {
    // Verify and Test run the same identification on the reader, so a switch between them leaves
    // it running. Only entering or leaving Enroll changes the reader's operation.
    const bool restart = mode != m_mode && (mode == FingerMode::Enroll || m_mode == FingerMode::Enroll);
    m_mode = mode;
    m_presses = 1;
    m_message = ModeMessage(mode);
    if (mode == FingerMode::Enroll) m_employee.clear();
    if (restart) StartReader();
}

void TfpFrm::SetFilter(Filter filter) {
    m_filter = std::move(filter);
    // Two filters cannot be compared, so each new one counts as a change. If it lets the same
    // candidates through, SyncCandidates still leaves a running identification alone.
    m_candidatesStale = true;
    SyncCandidates();
}

// Show keeps the mode and the filter, so both can be set before it is called.
void TfpFrm::Show() {
    m_onScreen = true;
    m_endedOk = false;
    m_log.clear();
    m_employee.clear();
    m_password.clear();
    m_message = ModeMessage(m_mode);
    Log(QString::number(m_readers) + QStringLiteral(" scanner") + (m_readers == 1 ? QString() : QStringLiteral("s")) +
        QStringLiteral(" connected."));
    SyncCandidates();
}

void TfpFrm::Close() {
    m_onScreen = false;
    // Leaving Enroll restarts identification here, still under the old filter; the sync at the end
    // replaces it if the candidates differ.
    SetMode(FingerMode::Verify);
    // Idle fingers then punch like badges: only active employees are candidates.
    m_filter = nullptr;
    m_candidatesStale = true;
    SyncCandidates();
}

bool TfpFrm::IsEmployeeBoxEnabled() const {
    switch (m_mode) {
        case FingerMode::Verify: return m_ports.allowPwd;
        case FingerMode::Enroll: return true;
        case FingerMode::Test: return false;
    }
    return false;
}

bool TfpFrm::SelectEmployeeById(const QString& id) {
    bool found = false;
    m_ports.employees.ForEach(QString(), [&](const Record& e) {
        found = e.Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0;
        if (found) m_employee = e.Text(Per::Link);
        // Returning false ends the walk at the first match; going on would overwrite found with
        // the result for the next employee.
        return !found;
    });
    return found;
}

std::vector<std::pair<QString, QString>> TfpFrm::EmployeeChoices() const {
    std::vector<std::pair<QString, QString>> choices;
    m_ports.employees.ForEach(QString(), [&](const Record& e) {
        choices.emplace_back(e.Text(Per::Link), m_ports.data.Per().InfoText(e));
        return true;
    });
    // Pairs sort by their first part, the link, compared as text: "1-10" comes before "1-9".
    std::sort(choices.begin(), choices.end());
    return choices;
}

// The checks run from the general to the particular: a known employee, the permission to use a
// password, a password typed, and then the password itself. A refusal shows its message and leaves
// the identified link and the OK flag as they were.
bool TfpFrm::TryAccept() {
    const Record* employee = m_ports.employees.FindByKey(m_employee);
    if (employee == nullptr) {
        m_ports.ui.ShowError(QString::fromLatin1(kEnterYourEmployeeId));
        return false;
    }
    if (m_passwordBox) {
        if (!employee->Bool(Per::AllowPwd)) {
            m_ports.ui.ShowError(QString::fromLatin1(kMustScanFinger));
            return false;
        }
        if (m_password.isEmpty()) {
            m_ports.ui.ShowError(QString::fromLatin1(kEnterPassword));
            return false;
        }
        // Without a password check every password is refused, so a port left unset never lets
        // anyone in.
        const QStringList refusals =
            m_ports.checkPassword ? m_ports.checkPassword(m_employee, m_password) : QStringList{QString::fromLatin1(kInvalidPassword)};
        if (!refusals.isEmpty()) {
            for (const QString& r : refusals) m_ports.ui.ShowError(r);
            return false;
        }
    }
    // The pending link is not set here: TakeIdentifiedLink reports fingers only, and an employee
    // accepted by OK is read through IdentifiedLink.
    m_identified = m_employee;
    m_endedOk = true;
    return true;
}

QString TfpFrm::TakeIdentifiedLink() {
    QString link;
    link.swap(m_pendingLink);
    return link;
}

// Saving, loading and the enrolled test all use this field, so the two families' prints never mix.
// Any family other than 2 uses FPT.
int TfpFrm::TemplateField() const { return m_ports.family == 2 ? Per::FptDP : Per::FPT; }

bool TfpFrm::HasEnrolled(const Record& employee) const {
    return IsEnrolledOn(m_ports.reader, employee.Bytes(TemplateField()));
}

// The pointers lead into the in-memory table, so they are for immediate use; SyncCandidates copies
// links and prints out of them.
std::vector<const Record*> TfpFrm::CandidateRecords() const {
    std::vector<std::pair<QString, const Record*>> found;
    m_ports.employees.ForEach(QString(), [&](const Record& e) {
        const bool passes = m_filter ? m_filter(e) : e.Bool(Per::Active);
        // One byte or none is no print, the same limit that IsEnrolledOn sets.
        if (passes && e.Get(TemplateField()).ToBytes().size() > 1) found.emplace_back(e.Text(Per::Link), &e);
        return true;
    });
    // Table order: by Link, so that of two matching prints the first employee wins wherever he was loaded.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Record*> records;
    records.reserve(found.size());
    for (const auto& f : found) records.push_back(f.second);
    return records;
}

void TfpFrm::SyncCandidates() {
    FingerprintReader* reader = m_ports.reader;
    // While enrolling, the stored change count stays as it is, so a change of the table in that
    // time is still noticed when identification resumes.
    if (reader == nullptr || m_mode == FingerMode::Enroll) return;
    // The same copy of Per under the same filter gives the same candidates: only the reader may need
    // telling again (after a finger), and it keeps the prints it loaded.
    const bool unchanged = !m_candidatesStale && m_ports.employees.Changes() == m_candidatesAt;
    if (!unchanged) {
        m_candidatesStale = false;
        m_candidatesAt = m_ports.employees.Changes();
        std::vector<QString> links;
        std::vector<QByteArray> prints;
        for (const Record* e : CandidateRecords()) {
            links.push_back(e->Text(Per::Link));
            prints.push_back(e->Bytes(TemplateField()));
        }
        // A change of Per that touches neither links nor prints of the candidates, such as a new
        // name, ends here and the running identification goes on undisturbed.
        if (links != m_candidateLinks || prints != m_candidatePrints) {
            m_candidateLinks = std::move(links);
            m_candidatePrints = std::move(prints);
            m_identifying = false;
            // A print the reader does not load is no candidate: told once, and the rest still count.
            for (std::size_t i = 0; i < m_candidatePrints.size(); ++i) {
                // A print that does not load stays in the list, because the reader answers with a
                // position and m_candidateLinks must keep the same positions.
                if (reader->Loads(m_candidatePrints[i])) continue;
                if (const Record* e = m_ports.employees.FindByKey(m_candidateLinks[i])) {
                    Log(QStringLiteral("The fingerprint of ") + m_ports.data.Per().InfoText(*e) +
                        QStringLiteral(" does not load on this reader."));
                }
            }
        }
    }
    // The flag is still set only when an identification runs with these very candidates; starting
    // it again would interrupt a finger being read.
    if (m_identifying) return;
    m_identifying = true;
    reader->StartIdentify(m_candidatePrints);
}

void TfpFrm::StartReader() {
    FingerprintReader* reader = m_ports.reader;
    if (reader == nullptr) return;
    if (m_mode == FingerMode::Enroll) {
        m_identifying = false;
        reader->StartEnroll();
        return;
    }
    // Clearing the flag makes SyncCandidates start the reader even when the candidates are
    // unchanged, which is needed after an enrolment or a newly plugged reader.
    m_identifying = false;
    SyncCandidates();
}

// Begins the enrolment again from the first press. An empty reason leaves the message line and the
// log untouched, for callers that have already told the user.
void TfpFrm::RestartEnrolment(const QString& why) {
    if (!why.isEmpty()) {
        Log(why);
        m_message = why;
    }
    m_presses = 1;
    if (m_ports.reader != nullptr) m_ports.reader->StartEnroll();
}

void TfpFrm::ReadersChanged(int count, bool plugged) {
    m_readers = count;
    Log(QStringLiteral("Sensor: ") + QString::number(count) + (plugged ? QStringLiteral(". Event: Plugged.")
                                                                      : QStringLiteral(". Event: Unplugged.")));
    if (plugged) StartReader();
    // An unplugged reader no longer identifies; with the flag cleared, the next SyncCandidates
    // that gets past its mode test starts it again.
    if (!plugged) m_identifying = false;
}

void TfpFrm::EnrollStage(int) { m_events.push_back({Event::Kind::Stage, {}, {}, {}}); }
void TfpFrm::PoorPress(const QString& reason) { m_events.push_back({Event::Kind::Poor, {}, reason, {}}); }
void TfpFrm::Enrolled(const QByteArray& print) { m_events.push_back({Event::Kind::Enrolled, print, {}, {}}); }
void TfpFrm::EnrollFailed(const QString& reason) { m_events.push_back({Event::Kind::EnrollFailed, {}, reason, {}}); }
void TfpFrm::IdentifyFailed(const QString& reason) {
    m_events.push_back({Event::Kind::IdentifyFailed, {}, reason, {}});
}

void TfpFrm::Identified(std::optional<std::size_t> candidate) {
    std::optional<QString> employee;
    // The position is turned into a link at once, because the candidate lists may be replaced
    // before the event is processed. A position outside the list counts as no match.
    if (candidate && *candidate < m_candidateLinks.size()) employee = m_candidateLinks[*candidate];
    m_events.push_back({Event::Kind::Identified, {}, {}, employee});
}

void TfpFrm::ProcessFingerImage() {
    // Both links are cleared even when no event waits, so a result must be taken before the next
    // call.
    m_pendingLink.clear();
    m_identified.clear();
    std::deque<Event> events;
    // Handling an event can restart the reader; a report that arrives meanwhile lands in the
    // emptied queue and waits for the next call.
    events.swap(m_events);
    for (const Event& e : events) {
        // A poor press occurs in both operations and carries no sign of which, so it is counted to
        // the current mode. The other kinds belong to one operation.
        const bool enrolment = e.kind == Event::Kind::Stage || e.kind == Event::Kind::Enrolled ||
                               e.kind == Event::Kind::EnrollFailed ||
                               (e.kind == Event::Kind::Poor && m_mode == FingerMode::Enroll);
        // The mode is read anew for each event: after a saved print has switched to Test,
        // enrolment reports left in the same batch are dropped.
        if (enrolment != (m_mode == FingerMode::Enroll)) continue;  // a report of the mode before
        if (enrolment) {
            ProcessEnrolment(e);
        } else {
            ProcessIdentification(e);
        }
    }
}

void TfpFrm::ProcessEnrolment(const Event& e) {
    // The employee is looked up for each report, so the selection can change between presses; the
    // print goes to whoever is selected when it is complete.
    const Record* employee = m_ports.employees.FindByKey(m_employee);
    if (employee == nullptr) {
        m_ports.ui.ShowError(QString::fromLatin1(kSelectEmployeeToEnroll));
        // The presses made for nobody do not count.
        if (e.kind != Event::Kind::Poor) RestartEnrolment(QString());
        return;
    }
    switch (e.kind) {
        case Event::Kind::Stage: {
            ++m_presses;
            // The counter starts at 1: an eleventh press without a print is one too many.
            if (m_presses - 1 > kMaxPresses) {
                RestartEnrolment(QString::fromLatin1(kTooManyPresses));
                return;
            }
            const int stages = m_ports.reader != nullptr ? m_ports.reader->EnrollStages() : 0;
            // The counter runs one ahead of the presses: after the second stage it stands at 3 and
            // the line says 2.
            m_message = QStringLiteral("Press the scanner to enroll. (%1 of %2)").arg(m_presses - 1).arg(stages);
            Log(m_message);
            return;
        }
        case Event::Kind::Poor:
            Log(QString::fromLatin1(kPoorPress));
            m_message = QString::fromLatin1(kPoorPress);
            return;
        case Event::Kind::EnrollFailed: RestartEnrolment(QString::fromLatin1(kRegistrationFailed)); return;
        case Event::Kind::Enrolled: SaveTemplate(*employee, e.print); return;
        default: return;
    }
}

void TfpFrm::SaveTemplate(const Record& employee, const QByteArray& print) {
    // The name and the ID are read before the update, so that employee is not used after the
    // record has been written.
    const QString name = employee.Text(Per::Name);
    const bool administrator = employee.Text(Per::ID).compare(QString::fromLatin1(kAdministratorId), Qt::CaseInsensitive) == 0;
    try {
        Tdb& per = m_ports.data.Per();
        per.LocateForEdit(Value(employee.Text(Per::Link)));
        Record image = *per.Current();
        image.Set(TemplateField(), Value(print));
        // An update without effect is turned into an exception, so it takes the same way out as a
        // failed edit: the enrolment starts over and the mode stays Enroll.
        if (!per.UpdateImage(image)) throw HorvikError(QStringLiteral("The employee record did not change."));
    } catch (const HorvikError&) {
        RestartEnrolment(QString::fromLatin1(kTroubleSaving));
        return;
    }
    // The first administrator print is kept; a later enrolment does not replace it.
    if (m_adminTemplate.isEmpty() && administrator) m_adminTemplate = print;
    const QString text = QString::fromLatin1(kEnrolledFor) + name;
    Log(text);
    SetMode(FingerMode::Test);
    // SetMode has just put the Test prompt on the message line, so the result must be written
    // after it.
    m_message = text;
    m_ports.ui.ShowInformation(QString::fromLatin1(kEnrolledFor) + MessageLiteral(name));
}

// Tells of a failed finger in the way that suits the window: in its message line and log while
// shown, otherwise as a passing error with an optional sound.
void TfpFrm::NoMatch(const QString& text) {
    if (m_onScreen) {
        m_message = text;
        Log(text);
        return;
    }
    // At an idle workstation the clock goes on: a passing error, never a message that waits.
    m_ports.ui.ShowPassingErrorFor(text, kPassingErrorSeconds);
    // The sound needs all three: the location's switch, a file name and a player.
    if (m_ports.location.Bool(Loc::DoFPAlert) && !m_ports.location.Text(Loc::FPAlert).isEmpty() && m_ports.playSound) {
        m_ports.playSound(m_ports.location.Text(Loc::FPAlert));
    }
}

void TfpFrm::ProcessIdentification(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Poor:
            if (m_onScreen) Log(QString::fromLatin1(kPoorPress));
            // A poor press does not end the identification, so this returns without restarting the
            // reader.
            return;
        case Event::Kind::IdentifyFailed:
            if (m_onScreen) m_message = QStringLiteral("ERROR!");
            NoMatch(e.text);
            break;
        case Event::Kind::Identified: {
            // The employee may have left the table since the finger was read; that is treated like
            // no match.
            const Record* employee = e.employee ? m_ports.employees.FindByKey(*e.employee) : nullptr;
            if (employee == nullptr) {
                m_employee.clear();
                m_password.clear();
                NoMatch(QString::fromLatin1(kNoFingerMatch));
                break;
            }
            if (m_onScreen) {
                const QString text = m_ports.family == 2
                                         ? QStringLiteral("Matched ") + employee->Text(Per::Name) + QLatin1Char('!')
                                         : QStringLiteral("Matched ") + m_ports.data.Per().InfoText(*employee) +
                                               QLatin1Char('.');
                Log(text);
                if (m_ports.family == 2) m_message = text;
            }
            m_employee = *e.employee;
            // Test only shows who matched. In Verify the link is handed on, and a window on screen
            // also ends with OK.
            if (m_mode == FingerMode::Verify) {
                m_identified = *e.employee;
                m_pendingLink = *e.employee;
                if (m_onScreen) m_endedOk = true;
            }
            break;
        }
        default: return;
    }
    // The reader is ready for the next finger.
    m_identifying = false;
    SyncCandidates();
}

}  // namespace horvik
