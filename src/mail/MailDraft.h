#pragma once

#include "mail/MailOwner.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class DisplayFormats;
struct MailRow;

inline constexpr const char* kSelectRecipient = "You must select an employee or group to send the message to.";
inline constexpr const char* kCancelAdding = "Cancel adding this new record ?";
inline constexpr const char* kAnonymousShown = "ANONYMOUS";
inline constexpr const char* kGroupPickerCaption = "Select Employee Group";
inline constexpr const char* kReplyPrefix = "re: ";
inline constexpr int kSubjectLength = 30;
// Narrower than this a re-wrap would make no progress with long words.
inline constexpr int kMinimumWrapWidth = 20;

// The mail edit page: a new message (from the owner, private, to one employee or a group) or the
// owner's own message being edited. Send posts it.
class MailDraft {
public:
    // A new message with the edit page's defaults.
    MailDraft(DataModule& data, MailOwner owner);
    // The stored message, to be edited.
    static MailDraft ForEdit(DataModule& data, MailOwner owner, const Record& message);

    [[nodiscard]] bool IsNew() const { return m_editLink.isEmpty(); }
    [[nodiscard]] const MailOwner& Owner() const { return m_owner; }

    // A group replaces the single recipient, who is picked again once the group is empty.
    void SetGroup(std::vector<QString> links);
    [[nodiscard]] const std::vector<QString>& Group() const { return m_group; }
    [[nodiscard]] bool RecipientPickerEnabled() const { return m_group.empty(); }
    void SetRecipient(const QString& link) { m_to = link; }
    [[nodiscard]] const QString& Recipient() const { return m_to; }
    // Stored subjects hold 30 characters.
    void SetSubject(const QString& subject) { m_subject = subject.left(kSubjectLength); }
    [[nodiscard]] const QString& Subject() const { return m_subject; }
    void SetPriority(int priority) { m_priority = priority; }
    [[nodiscard]] int Priority() const { return m_priority; }
    void SetPrivate(bool isPrivate) { m_private = isPrivate; }
    [[nodiscard]] bool IsPrivate() const { return m_private; }
    [[nodiscard]] bool AnonymousEnabled() const { return !m_owner.rights.disableAnon; }
    // Ignored while the owner's profile disables anonymous mail.
    void SetAnonymous(bool anonymous) { m_anonymous = anonymous && AnonymousEnabled(); }
    [[nodiscard]] bool IsAnonymous() const { return m_anonymous; }
    // The sender box: "ANONYMOUS" while Anonymous is set, else the owner's display text.
    [[nodiscard]] QString SenderText(const EmployeeTexts& employees) const;
    void SetText(const QString& text) { m_text = text; }
    [[nodiscard]] const QString& Text() const { return m_text; }
    // Where the caret stands in the text (0: before everything).
    void SetCaret(int position) { m_caret = position; }
    [[nodiscard]] int Caret() const { return m_caret; }
    // Typing at the caret.
    void Type(const QString& typed);

    // The refusal text, or nothing when the message can be sent.
    [[nodiscard]] std::optional<QString> Validate() const;
    // Posts the message: one record per group member (each once) in one transaction, else the single
    // record; an edited message is updated. Returns the links written. Fails with Validate's text.
    std::vector<QString> Send();

private:
    DataModule& m_data;
    MailOwner m_owner;
    QString m_editLink;
    std::optional<Record> m_edited;
    std::vector<QString> m_group;
    QString m_to;
    QString m_subject;
    int m_priority = 0;
    bool m_private = true;
    bool m_anonymous = false;
    QString m_text;
    int m_caret = 0;
};

// The characters a quoted line may hold: the text box less 75 pixels, in characters of the box's font,
// and never under the minimum (a narrow box would otherwise wrap forever).
[[nodiscard]] int QuoteWidth(int boxPixels, int characterPixels);
// A reply's subject: kept when it begins with "re: ", else prefixed; cut to the stored length.
[[nodiscard]] QString ReplySubject(const QString& subject);
// Word-wraps every line to at most width characters (never under the minimum); a word longer than a
// line is cut.
[[nodiscard]] QStringList Rewrap(const QString& text, int width);
// The quoted original below an empty first line: seven hyphens, "On <date> <time> <sender> wrote:", an
// empty line and the original re-wrapped to width, each line after " >".
[[nodiscard]] QString QuoteBlock(const MailRow& original, const QString& senderText, const DisplayFormats& formats,
                                 int width);

}  // namespace horvik
