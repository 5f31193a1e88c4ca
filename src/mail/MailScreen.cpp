/*
 * Runs the mail commands of one owner on a list held in memory. Open sets the owner and Refresh
 * rebuilds the employee texts and rows; the commands then act on the selected index. Because the
 * list can be older than the table, replying, editing and deleting look the message up again by
 * link first. Add, ReplyTo and Edit only hand back a draft, and nothing is sent until the caller
 * does so.
 */
#include "mail/MailScreen.h"

#include "core/Interaction.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/schema/AdminTables.h"

namespace horvik {

// The texts are built at once because Employees() dereferences the pointer, possibly before Open
// is called.
MailScreen::MailScreen(DataModule& data, Interaction& ui)
    : m_data(data), m_ui(ui), m_employees(std::make_unique<EmployeeTexts>(data)) {}

void MailScreen::Open(MailOwner owner) {
    m_owner = std::move(owner);
    // Cleared before Refresh, which would otherwise look for the previous owner's selected message
    // in the new list.
    m_current = -1;
    Refresh();
}

QString MailScreen::Caption() const { return QString::fromLatin1(kMailCaptionFor) + m_owner.name; }

void MailScreen::Refresh() {
    // The link is copied out first, since CurrentRow points into the rows that are about to be
    // replaced. If the message is no longer listed, FindRow returns -1 and nothing is selected.
    const QString selected = CurrentRow() != nullptr ? CurrentRow()->link : QString();
    m_employees = std::make_unique<EmployeeTexts>(m_data);
    m_rows = ReadMailRows(m_data.Mail(), *m_employees, m_owner.link, RecipientText::Name);
    m_current = selected.isEmpty() ? -1 : FindRow(selected);
}

int MailScreen::FindRow(const QString& link) const { return FindMailRow(m_rows, link); }

// The pointer is valid only until the rows are read again or one is erased.
const MailRow* MailScreen::CurrentRow() const {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size())) return nullptr;
    return &m_rows[static_cast<std::size_t>(m_current)];
}

QString MailScreen::CurrentText() const { return CurrentRow() != nullptr ? CurrentRow()->text : QString(); }

void MailScreen::Click(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    m_current = row;
    MailRow& r = m_rows[static_cast<std::size_t>(row)];
    // Only the recipient's click counts as reading. A sender who looks at his own sent message
    // leaves it unread.
    if (r.received || !SameLink(r.toLink, m_owner.link)) return;
    (void)MarkMailRead(m_data, r.link);
    // Read now, or by another workstation just before: either way it is received.
    r.received = true;
}

void MailScreen::Select(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size())) m_current = row;
}

bool MailScreen::Refuse(const char* text) const {
    m_ui.ShowError(QString::fromLatin1(text));
    return false;
}

std::optional<MailDraft> MailScreen::Add() {
    if (!m_owner.rights.add) {
        (void)Refuse(kNotAllowedToSend);
        return std::nullopt;
    }
    return MailDraft(m_data, m_owner);
}

std::optional<MailDraft> MailScreen::ReplyTo(const MailRow* row, int width) {
    // The checks run in a fixed order and the first failure decides the text shown. This one must
    // come first because the later ones use the row.
    if (row == nullptr) {
        (void)Refuse(kNoMessageToReply);
        return std::nullopt;
    }
    if (!m_owner.rights.add) {
        (void)Refuse(kReplyDisabled);
        return std::nullopt;
    }
    if (!m_data.Mail().First(Query().Equals(Mail::Link, row->link))) {
        (void)Refuse(kReplyRecordNotFound);
        return std::nullopt;
    }
    if (row->anonymous) {
        (void)Refuse(kNoAnonymousReply);
        return std::nullopt;
    }
    // Asked only after every refusal has been ruled out, so the user never answers in vain.
    const bool quote = m_ui.Question(QString::fromLatin1(kQuoteQuestion), true);
    MailDraft draft(m_data, m_owner);
    draft.SetRecipient(row->fromLink);
    draft.SetSubject(ReplySubject(row->subject));
    if (quote) {
        draft.SetText(QuoteBlock(*row, m_employees->Display(row->fromLink), m_data.Db().Formats(), width));
    }
    // The caret goes before the quote, so the answer is typed above the original text.
    draft.SetCaret(0);
    return draft;
}

std::optional<MailDraft> MailScreen::Edit() {
    const MailRow* row = CurrentRow();
    if (row == nullptr) {
        (void)Refuse(kNoMessageToEdit);
        return std::nullopt;
    }
    if (!SameLink(row->fromLink, m_owner.link)) {
        (void)Refuse(kMustBeFromYou);
        return std::nullopt;
    }
    // The draft is built from the record as stored now, not from the listed row, so changes made
    // since the last Refresh are included.
    std::optional<Record> stored = m_data.Mail().First(Query().Equals(Mail::Link, row->link));
    if (!stored) {
        // Deleted meanwhile: it is no longer listed.
        Refresh();
        (void)Refuse(kNoMessageToEdit);
        return std::nullopt;
    }
    return MailDraft::ForEdit(m_data, m_owner, *stored);
}

// With only the delete right, a message from A to B may be deleted by A or B but not by C.
bool MayDeleteMail(const MailRights& rights, const QString& owner, const MailRow& message) {
    if (rights.deleteAll) return true;
    return rights.del && (SameLink(message.fromLink, owner) || SameLink(message.toLink, owner));
}

bool MailScreen::Delete() {
    const MailRow* row = CurrentRow();
    if (row == nullptr) return false;
    // The question comes before the rights check, so a user without the right is refused only
    // after saying yes.
    if (!m_ui.Question(QString::fromLatin1(kDeleteQuestion), false)) return false;
    if (!MayDeleteMail(m_owner.rights, m_owner.link, *row)) return Refuse(kMustBeToOrFromYou);
    Tdb& mail = m_data.Mail();
    std::optional<Record> stored = mail.First(Query().Equals(Mail::Link, row->link));
    // If the message has already gone from the table, only the row is removed and the call still
    // returns true.
    if (stored) {
        mail.SetCurrent(*stored);
        mail.DeleteLogged();
    }
    m_rows.erase(m_rows.begin() + m_current);
    // The index now points at the following message. Deleting the last of three rows moves it from
    // 2 to 1; deleting the only row gives -1, meaning no selection.
    if (m_current >= static_cast<int>(m_rows.size())) m_current = static_cast<int>(m_rows.size()) - 1;
    return true;
}

}  // namespace horvik
