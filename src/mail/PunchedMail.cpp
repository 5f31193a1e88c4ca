/*
 * Ties the mail screen to the punch ports so that a password checked while identifying is not
 * asked for again before the mail opens.
 */
#include "mail/PunchedMail.h"

#include "access/Lookups.h"
#include "access/Passwords.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <memory>

namespace horvik {

PasswordDialogModel::Expectation EmployeePassword(DataModule& data, const QString& employee,
                                                  const PasswordSettings& passwords) {
    const std::optional<Record> e = FindEmployee(data, employee);
    const QString stored = e ? e->Text(Per::Password) : QString();
    const QString key = passwords.scrambleKey;
    // Everything is captured by value, so the check can outlive this call. For an unknown employee
    // it rejects whatever is typed.
    return [found = e.has_value(), stored, key](const QString& typed) {
        return found && PasswordMatches(stored, typed, key);
    };
}

void ConnectPunchedMail(PunchPorts& ports, DataModule& data, const Record& configuration,
                        const PasswordSettings& passwords, PunchedMailPorts mail) {
    // Shared by both callbacks: each identification overwrites it, and openMail reads the latest
    // result.
    auto checked = std::make_shared<bool>(false);
    // The earlier port is copied first, since the replacement calls it.
    auto identify = ports.identify;
    ports.identify = [identify, checked](IdentifyPurpose purpose, const QString& preselect) {
        IdentifyResult result = identify ? identify(purpose, preselect) : IdentifyResult{};
        *checked = result.ok && result.passwordChecked;
        return result;
    };
    // The data module and the configuration are held by reference and must outlive the ports.
    ports.openMail = [&data, &configuration, passwords, mail = std::move(mail), checked](const QString& employee) {
        if (!*checked && configuration.Bool(Loc::BoLoginPwd)) {
            // Without a password prompt to call, the mail stays closed.
            if (!mail.askPassword || !mail.askPassword(EmployeePassword(data, employee, passwords))) return;
        }
        if (mail.open) mail.open(employee);
    };
}

}  // namespace horvik
