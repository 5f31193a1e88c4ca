#pragma once

#include "access/IdentifyDialog.h"
#include "timeclock/Punch.h"

#include <QString>

#include <functional>

namespace horvik {

class DataModule;

// Opening the mail of the employee who just punched. A punch that checked no password proves nothing of
// who stands at the clock, so when log-in asks one, the employee's own password comes first; else anybody
// could read another's private mail.
struct PunchedMailPorts {
    // Asks for a password that must meet the expectation; false for Cancel.
    std::function<bool(const PasswordDialogModel::Expectation&)> askPassword;
    // Opens the mail of the employee.
    std::function<void(const QString& employee)> open;
};

// Wraps the punches' identification to learn whether it checked a password, and sets their openMail.
void ConnectPunchedMail(PunchPorts& ports, DataModule& data, const Record& configuration,
                        const PasswordSettings& passwords, PunchedMailPorts mail);

// The expectation of the employee's stored password.
[[nodiscard]] PasswordDialogModel::Expectation EmployeePassword(DataModule& data, const QString& employee,
                                                                const PasswordSettings& passwords);

}  // namespace horvik
