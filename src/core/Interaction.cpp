/*
 * Puts messages, questions and dialogs to the person through the virtual Do* calls, holding the
 * ready counter with a guard while a call that waits is running. The error and information calls
 * build a request and hand it to ShowTimedMessage, which decides whether to hold the counter; the
 * fatal message goes around it. The default Do* versions fall back on a simpler question or on a
 * cancelled answer. The text functions and MessageCountdown work out what a message window shows,
 * from the "%" placeholders to the closing caption.
 */
#include "core/Interaction.h"

#include "core/Version.h"

namespace horvik {

void Interaction::ShowTimedMessage(const MessageRequest& request) {
    if (!request.wait) {
        // A message that does not wait does not hold the counter once it is shown.
        DoShowMessage(request);
        return;
    }
    ReadyGuard guard(m_ready);
    DoShowMessage(request);
}

void Interaction::ShowError(const QString& text, int code) {
    ShowTimedMessage({WithErrorCode(text, code), MessageKind::Error, kErrorSeconds, true});
}

void Interaction::ShowPassingError(const QString& text, int code) {
    ShowTimedMessage({WithErrorCode(text, code), MessageKind::Error, kPassingErrorSeconds, false});
}

void Interaction::ShowPassingErrorFor(const QString& text, int seconds) {
    ShowTimedMessage({text, MessageKind::Error, seconds, false});
}

void Interaction::ShowInformation(const QString& text) {
    ShowTimedMessage({text, MessageKind::Information, kInformationSeconds, true});
}

void Interaction::ShowInformationFor(const QString& text, int seconds) {
    ShowTimedMessage({text, MessageKind::Information, seconds, false});
}

void Interaction::ShowFatalError(const QString& text) {
    // Lowered directly, because a guard would end with this method and the counter has to stay
    // lowered after the message closes.
    m_ready.Lower();
    DoShowMessage({text, MessageKind::Error, kErrorSeconds, true});
}

bool Interaction::Question(const QString& text, bool defaultYes) {
    ReadyGuard guard(m_ready);
    return DoQuestion(text, defaultYes);
}

bool Interaction::RunDialog(DialogModel& dialog) {
    ReadyGuard guard(m_ready);
    return DoRunDialog(dialog);
}

bool Interaction::DoRunDialog(DialogModel&) { return false; }

QString Interaction::ChooseFile(const FileChoice& choice) {
    ReadyGuard guard(m_ready);
    return DoChooseFile(choice);
}

QString Interaction::DoChooseFile(const FileChoice&) { return {}; }

FourAnswer Interaction::QuestionFour(const QString& text, FourAnswer defaultAnswer) {
    ReadyGuard guard(m_ready);
    return DoQuestionFour(text, defaultAnswer);
}

FourAnswer Interaction::DoQuestionFour(const QString& text, FourAnswer defaultAnswer) {
    // Two buttons stand in for four, so All counts as a default of Yes and Cancel as a default of
    // No. The person's reply can then become only Yes or No.
    const bool defaultYes = defaultAnswer == FourAnswer::Yes || defaultAnswer == FourAnswer::All;
    return DoQuestion(text, defaultYes) ? FourAnswer::Yes : FourAnswer::No;
}

FourAnswer Interaction::ShowChanges(ChangeDialog& dialog) {
    ReadyGuard guard(m_ready);
    return DoShowChanges(dialog);
}

FourAnswer Interaction::DoShowChanges(ChangeDialog& dialog) {
    // Calls DoRunDialog and not RunDialog, since ShowChanges already holds the counter. A door
    // that returns true without setting an answer still gives Cancel, the value the dialog starts
    // with.
    return DoRunDialog(dialog) ? dialog.Answer() : FourAnswer::Cancel;
}

QString WithErrorCode(const QString& text, int code) {
    return code == 0 ? text : text + QStringLiteral(" Error Code: ") + QString::number(code);
}

QString MessageCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return QStringLiteral("Warning");
        case MessageKind::Error:
            return QStringLiteral("Error");
        case MessageKind::Information:
            return QStringLiteral("Information");
        case MessageKind::Plain:
            break;
    }
    return QString::fromLatin1(kProductName);
}

QString QuestionCaption() { return QStringLiteral("Confirm"); }

// A single pass from left to right, so a "%" that came from "%%" is not read again: "%%d" gives
// "%d", and "100%% in %d" with 10 seconds gives "100% in 10". A "%" at the end or before another
// character stays as it is.
QString FormatMessageText(const QString& text, int seconds) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('d')) {
                out += QString::number(seconds);
                ++i;
                continue;
            }
            if (next == QLatin1Char('%')) {
                out += c;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Doubles each "%" so that FormatMessageText turns it back into one: "5%d" becomes "5%%d" and
// shows as "5%d". Apply it once, to the data alone and not to the text around it.
QString MessageLiteral(const QString& data) {
    QString out = data;
    out.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return out;
}

QString MessageClipboardText(const QString& caption, const QString& text, const QString& buttons) {
    const QString dashes = QString(27, QLatin1Char('-'));
    return dashes + QStringLiteral("\r\n") + caption + QStringLiteral("\r\n") + dashes + QStringLiteral("\r\n") + text +
           QStringLiteral("\r\n") + dashes + QStringLiteral("\r\n") + buttons + QStringLiteral("\r\n") + dashes +
           QStringLiteral("\r\n");
}

void MessageCountdown::Tick() {
    // Counting ends at the lifetime, so a positive lifetime is never exceeded and the seconds left
    // never go below 0.
    if (m_stopped || ShouldClose()) return;
    ++m_elapsed;
}

QString MessageCountdown::Caption() const {
    // With a lifetime of 120 the starting caption holds through second 99, and second 100 reads
    // "closing in 20". A lifetime of 10 makes the limit negative, so the countdown shows from the
    // start.
    if (m_lifetime <= 0 || m_elapsed < m_lifetime - kCountdownSeconds) return m_startCaption;
    return m_startCaption + QStringLiteral(" (closing in ") + QString::number(m_lifetime - m_elapsed) +
           QLatin1Char(')');
}

}  // namespace horvik
