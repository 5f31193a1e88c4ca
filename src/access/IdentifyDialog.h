#pragma once

#include "access/Passwords.h"
#include "core/Interaction.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace horvik {

class CurrentUser;
class DataModule;
class Tdb;

enum class IdentifyPurpose { ClockIn, ClockOut, SwitchJobs, PauseTime, ResumeTime, LogIn };

[[nodiscard]] QString PurposeCaption(IdentifyPurpose purpose);

// Why a punch may not be made for an employee: not listed at all (inactive, another department ...), or
// his state at the time clock does not fit the punch.
enum class PunchRefusal { None, NotListed, AlreadyClockedIn, NotClockedIn, Paused, NotPaused };

// Which employees a punch may be made for (who may clock in, out, switch, pause or resume), and why not
// the others; the time-keeping engine supplies it. Without it, and always for Log In, the list holds the
// active employees.
class PunchFilter {
public:
    using Reason = std::function<PunchRefusal(IdentifyPurpose, const Record& employee)>;

    PunchFilter() = default;
    explicit PunchFilter(Reason reason) : m_reason(std::move(reason)) {}
    // A filter that only tells whether an employee is offered.
    template <typename Offers>
    requires(!std::is_same_v<std::remove_cvref_t<Offers>, PunchFilter> &&
             std::is_invocable_r_v<bool, const Offers&, IdentifyPurpose, const Record&>)
        PunchFilter(Offers offers)  // NOLINT(google-explicit-constructor): a yes/no filter reads as one
        : m_reason([offers = std::move(offers)](IdentifyPurpose purpose, const Record& employee) {
              return offers(purpose, employee) ? PunchRefusal::None : PunchRefusal::NotListed;
          }) {}

    explicit operator bool() const { return static_cast<bool>(m_reason); }
    [[nodiscard]] bool operator()(IdentifyPurpose purpose, const Record& employee) const {
        return RefusalOf(purpose, employee) == PunchRefusal::None;
    }
    [[nodiscard]] PunchRefusal RefusalOf(IdentifyPurpose purpose, const Record& employee) const {
        return m_reason ? m_reason(purpose, employee) : PunchRefusal::None;
    }

private:
    Reason m_reason;
};

// Messages inside the identity dialogs.
inline constexpr const char* kEnterEmployeeId = "Please enter your employee ID.";
// A typed ID that no listed employee has; the ones with a name follow it.
inline constexpr const char* kNoEmployeeWithId = "No employee has the ID \"%1\".";
inline constexpr const char* kAlreadyClockedIn = "%1 is already clocked in.";
inline constexpr const char* kNotClockedIn = "%1 is not clocked in.";
inline constexpr const char* kIsPaused = "%1 is paused.";
inline constexpr const char* kIsNotPaused = "%1 is not paused.";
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
    // A typed ID that is not listed is refused at OK with the reason.
    bool Select(const QString& link);
    bool SelectById(const QString& id);
    [[nodiscard]] QString SelectedLink() const;
    void SetPassword(const QString& typed) { m_password = typed; }

    // The messages that keep the dialog open, in the order they are shown; empty when OK is accepted.
    [[nodiscard]] QStringList Validate() const;
    // OK without a window: the refusals, or empty when accepted. A wrong password is written to the Log;
    // accepting a password of an older stored form replaces it by its hash.
    [[nodiscard]] QStringList Accept();
    // OK: shows each refusal of Accept as an error and stays, or accepts.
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
    // Why the typed ID chose nobody.
    [[nodiscard]] QString TypedIdRefusal() const;

    CurrentUser& m_user;
    PasswordSettings m_passwords;
    IdentifyPurpose m_purpose;
    bool m_asksPassword = false;
    bool m_usesFingerprint = false;
    PunchFilter m_punchFilter;
    std::vector<Record> m_employees;
    int m_selected = -1;
    QString m_typedId;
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

// A wrong password typed for an employee, in the Log (code 27, the employee's link, where it was typed;
// never the typed text), so that guessing shows.
void LogFailedPassword(DataModule& data, const Record& employee, const QString& where);

// Writes an employee's new password in its stored form (empty stays empty) through the logged write
// path, which logs the change with the value masked. The record is read afresh, so that changes made
// meanwhile elsewhere are kept.
void StorePassword(Tdb& per, const QString& employeeLink, const QString& plain);

}  // namespace horvik
