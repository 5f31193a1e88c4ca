#include "access/IdentifyDialog.h"

#include "access/CurrentUser.h"
#include "access/Lookups.h"
#include "core/Interaction.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

namespace horvik {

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

IdentifyDialogModel::IdentifyDialogModel(CurrentUser& user, const Record& configuration,
                                         const PasswordSettings& passwords, IdentifyPurpose purpose,
                                         const QString& preselect, const PunchFilter& punchFilter)
    : m_user(user), m_passwords(passwords), m_purpose(purpose) {
    const bool managerClockout = user.IsGranted(QStringLiteral("MANAGERCLOCKOUT"));
    m_asksPassword =
        LocationAsksPassword(configuration, purpose) && !(managerClockout && purpose != IdentifyPurpose::LogIn);
    m_usesFingerprint = user.Workstation().fingerprintReader != 0 && !managerClockout;
    for (Record& employee : AllEmployees(user.Data())) {
        const bool listed = purpose == IdentifyPurpose::LogIn || !punchFilter ? employee.Bool(Per::Active)
                                                                              : punchFilter(purpose, employee);
        if (listed) m_employees.push_back(std::move(employee));
    }
    if (!preselect.isEmpty()) (void)Select(preselect);
}

bool IdentifyDialogModel::Select(const QString& link) {
    for (std::size_t i = 0; i < m_employees.size(); ++i) {
        if (m_employees[i].Text(Per::Link).compare(link, Qt::CaseInsensitive) == 0) {
            m_selected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool IdentifyDialogModel::SelectById(const QString& id) {
    for (std::size_t i = 0; i < m_employees.size(); ++i) {
        if (!id.isEmpty() && m_employees[i].Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) {
            m_selected = static_cast<int>(i);
            return true;
        }
    }
    m_selected = -1;
    return false;
}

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
    if (!admin.isEmpty()) return sec.compare(admin, Qt::CaseInsensitive) == 0;
    std::optional<Record> profile = FindProfile(m_user.Data(), sec);
    return profile && profile->Text(SP::ID).compare(QString::fromLatin1(kAdminProfileId), Qt::CaseInsensitive) == 0;
}

IdentifyDialogModel::Check IdentifyDialogModel::Run() const {
    const Record* employee = Selected();
    if (employee == nullptr) return {{QString::fromLatin1(kEnterEmployeeId)}, false};
    if (!m_asksPassword) return {};
    if (m_password.isEmpty()) return {{QString::fromLatin1(kEnterPassword)}, false};
    if (PasswordMatches(employee->Text(Per::Password), m_password, m_passwords.scrambleKey)) return {{}, true};
    if (IsAdminProfile(*employee) && m_passwords.MatchesMasterPassword(m_password)) return {};
    Check refused{{QString::fromLatin1(kInvalidPassword)}, false};
    if (m_user.Workstation().sampleDatabase) refused.messages << QString::fromLatin1(kDemoPasswordNote);
    return refused;
}

QStringList IdentifyDialogModel::Validate() const { return Run().messages; }

bool IdentifyDialogModel::TryAccept(Interaction& interaction) {
    const Check check = Run();
    for (const QString& message : check.messages) interaction.ShowError(message);
    if (!check.messages.isEmpty()) return false;
    const Record* employee = Selected();
    if (check.ownPassword && NeedsRehash(employee->Text(Per::Password))) {
        StorePassword(m_user.Data().Per(), employee->Text(Per::Link), m_password);
    }
    return true;
}

PasswordDialogModel::Expectation PasswordDialogModel::EqualTo(const QString& text) {
    return [text](const QString& typed) { return typed.compare(text, Qt::CaseInsensitive) == 0; };
}

std::optional<QString> PasswordDialogModel::Validate() const {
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
    per.LocateForEdit(Value(employeeLink));
    Record image = *per.Current();
    image.Set(Per::Password, Value(HashPassword(plain)));
    (void)per.UpdateImage(image);
}

}  // namespace horvik
