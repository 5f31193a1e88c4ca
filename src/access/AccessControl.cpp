/*
 * Asks people who they are, lets them log in when a right is missing, and changes their passwords.
 * Each dialog is a model built here and run through the Interaction; a cancelled one comes back as
 * an empty result, which callers detect by its ok field. A rights check may lead through the login
 * prompt to the identify dialog, and the login it makes stays in the shared CurrentUser whatever
 * the check then returns.
 */
#include "access/AccessControl.h"

#include "access/CurrentUser.h"
#include "access/Lookups.h"
#include "core/Interaction.h"
#include "store/DataModule.h"
#include "store/schema/PerTable.h"

namespace horvik {

PasswordChange SetNewPassword(Tdb& per, const QString& employeeLink, const QString& first, const QString& second) {
    if (first != second) return PasswordChange::Mismatch;
    StorePassword(per, employeeLink, first);
    return PasswordChange::Changed;
}

AccessControl::AccessControl(CurrentUser& user, const Record& configuration, PasswordSettings passwords,
                             Interaction& interaction)
    : m_user(user), m_configuration(configuration), m_passwords(std::move(passwords)), m_interaction(interaction) {}

IdentifyResult AccessControl::IdentifyEmployee(IdentifyPurpose purpose, const QString& preselect) {
    IdentifyDialogModel model(m_user, m_configuration, m_passwords, purpose, preselect, punchFilter);
    if (!m_interaction.RunDialog(model)) return {};
    return {true, model.SelectedLink(), model.AsksPassword() || model.UsesFingerprint()};
}

PasswordEntry AccessControl::AskPassword(const QString& prompt, PasswordDialogModel::Expectation expected) {
    PasswordDialogModel model(prompt, std::move(expected));
    if (!m_interaction.RunDialog(model)) return {};
    return {true, model.Text()};
}

bool AccessControl::CheckRight(const QString& name) {
    if (m_user.IsGranted(name)) return true;
    // Someone who logs in but lacks the right is asked again, now with the question for a
    // logged-in user. The loop ends only when the right is granted or a question or the login is
    // declined.
    for (;;) {
        const char* question = m_user.IsLoggedIn() ? kNoSecurityQuestion : kMustLogInQuestion;
        if (!m_interaction.Question(QString::fromLatin1(question), true)) return false;
        if (!LogInPrompt()) return false;
        if (m_user.IsGranted(name)) return true;
    }
}

bool AccessControl::LogInPrompt() {
    const IdentifyResult chosen = IdentifyEmployee(IdentifyPurpose::LogIn);
    if (!chosen.ok) return false;
    // The previous user is logged out only after the dialog succeeded, so cancelling it leaves him
    // logged in. Links that differ only in case are the same person.
    if (m_user.IsLoggedIn() && m_user.Link().compare(chosen.link, Qt::CaseInsensitive) != 0) m_user.LogOut();
    m_user.LogIn(chosen.link);
    OfferNewMail();
    return true;
}

void AccessControl::OfferNewMail() {
    if (!m_user.IsLoggedIn()) return;
    // The callback is optional; without it the count is 0 and no question is asked.
    const int unread = unreadMailCount ? unreadMailCount(m_user.Link()) : 0;
    if (unread <= 0) return;
    const QString question = QString::fromLatin1(kNewMailQuestion).replace(QStringLiteral("%d"), QString::number(unread));
    if (m_interaction.Question(question, true) && openMail) openMail();
}

PasswordChange AccessControl::ChangePassword() {
    std::optional<Record> employee = m_user.IsLoggedIn() ? FindEmployee(m_user.Data(), m_user.Link()) : std::nullopt;
    if (!employee) {
        m_interaction.ShowError(QString::fromLatin1(kLogInBeforeChange));
        return PasswordChange::NotLoggedIn;
    }
    const QString stored = employee->Text(Per::Password);
    if (!stored.isEmpty()) {
        const QString key = m_passwords.scrambleKey;
        auto isCurrent = [stored, key](const QString& typed) { return PasswordMatches(stored, typed, key); };
        // Only ok is looked at here, so this step relies on the dialog to apply the check before
        // it accepts. An employee with no stored password skips it. Nothing is stored until both
        // new entries are in, so cancelling at any prompt keeps the old password.
        if (!AskPassword(QString::fromLatin1(kCurrentPasswordPrompt), isCurrent).ok) return PasswordChange::Cancelled;
    }
    const PasswordEntry first = AskPassword(QString::fromLatin1(kNewPasswordPrompt));
    if (!first.ok) return PasswordChange::Cancelled;
    const PasswordEntry second = AskPassword(QString::fromLatin1(kRepeatPasswordPrompt));
    if (!second.ok) return PasswordChange::Cancelled;
    const PasswordChange result = SetNewPassword(m_user.Data().Per(), m_user.Link(), first.text, second.text);
    if (result == PasswordChange::Mismatch) m_interaction.ShowError(QString::fromLatin1(kPasswordsDoNotMatch));
    return result;
}

}  // namespace horvik
