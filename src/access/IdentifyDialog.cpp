/*
 * Decides whether an employee may log in or punch at the time clock, and checks the password on
 * the way. The constructor fixes the list of employees on offer and whether a password is asked;
 * Select or SelectById then sets the choice, and SetPassword the typed text. Run reaches the
 * verdict from that state without writing anything, so Validate can repeat it freely, while Accept
 * adds the effects: a log entry for a wrong password, a hash in place of an older stored form.
 * PasswordDialogModel is the smaller variant that tests a typed text against an optional
 * expectation.
 */
#include "access/IdentifyDialog.h"

#include "access/CurrentUser.h"
#include "access/Lookups.h"
#include "core/Interaction.h"
#include "core/LogCodes.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <algorithm>

namespace horvik {

// LogIn leaves the switch and shares the final return, so a value outside the enumeration also
// yields a caption.
QString PurposeCaption(IdentifyPurpose purpose) {
    switch (purpose) {
        case IdentifyPurpose::ClockIn:
            return QStringLiteral("Clock In");
        case IdentifyPurpose::ClockOut:
            return QStringLiteral("Clock Out");
        case IdentifyPurpose::SwitchJobs:
            return QStringLiteral("Switch Jobs");
        case IdentifyPurpose::PauseTime:
            return QStringLiteral("Pause Time");
        case IdentifyPurpose::ResumeTime:
            return QStringLiteral("Resume Time");
        case IdentifyPurpose::LogIn:
            break;
    }
    return QStringLiteral("Log In");
}

namespace {

// Clocking in and out share one flag of the location, pausing and resuming another; switching jobs
// and logging in have their own.
bool LocationAsksPassword(const Record& configuration, IdentifyPurpose purpose) {
    switch (purpose) {
        case IdentifyPurpose::ClockIn:
        case IdentifyPurpose::ClockOut:
            return configuration.Bool(Loc::BoClkInPwd);
        case IdentifyPurpose::SwitchJobs:
            return configuration.Bool(Loc::SwitchPwd);
        case IdentifyPurpose::PauseTime:
        case IdentifyPurpose::ResumeTime:
            return configuration.Bool(Loc::PausePwd);
        case IdentifyPurpose::LogIn:
            break;
    }
    return configuration.Bool(Loc::BoLoginPwd);
}

}  // namespace

namespace {

// The employees by ID, from the copy while the database is away.
std::vector<Record> EmployeesOf(CurrentUser& user) {
    // The callback is optional, so it is tested before it is called. A null copy means the
    // database is reachable and the tables are read.
    const MemTable* copy = user.Workstation().employeesAway ? user.Workstation().employeesAway() : nullptr;
    if (copy == nullptr) return AllEmployees(user.Data());
    std::vector<Record> employees;
    copy->ForEach(QString(), [&employees](const Record& e) {
        employees.push_back(e);
        return true;
    });
    // AllEmployees gets its ID order from the query; the copy is sorted here so that both sources
    // give a list by ID.
    std::sort(employees.begin(), employees.end(),
              [](const Record& a, const Record& b) { return a.Text(Per::ID) < b.Text(Per::ID); });
    return employees;
}

// Tells Accept to leave out its writes, the log entry and the new hash, while employees come from
// the copy.
bool IsAway(const CurrentUser& user) {
    return user.Workstation().employeesAway && user.Workstation().employeesAway() != nullptr;
}

}  // namespace

IdentifyDialogModel::IdentifyDialogModel(CurrentUser& user, const Record& configuration,
                                         const PasswordSettings& passwords, IdentifyPurpose purpose,
                                         const QString& preselect, const PunchFilter& punchFilter)
    : m_user(user), m_passwords(passwords), m_purpose(purpose), m_punchFilter(punchFilter) {
    const bool managerClockout = user.IsGranted(QStringLiteral("MANAGERCLOCKOUT"));
    // MANAGERCLOCKOUT waives the password for punches but not for logging in. If the location asks
    // and the right is granted, ClockIn gives true && !(true && true), so no password; LogIn gives
    // true && !(true && false), so it is still asked.
    m_asksPassword =
        LocationAsksPassword(configuration, purpose) && !(managerClockout && purpose != IdentifyPurpose::LogIn);
    m_usesFingerprint = user.Workstation().fingerprintReader != 0 && !managerClockout;
    for (Record& employee : EmployeesOf(user)) {
        // The condition groups as (LogIn or no filter) ? active : filter. With a filter, a punch
        // is decided by the filter alone and the Active field is not looked at here.
        const bool listed = purpose == IdentifyPurpose::LogIn || !punchFilter ? employee.Bool(Per::Active)
                                                                              : punchFilter(purpose, employee);
        if (listed) m_employees.push_back(std::move(employee));
    }
    // Must come after the list is filled, because Select searches m_employees. A link that is not
    // listed leaves nobody chosen and raises no message.
    if (!preselect.isEmpty()) (void)Select(preselect);
}

// Clears the typed ID, so an earlier failed entry no longer shapes the refusal. When the link is
// not found, the previous choice stays, unlike in SelectById.
bool IdentifyDialogModel::Select(const QString& link) {
    m_typedId.clear();
    for (std::size_t i = 0; i < m_employees.size(); ++i) {
        if (m_employees[i].Text(Per::Link).compare(link, Qt::CaseInsensitive) == 0) {
            m_selected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool IdentifyDialogModel::SelectById(const QString& id) {
    m_typedId.clear();
    for (std::size_t i = 0; i < m_employees.size(); ++i) {
        // An empty ID matches nobody, not even an employee whose own ID is blank. It then ends as
        // an empty m_typedId, for which Run asks for an ID instead of reporting an unknown one.
        if (!id.isEmpty() && m_employees[i].Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) {
            m_selected = static_cast<int>(i);
            return true;
        }
    }
    // Dropping the earlier choice keeps OK from accepting the previous employee after a new ID
    // failed to match.
    m_selected = -1;
    m_typedId = id;
    return false;
}

QString IdentifyDialogModel::TypedIdRefusal() const {
    const QString unknown = QString::fromLatin1(kNoEmployeeWithId).arg(m_typedId);
    std::optional<Record> employee;
    // Searches all employees rather than m_employees, since the one wanted was left out of that
    // list. For Clock In, the ID of somebody already at work is found here and the filter's
    // AlreadyClockedIn becomes the message with the name.
    for (Record& e : EmployeesOf(m_user)) {
        if (e.Text(Per::ID).compare(m_typedId, Qt::CaseInsensitive) == 0) {
            employee = std::move(e);
            break;
        }
    }
    if (!employee) return unknown;
    const bool byFilter = m_purpose != IdentifyPurpose::LogIn && m_punchFilter;
    // Repeats the constructor's choice between filter and Active field, so the reason given agrees
    // with the rule that built the list.
    const PunchRefusal refusal = byFilter                      ? m_punchFilter.RefusalOf(m_purpose, *employee)
                                 : employee->Bool(Per::Active) ? PunchRefusal::None
                                                               : PunchRefusal::NotListed;
    QString name = employee->Text(Per::Name);
    if (name.isEmpty()) name = employee->Text(Per::ID);
    switch (refusal) {
        case PunchRefusal::AlreadyClockedIn:
            return QString::fromLatin1(kAlreadyClockedIn).arg(name);
        case PunchRefusal::NotClockedIn:
            return QString::fromLatin1(kNotClockedIn).arg(name);
        case PunchRefusal::Paused:
            return QString::fromLatin1(kIsPaused).arg(name);
        case PunchRefusal::NotPaused:
            return QString::fromLatin1(kIsNotPaused).arg(name);
        case PunchRefusal::None:
        case PunchRefusal::NotListed:
            break;
    }
    // An employee the list does not show is not named: the ID might belong to anybody.
    return unknown;
}

// The pointer refers into m_employees, which is filled in the constructor; -1 stands for no choice
// and gives null.
const Record* IdentifyDialogModel::Selected() const {
    return m_selected < 0 ? nullptr : &m_employees[static_cast<std::size_t>(m_selected)];
}

QString IdentifyDialogModel::SelectedLink() const {
    const Record* e = Selected();
    return e != nullptr ? e->Text(Per::Link) : QString();
}

bool IdentifyDialogModel::IsAdminProfile(const Record& employee) const {
    const QString sec = employee.Text(Per::Sec);
    if (sec.isEmpty()) return false;
    const QString& admin = m_user.Profiles().admin;
    // A known admin profile link settles the question without a lookup; otherwise the employee's
    // profile is read and recognised by its ID.
    if (!admin.isEmpty()) return sec.compare(admin, Qt::CaseInsensitive) == 0;
    std::optional<Record> profile = FindProfile(m_user.Data(), sec);
    return profile && profile->Text(SP::ID).compare(QString::fromLatin1(kAdminProfileId), Qt::CaseInsensitive) == 0;
}

// The checks run from identity to password, and the first that fails ends them. A default Check
// means accepted, with ownPassword false.
IdentifyDialogModel::Check IdentifyDialogModel::Run() const {
    const Record* employee = Selected();
    if (employee == nullptr) {
        return {{m_typedId.isEmpty() ? QString::fromLatin1(kEnterEmployeeId) : TypedIdRefusal()}, false};
    }
    if (!m_asksPassword) return {};
    if (m_password.isEmpty()) return {{QString::fromLatin1(kEnterPassword)}, false};
    // The employee's own password is tried before the master password, and this is the one path
    // that sets ownPassword. Accept relies on that flag to know that the typed text may be stored
    // for this employee.
    if (PasswordMatches(employee->Text(Per::Password), m_password, m_passwords.scrambleKey)) return {{}, true};
    if (IsAdminProfile(*employee) && m_passwords.MatchesMasterPassword(m_password)) return {};
    Check refused{{QString::fromLatin1(kInvalidPassword)}, false};
    // The note is appended, so kInvalidPassword stays in front, where Accept looks for it to
    // decide on logging.
    if (m_user.Workstation().sampleDatabase) refused.messages << QString::fromLatin1(kDemoPasswordNote);
    return refused;
}

QStringList IdentifyDialogModel::Validate() const { return Run().messages; }

QStringList IdentifyDialogModel::Accept() {
    const Check check = Run();
    const Record* employee = Selected();
    if (!check.messages.isEmpty()) {
        // This message arises in Run only after an employee was found, so dereferencing the
        // pointer below is valid. A missing password or an unknown ID is not logged.
        if (check.messages.front() == QLatin1String(kInvalidPassword) && !IsAway(m_user)) {
            LogFailedPassword(m_user.Data(), *employee, Caption());
        }
        return check.messages;
    }
    // Without ownPassword, a login by master password would overwrite the employee's password with
    // the master one. The hash is made from m_password, which has just matched the older form.
    if (check.ownPassword && NeedsRehash(employee->Text(Per::Password)) && !IsAway(m_user)) {
        StorePassword(m_user.Data().Per(), employee->Text(Per::Link), m_password);
    }
    return {};
}

bool IdentifyDialogModel::TryAccept(Interaction& interaction) {
    const QStringList refusals = Accept();
    for (const QString& message : refusals) interaction.ShowError(message);
    return refusals.isEmpty();
}

void LogFailedPassword(DataModule& data, const Record& employee, const QString& where) {
    Tdb& per = data.Per();
    // The caption passed by Accept ends the text in brackets, for instance "(Clock In)".
    data.Db().WriteLogEntry(static_cast<int>(LogCode::Error), per.TableName().toUpper(), employee.Text(Per::Link),
                            QStringLiteral("Invalid password for ") + per.InfoText(employee) + QStringLiteral(" (") +
                                where + QLatin1Char(')'));
}

PasswordDialogModel::Expectation PasswordDialogModel::EqualTo(const QString& text) {
    // Captures the text by value, because the expectation is kept in the model and called after
    // this function has returned.
    return [text](const QString& typed) { return typed.compare(text, Qt::CaseInsensitive) == 0; };
}

std::optional<QString> PasswordDialogModel::Validate() const {
    // Without an expectation any text is accepted, the empty one included, and judging Text() is
    // left to the caller.
    if (m_expected && !m_expected(m_text)) return QString::fromLatin1(kInvalidPasswordCapital);
    return std::nullopt;
}

bool PasswordDialogModel::TryAccept(Interaction& interaction) {
    if (std::optional<QString> refusal = Validate()) {
        interaction.ShowError(*refusal);
        return false;
    }
    return true;
}

void StorePassword(Tdb& per, const QString& employeeLink, const QString& plain) {
    // Positions the table first, since Current() below supplies the record to change. HashPassword
    // can throw, and does so before UpdateImage, so the old password then remains.
    per.LocateForEdit(Value(employeeLink));
    Record image = *per.Current();
    image.Set(Per::Password, Value(HashPassword(plain)));
    (void)per.UpdateImage(image);
}

}  // namespace horvik
