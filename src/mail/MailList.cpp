/*
 * Turns Mail or Sent records into display rows for one viewer and records the first reading of a
 * message. ReadMailRows scans a table, drops what VisibleTo or the caller's filter rejects and
 * resolves employee links into text, so the rows are a snapshot that FindMailRow can search
 * without the table. MarkMailRead works on the stored record instead, and rows read earlier do not
 * change with it.
 */
#include "mail/MailList.h"

#include "core/Link.h"
#include "mail/MailOwner.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/schema/AdminTables.h"

#include <algorithm>

namespace horvik {

// The archive's records are read with the Mail field positions.
static_assert(static_cast<int>(Mail::Msg) == static_cast<int>(Sent::Msg) &&
              static_cast<int>(Mail::Private) == static_cast<int>(Sent::Private));

// A value outside 0 to 2 gives an empty string, so a bad stored priority cannot index past the
// name table.
QString PriorityName(int priority) {
    if (priority < 0 || priority > 2) return {};
    return QString::fromLatin1(kPriorityNames[priority]);
}

// The steps add up: 0 is plain, 1 is bold, 2 is bold and red.
PriorityLook LookOfPriority(int priority) { return {priority >= 1, priority >= 2}; }

bool VisibleTo(const Record& message, const QString& viewer) {
    return !message.Bool(Mail::Private) || SameLink(message.Text(Mail::From), viewer) ||
           SameLink(message.Text(Mail::To), viewer);
}

std::vector<MailRow> ReadMailRows(Tdb& table, const EmployeeTexts& employees, const QString& viewer,
                                  RecipientText recipient, const std::function<bool(const Record&)>& filter) {
    std::vector<MailRow> rows;
    // The link breaks ties between messages with the same sending time, which keeps their order
    // stable. A skipped record also returns true, so the scan goes on to the next one.
    table.Scan(Query().OrderBy(Mail::AddDate).OrderBy(Mail::Link), [&](const Record& r) {
        if (!VisibleTo(r, viewer) || (filter && !filter(r))) return true;
        MailRow row;
        row.link = r.Text(Mail::Link);
        row.received = r.Bool(Mail::Read);
        row.priority = static_cast<int>(r.Int(Mail::Priority));
        row.date = r.Date(Mail::AddDate);
        row.anonymous = r.Bool(Mail::Anonymous);
        // The real sender stays in the row even when the shown name is anonymous, because the edit
        // and delete checks compare this link with the owner.
        row.fromLink = r.Text(Mail::From);
        row.from = row.anonymous ? QString::fromLatin1(kAnonymousSender) : employees.Display(row.fromLink);
        row.toLink = r.Text(Mail::To);
        row.to = recipient == RecipientText::Name ? employees.Name(row.toLink) : employees.Display(row.toLink);
        row.subject = r.Text(Mail::Subject);
        row.isPrivate = r.Bool(Mail::Private);
        row.text = r.Text(Mail::Msg);
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

int FindMailRow(const std::vector<MailRow>& rows, const QString& link) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (SameLink(rows[i].link, link)) return static_cast<int>(i);
    }
    return -1;
}

bool MarkMailRead(DataModule& data, const QString& mailLink) {
    Database& db = data.Db();
    Transaction tx(db);
    Tdb& mail = data.Mail();
    std::optional<Record> stored = mail.First(Query().Equals(Mail::Link, mailLink));
    // A message already read, perhaps by another workstation, ends here, so no second copy is
    // filed in Sent.
    if (!stored || stored->Bool(Mail::Read)) return false;
    Record image = *stored;
    image.Set(Mail::Read, Value(true));
    image.Set(Mail::ReadDate, Value(db.CurrentTime()));
    (void)mail.UpdateImage(image, {}, false);

    Tdb& sent = data.Sent();
    Record copy = sent.NewImage();
    // Fields are copied by position, which relies on both tables sharing one field list. That also
    // copies the message's own link, so it is cleared before AllocateLink gives the copy a new
    // one.
    for (int i = 0; i < copy.Size(); ++i) copy.Set(i, image.Get(i));
    copy.Set(Sent::Link, Value(QString()));
    sent.AllocateLink(copy);
    sent.PostDirect(copy, std::nullopt);
    tx.Commit();
    return true;
}

}  // namespace horvik
