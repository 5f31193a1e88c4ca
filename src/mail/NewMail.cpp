/*
 * Counts an employee's unread mail and asks whether to read it now. Tick repeats the question on
 * later calls while unread mail remains, until a No sets the declined flag, which LoggedIn clears.
 */
#include "mail/NewMail.h"

#include "access/AccessControl.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "timeclock/Punch.h"

namespace horvik {

int CountNewMail(DataModule& data, const QString& employee) { return CountUnreadMail(data, employee); }

QString NewMailQuestion(int count) {
    return QString::fromLatin1(kNewMailQuestion).replace(QStringLiteral("%d"), QString::number(count));
}

NewMailNotice::NewMailNotice(DataModule& data, Interaction& ui, std::function<void(const QString&)> open)
    : m_data(data), m_ui(ui), m_open(std::move(open)) {}

bool NewMailNotice::Tick(bool showMail, const QString& loggedIn) {
    // These conditions are tested before counting, so a quiet notice does not query the mail.
    if (!showMail || m_declined || Link::IsEmpty(loggedIn)) return false;
    const int count = CountNewMail(m_data, loggedIn);
    if (count <= 0) return false;
    if (m_ui.Question(NewMailQuestion(count), true)) {
        if (m_open) m_open(loggedIn);
    } else {
        m_declined = true;
    }
    return true;
}

}  // namespace horvik
