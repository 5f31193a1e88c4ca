#pragma once

#include "mail/MailList.h"
#include "reports/listview/TRView.h"

#include <QString>

#include <memory>

namespace horvik {

class EmployeeTexts;
class FormulaEnvironment;
class Settings;

// The mail screen's list (Mail, recipients by name) or the archive screen's (Sent, recipients by
// display text) as a list view of that screen's form: Received, Priority, Date, From, To, Subject and
// Private shown; the recipient link, the anonymous flag, the message number, the sender link and the
// text hidden. From shows "Anonymous" for an anonymous message. Only the messages the owner may see
// are listed, by sending time and link; the privacy rule is a record filter, not formula text.
[[nodiscard]] std::unique_ptr<TRView> MailListView(FormulaEnvironment& env, Tdb& table,
                                                   std::shared_ptr<const EmployeeTexts> employees, const QString& owner,
                                                   RecipientText recipient, Settings* layoutStore = nullptr);

}  // namespace horvik
