#pragma once

#include "access/Passwords.h"
#include "core/Interaction.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace horvik {

class CurrentUser;
class Tdb;

enum class IdentifyPurpose { ClockIn, ClockOut, SwitchJobs, PauseTime, ResumeTime, LogIn };

[[nodiscard]] QString PurposeCaption(IdentifyPurpose purpose);

// Which employees a punch may be made for (who may clock in, out, switch, pause or resume); the
// time-keeping engine supplies it. Without it, and always for Log In, the list holds the active employees.
using PunchFilter = std::function<bool(IdentifyPurpose, const Record& employee)>;

// Messages inside the identity dialogs.
inline constexpr const char* kEnterEmployeeId = "Please enter your employee ID.";
inline constexpr const char* kEnterPassword = "Please enter your password.";
inline constexpr const char* kInvalidPassword = "Invalid password";
inline constexpr const char* kDemoPasswordNote =
    "NOTE: You are using the DEMO data.\r\rBy default all employee passwords are the same as the Employee ID";
inline constexpr const char* kPasswordPrompt = "Enter your password";

// The identity dialog: who is punching or logging in, with a password when the Current location asks
// for one. The window shows the panels and binds the choice and the typed password; OK calls TryAccept,
// and the dialog ends with OK once that accepts.
class IdentifyDialogModel final : public DialogModel {
public:
    // configuration: the Current location's record; preselect: the employee of the selected row of the
    // clocked-in list (empty for none), chosen when that employee is in the list.
    IdentifyDialogModel(CurrentUser& user, const Record& configuration, const PasswordSettings& passwords,
                        IdentifyPurpose purpose, const QString& preselect = QString(),
                        const PunchFilter& punchFilter = {});

    [[nodiscard]] QString DialogName() const override { return Caption(); }
    [[nodiscard]] IdentifyPurpose Purpose() const { return m_purpose; }
    [[nodiscard]] QString Caption() const { return PurposeCaption(m_purpose); }
    [[nodiscard]] bool AsksPassword() const { return m_asksPassword; }
    // The password box, whatever the location says (the headless door always asks).
    void RequirePassword() { m_asksPassword = true; }
    [[nodiscard]] QString PasswordPrompt() const { return QString::fromLatin1(kPasswordPrompt); }
    // With a fingerprint reader, and unless MANAGERCLOCKOUT is granted, the finger identifies instead.
    [[nodiscard]] bool UsesFingerprint() const { return m_usesFingerprint; }
    [[nodiscard]] const std::vector<Record>& Employees() const { return m_employees; }

    // Chooses an employee of the list by link or by ID (ignoring case); false when it is not listed.
    bool Select(const QString& link);
    bool SelectById(const QString& id);
    [[nodiscard]] QString SelectedLink() const;
    void SetPassword(const QString& typed) { m_password = typed; }

    // The messages that keep the dialog open, in the order they are shown; empty when OK is accepted.
    [[nodiscard]] QStringList Validate() const;
    // OK: shows each refusal as an error and stays, or accepts. Accepting a password of an older stored
    // form replaces it by its hash.
    bool TryAccept(Interaction& interaction);

private:
    [[nodiscard]] const Record* Selected() const;
    [[nodiscard]] bool IsAdminProfile(const Record& employee) const;

    // The verdict of OK, and whether the employee's own stored password was the one that matched.
    struct Check {
        QStringList messages;
        bool ownPassword = false;
    };
    [[nodiscard]] Check Run() const;

    CurrentUser& m_user;
    PasswordSettings m_passwords;
    IdentifyPurpose m_purpose;
    bool m_asksPassword = false;
    bool m_usesFingerprint = false;
    std::vector<Record> m_employees;
    int m_selected = -1;
    QString m_password;
};

inline constexpr const char* kPasswordEntryCaption = "Password Entry";
inline constexpr const char* kInvalidPasswordCapital = "Invalid Password";

// The password-only dialog: a prompt and a password box. With an expectation, OK is refused with
// "Invalid Password" until the typed text meets it.
class PasswordDialogModel final : public DialogModel {
public:
    using Expectation = std::function<bool(const QString& typed)>;

    explicit PasswordDialogModel(const QString& prompt = QString(), Expectation expected = {})
        : m_prompt(prompt.isEmpty() ? QString::fromLatin1(kPasswordPrompt) : prompt), m_expected(std::move(expected)) {}
    // The expectation of a plain text: equal, ignoring case.
    [[nodiscard]] static Expectation EqualTo(const QString& text);

    [[nodiscard]] static QString Caption() { return QString::fromLatin1(kPasswordEntryCaption); }
    [[nodiscard]] QString DialogName() const override { return Caption(); }
    [[nodiscard]] const QString& Prompt() const { return m_prompt; }
    void SetText(const QString& typed) { m_text = typed; }
    [[nodiscard]] const QString& Text() const { return m_text; }

    [[nodiscard]] std::optional<QString> Validate() const;
    bool TryAccept(Interaction& interaction);

private:
    QString m_prompt;
    Expectation m_expected;
    QString m_text;
};

// Writes an employee's new password in its stored form (empty stays empty) through the logged write
// path, which logs the change with the value masked. The record is read afresh, so that changes made
// meanwhile elsewhere are kept.
void StorePassword(Tdb& per, const QString& employeeLink, const QString& plain);

}  // namespace horvik
