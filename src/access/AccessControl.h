#pragma once

#include "access/IdentifyDialog.h"
#include "access/Passwords.h"

#include <QString>

#include <functional>

namespace horvik {

class CurrentUser;
class Interaction;

inline constexpr const char* kMustLogInQuestion =
    "Sorry.  You must be logged in for this option.\rWould you like to log in now ?";
inline constexpr const char* kNoSecurityQuestion =
    "Sorry.  You don't have required security for this option.\rTry logging in as another user ?";
inline constexpr const char* kNewMailQuestion = "You have %d new Email messages.  Read now ?";
inline constexpr const char* kLogInBeforeChange = "You must log in before you can change your password";
inline constexpr const char* kCurrentPasswordPrompt = "Enter current password:";
inline constexpr const char* kNewPasswordPrompt = "Enter NEW password:";
inline constexpr const char* kRepeatPasswordPrompt = "Re-enter NEW password:";
inline constexpr const char* kPasswordsDoNotMatch = "New passwords do not match";

struct IdentifyResult {
    bool ok = false;
    QString link;
    // The employee proved who he is: his password or his finger was asked.
    bool passwordChecked = false;
};

struct PasswordEntry {
    bool ok = false;
    QString text;
};

enum class PasswordChange { Changed, Cancelled, NotLoggedIn, Mismatch };

// The two entries of a new password must be equal, compared exactly; then the password is stored.
[[nodiscard]] PasswordChange SetNewPassword(Tdb& per, const QString& employeeLink, const QString& first,
                                            const QString& second);

// The operations that ask the person at the workstation who they are: the identity and password
// dialogs (shown through the interaction port), the rights check with its offer to log in, the Log In
// command and the password change.
class AccessControl {
public:
    // configuration: the Current location's record, which stays where it is for the life of this object.
    AccessControl(CurrentUser& user, const Record& configuration, PasswordSettings passwords, Interaction& interaction);

    // Filled by the time-keeping engine: who may be punched for what.
    PunchFilter punchFilter;
    // Filled by the mail: the unread messages of an employee, and opening them.
    std::function<int(const QString& employeeLink)> unreadMailCount;
    std::function<void()> openMail;

    [[nodiscard]] IdentifyResult IdentifyEmployee(IdentifyPurpose purpose, const QString& preselect = QString());
    // "Password Entry" with the prompt (or "Enter your password"); with an expectation OK is refused
    // with "Invalid Password" until it is met.
    [[nodiscard]] PasswordEntry AskPassword(const QString& prompt, PasswordDialogModel::Expectation expected = {});
    // The right, or the offer to log in (again) while it is refused. Never logs anybody out; a refused
    // log-in leaves the previous user in place.
    [[nodiscard]] bool CheckRight(const QString& name);
    // The Log In command; true when the dialog ended with OK.
    bool LogInPrompt();
    // After a log-in: "You have N new Email messages.  Read now ?" when the employee has unread mail,
    // a Yes opening it.
    void OfferNewMail();
    PasswordChange ChangePassword();

    [[nodiscard]] const PasswordSettings& Passwords() const { return m_passwords; }
    void SetPasswords(const PasswordSettings& passwords) { m_passwords = passwords; }

private:
    CurrentUser& m_user;
    const Record& m_configuration;
    PasswordSettings m_passwords;
    Interaction& m_interaction;
};

}  // namespace horvik
