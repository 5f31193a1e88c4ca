#pragma once

#include "mail/MailDraft.h"
#include "mail/MailList.h"
#include "mail/MailOwner.h"
#include "store/screens/BrowScr.h"  // kDeleteQuestion, the question of every record screen

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class Interaction;

inline constexpr const char* kMailCaption = "EMail";
inline constexpr const char* kMailCaptionFor = "EMail for ";
inline constexpr const char* kNotAllowedToSend = "You are not allowed to send mail.";
inline constexpr const char* kNoMessageToReply = "No message to reply to.";
inline constexpr const char* kReplyDisabled = "Reply to email is disabled in your security profile.";
inline constexpr const char* kReplyRecordNotFound = "Reply record not found.";
inline constexpr const char* kNoAnonymousReply = "You may not reply to an anonymous message";
inline constexpr const char* kQuoteQuestion = "Quote original message ?";
inline constexpr const char* kNoMessageToEdit = "No message to edit.";
inline constexpr const char* kMustBeFromYou = "Message must be from you to edit.";
inline constexpr const char* kMustBeToOrFromYou = "Message must be to or from you to delete.";

// The mail screen of one owner: the list of the messages he may see, the selected message, and the
// screen's commands under his profile's Mail rights. Refusals are shown through the interaction and
// leave the screen as it was.
class MailScreen {
public:
    MailScreen(DataModule& data, Interaction& ui);

    // Takes another owner (or the same again) and fills the list.
    void Open(MailOwner owner);
    [[nodiscard]] QString Caption() const;
    [[nodiscard]] const MailOwner& Owner() const { return m_owner; }
    [[nodiscard]] const EmployeeTexts& Employees() const { return *m_employees; }

    // Reads the list again; the selection stays on the same message where it is still listed.
    void Refresh();
    [[nodiscard]] const std::vector<MailRow>& Rows() const { return m_rows; }
    [[nodiscard]] int FindRow(const QString& link) const;
    [[nodiscard]] int Current() const { return m_current; }
    [[nodiscard]] const MailRow* CurrentRow() const;
    // The text box below the list.
    [[nodiscard]] QString CurrentText() const;
    // A click on a row: selects it, and a message to the owner that is not yet received is read.
    void Click(int row);
    // Moves the selection without reading the message.
    void Select(int row);

    // The edit page of a new message, or nothing after a refusal.
    [[nodiscard]] std::optional<MailDraft> Add();
    // A reply to the selected message. width: the characters a quoted line may hold.
    [[nodiscard]] std::optional<MailDraft> Reply(int width) { return ReplyTo(CurrentRow(), width); }
    // A reply to a row as it was listed, which may be gone from the table since (nullptr: none selected).
    [[nodiscard]] std::optional<MailDraft> ReplyTo(const MailRow* row, int width);
    [[nodiscard]] std::optional<MailDraft> Edit();
    // Deletes the selected message after the question; true when it was deleted.
    bool Delete();

private:
    [[nodiscard]] bool Refuse(const char* text) const;

    DataModule& m_data;
    Interaction& m_ui;
    MailOwner m_owner;
    std::unique_ptr<EmployeeTexts> m_employees;
    std::vector<MailRow> m_rows;
    int m_current = -1;
};

// Whether the owner may delete a message: with the delete right when he sent or received it, and any
// message with "Mail Delete All", which needs no delete right.
[[nodiscard]] bool MayDeleteMail(const MailRights& rights, const QString& owner, const MailRow& message);

}  // namespace horvik
