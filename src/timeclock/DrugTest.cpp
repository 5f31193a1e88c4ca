/*
 * Tells a punching employee of a drug test when a drawn number selects him, and leaves a record of
 * the notice. One text is built and then used three times: shown as a timed message, written to
 * the system log and, when the location names a recipient, sent as a private mail. The range and
 * message checks come first, so a punch that is not selected logs and mails nothing.
 */
#include "timeclock/DrugTest.h"

#include "access/BuiltInProfiles.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "timeclock/Punch.h"

namespace horvik {

namespace {

constexpr int kNotificationSeconds = 120;

// The administrator: an active employee of the ADMIN profile.
QString AdministratorLink(DataModule& data) {
    std::optional<Record> profile = data.Sp().First(Query().Equals(SP::ID, QString::fromLatin1(kAdminProfileId)));
    if (!profile) return {};
    QString link;
    // Returning false ends the scan, so the first active employee in link order wins; with none
    // active the link stays empty.
    data.Per().Scan(Query().Equals(Per::Sec, profile->Text(SP::Link)).OrderBy(Per::Link), [&link](const Record& e) {
        if (!e.Bool(Per::Active)) return true;
        link = e.Text(Per::Link);
        return false;
    });
    return link;
}

}  // namespace

QString DrugTestText(const QString& employeeName, const QString& message) {
    // The cut covers heading and name together: the heading takes 28 characters, which leaves 60
    // for the name.
    return (QString::fromLatin1(kDrugTestHeading) + employeeName).left(kDrugTestFirstLine) +
           QStringLiteral("\r\n\r\n") + message;
}

bool DrugTestDraw(const PunchContext& context, const Record& employee, LogCode code) {
    const Record& loc = context.Location();
    const int draw = context.DrawPercent();
    // Both ends count: 0 to 4 selects five numbers, and a low above the high selects nobody.
    if (draw < loc.Int(Loc::TestLow) || draw > loc.Int(Loc::TestHigh)) return false;
    const QString message = loc.Text(Loc::TestMsg);
    if (message.isEmpty()) return false;
    const QString text = DrugTestText(employee.Text(Per::Name), message);
    context.Ui().ShowTimedMessage({text, MessageKind::Information, kNotificationSeconds, true});
    DataModule& data = context.Data();
    data.Db().WriteLogEntry(static_cast<int>(code), QStringLiteral("per"), employee.Text(Per::Link), text);
    const QString notify = loc.Text(Loc::TestNotify);
    if (!Link::IsEmpty(notify)) {
        Record mail = data.Mail().NewImage();
        mail.Set(Mail::To, notify);
        mail.Set(Mail::From, AdministratorLink(data));
        mail.Set(Mail::Subject, QString::fromLatin1(kDrugTestSubject));
        mail.Set(Mail::Private, true);
        mail.Set(Mail::Priority, 0);
        mail.Set(Mail::Anonymous, false);
        mail.Set(Mail::Msg, text);
        data.Mail().InsertImage(mail);
    }
    return true;
}

}  // namespace horvik
