/*
 * Holds a mail message while it is written, stores it, and prepares the subject and quoted text of
 * a reply. A draft starts empty or is filled from a stored message by ForEdit; Send then either
 * updates that message or inserts one record for each recipient. For a quote, QuoteWidth turns the
 * size of a box into a number of characters, and QuoteBlock wraps the original to such a width
 * through Rewrap.
 */
#include "mail/MailDraft.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/TextFormats.h"
#include "mail/MailList.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/schema/AdminTables.h"

#include <QRegularExpression>

#include <algorithm>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

MailDraft::MailDraft(DataModule& data, MailOwner owner) : m_data(data), m_owner(std::move(owner)) {}

MailDraft MailDraft::ForEdit(DataModule& data, MailOwner owner, const Record& message) {
    MailDraft draft(data, std::move(owner));
    draft.m_editLink = message.Text(Mail::Link);
    // The whole record is kept so that Send can start from it, and fields the draft does not hold
    // keep their values.
    draft.m_edited = message;
    draft.m_to = message.Text(Mail::To);
    draft.m_subject = message.Text(Mail::Subject);
    draft.m_priority = static_cast<int>(message.Int(Mail::Priority));
    draft.m_private = message.Bool(Mail::Private);
    draft.m_anonymous = message.Bool(Mail::Anonymous);
    draft.m_text = message.Text(Mail::Msg);
    return draft;
}

// Empty links are dropped and the first of equal ones is kept in its place: A, empty, B, A becomes
// A, B. Otherwise Send would store the message twice for A.
void MailDraft::SetGroup(std::vector<QString> links) {
    std::vector<QString> once;
    for (QString& link : links) {
        if (Link::IsEmpty(link)) continue;
        const bool seen =
            std::any_of(once.begin(), once.end(), [&link](const QString& l) { return SameLink(l, link); });
        if (!seen) once.push_back(std::move(link));
    }
    m_group = std::move(once);
}

// Anonymity changes only the name shown here; Send still stores the owner's link as the sender.
QString MailDraft::SenderText(const EmployeeTexts& employees) const {
    return m_anonymous ? QString::fromLatin1(kAnonymousShown) : employees.Display(m_owner.link);
}

void MailDraft::Type(const QString& typed) {
    // The caret may lie outside the text: at 50 in a text of 10 characters, typing 3 inserts at 10
    // and leaves the caret at 13.
    const int at = std::clamp(m_caret, 0, static_cast<int>(m_text.size()));
    m_text.insert(at, typed);
    m_caret = at + static_cast<int>(typed.size());
}

std::optional<QString> MailDraft::Validate() const {
    if (m_group.empty() && Link::IsEmpty(m_to)) return QString::fromLatin1(kSelectRecipient);
    return std::nullopt;
}

std::vector<QString> MailDraft::Send() {
    if (std::optional<QString> refusal = Validate()) throw HorvikError(*refusal);
    Tdb& mail = m_data.Mail();
    auto fill = [this](Record& r, const QString& to) {
        r.Set(Mail::To, Value(to));
        r.Set(Mail::From, Value(m_owner.link));
        r.Set(Mail::Subject, Value(m_subject));
        r.Set(Mail::Priority, Value(static_cast<std::int64_t>(m_priority)));
        r.Set(Mail::Private, Value(m_private));
        r.Set(Mail::Anonymous, Value(m_anonymous));
        r.Set(Mail::Msg, Value(m_text));
    };
    std::vector<QString> links;
    if (!IsNew()) {
        // A message gone meanwhile fails in the framework's own words.
        Record image = *m_edited;
        // An edited message goes to the single recipient; the group plays no part here.
        fill(image, m_to);
        (void)mail.UpdateImage(image);
        return {m_editLink};
    }
    // A group replaces the single recipient and is not added to it.
    const std::vector<QString> recipients = m_group.empty() ? std::vector<QString>{m_to} : m_group;
    // One transaction covers the inserts, so a failure halfway does not leave the message with
    // only some of the recipients.
    Transaction tx(m_data.Db());
    for (const QString& to : recipients) {
        Record r = mail.NewImage();
        fill(r, to);
        mail.InsertImage(r);
        links.push_back(r.Text(Mail::Link));
    }
    tx.Commit();
    return links;
}

int QuoteWidth(int boxPixels, int characterPixels) {
    constexpr int kQuoteMarginPixels = 75;
    if (characterPixels <= 0) return kMinimumWrapWidth;
    // A box of 675 pixels with 8-pixel characters leaves 600 / 8 = 75 characters, unless the
    // minimum is larger; the division rounds down.
    return std::max((boxPixels - kQuoteMarginPixels) / characterPixels, kMinimumWrapWidth);
}

QString ReplySubject(const QString& subject) {
    const QString prefix = QString::fromLatin1(kReplyPrefix);
    // The cut comes after the prefix, so a subject already at full length loses its last
    // characters to it.
    return (subject.startsWith(prefix) ? subject : prefix + subject).left(kSubjectLength);
}

QStringList Rewrap(const QString& text, int width) {
    // The lower limit also keeps the loop below moving: at width 0 it would cut off nothing and
    // never end.
    width = std::max(width, kMinimumWrapWidth);
    QString plain = text;
    // The pairs go first, or each CR LF would turn into two line breaks.
    plain.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& source : plain.split(QLatin1Char('\n'))) {
        QString rest = source;
        while (rest.size() > width) {
            // The search starts at index width itself, so a word ending exactly there still fits:
            // at width 11, "hello brave world" gives "hello brave" and "world".
            qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
            // Without a blank, or with one only at the start, the line is cut hard at the width.
            if (cut <= 0) {
                lines << rest.left(width);
                rest = rest.mid(width);
                continue;
            }
            lines << rest.left(cut);
            // The blank at the break is dropped, so the next line does not begin with it.
            rest = rest.mid(cut + 1);
        }
        lines << rest;
    }
    return lines;
}

QString QuoteBlock(const MailRow& original, const QString& senderText, const DisplayFormats& formats, int width) {
    QStringList lines;
    // The leading empty string makes the block start with a line break, which keeps the dashes off
    // the line before it.
    lines << QString() << QStringLiteral("-------")
          << QStringLiteral("On ") + formats.ShortDate(original.date) + QLatin1Char(' ') +
                 formats.LongTime(original.date) + QLatin1Char(' ') + senderText + QStringLiteral(" wrote:")
          << QString();
    // The mark is added after wrapping, so a quoted line can be two characters longer than the
    // width.
    for (const QString& line : Rewrap(original.text, width)) lines << QStringLiteral(" >") + line;
    return lines.join(kCrLf);
}

}  // namespace horvik
