#pragma once

#include "access/BuiltInProfiles.h"
#include "access/Passwords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace horvik {

class DataModule;

inline constexpr const char* kChangeAdminPasswordWarning = "Warning: You should change the administrator password.";
inline constexpr const char* kAdministratorId = "ADMIN";

// The administrator as start-up found or made it.
struct AdministratorCheck {
    QString link;
    // Its password still verifies against the initial administrator password: warn.
    bool initialPassword = false;
    // Its fingerprint templates, for the enrolment reminder at log-in.
    QByteArray fpt;
    QByteArray fptDp;
};

inline constexpr const char* kLastAdministrator = "The last administrator cannot be removed.";

// The administrator is an active employee of the ADMIN profile. When there is none, the employee "ADMIN"
// is made one (or made, when missing) with the initial administrator password, at the current location.
// From then on the employee table guards the last one (GuardLastAdministrator).
AdministratorCheck EnsureAdministrator(DataModule& data, const BuiltInProfiles& profiles, std::uint16_t location,
                                       const PasswordSettings& passwords);

// The employee table refuses, on every update and delete, to lose its last active employee of the ADMIN
// profile (deleted, made inactive or given another profile) with "The last administrator cannot be
// removed.": the next start-up would make one again with the initial password. The security profiles
// refuse a delete for the reasons of ProfileDeleteRefusal (built in, or held by an employee). Bulk
// rebuilds, which switch audit stamping off and replace whole tables, are not held to either.
void GuardLastAdministrator(DataModule& data);

// What start-up knows when it chooses who is logged in.
struct StartupLoginInputs {
    int fingerprintReader = 0;  // 0 none, 1 GrFinger (FPT), 2 DigitalPersona (FptDP)
    // The L parameter of the command line: an employee ID and a password.
    std::optional<QString> commandLineId;
    QString commandLinePassword;
    bool sampleJustRefreshed = false;  // the demo data was rebuilt at this start
    QString workstationLoginLink;      // "Auto Log in this employee at startup"
    // Whether a print counts as enrolled on the configured reader: one it loads. Unset: any print of
    // more than one byte.
    std::function<bool(const QByteArray& print)> enrolled;
};

struct StartupLogin {
    QString link;          // who is logged in; empty for nobody
    QStringList messages;  // to show, as errors, in this order
};

inline constexpr const char* kEnrollAdminFingerprint = "Please enroll the Administrator fingerprint ASAP.";
inline constexpr const char* kDemoEmployeeLink = "000000000001";

// The log-in at start-up, first match wins: the administrator on a database of at most one employee; the
// L parameter; the workstation's log-in employee. While a configured reader has no print of the
// administrator's, the enrolment notice comes first, and nobody is logged in for it without a password.
// A password of an older stored form that passes is replaced by its hash.
StartupLogin ChooseStartupLogin(DataModule& data, const AdministratorCheck& administrator,
                                const StartupLoginInputs& inputs, const PasswordSettings& passwords);

}  // namespace horvik
