/*
 * Replaces message windows and question dialogs with console text. ConsoleInteraction picks a
 * stream by the kind of message and settles questions from an answer set beforehand, a default or
 * standard input. PlainConsole hands its messages and yes/no questions on to another Interaction.
 * Questions and their answers go to the error stream, which keeps them out of a command's printed
 * results.
 */
#include "app/ctl/ConsoleInteraction.h"

#include "app/ctl/Terminal.h"

namespace horvik::ctl {

QString PlainText(QString text) {
    // Pairs go first: replacing single carriage returns before them would turn "a\r\nb" into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void ConsoleInteraction::DoShowMessage(const MessageRequest& request) {
    const QString text = PlainText(FormatMessageText(request.text, request.seconds));
    if (request.kind == MessageKind::Error || request.kind == MessageKind::Warning) {
        m_err << text << Qt::endl;
    } else {
        m_out << text << Qt::endl;
    }
}

void ConsoleInteraction::AnswerFromInput(bool yes) {
    // Without --yes an answer set earlier is cleared, because DoQuestion would use it and never
    // read the input.
    m_answer = yes ? std::optional<bool>(true) : std::nullopt;
    m_readInput = !yes;
}

bool ConsoleInteraction::DoQuestion(const QString& question, bool defaultYes) {
    const QString text = PlainText(question);
    // A set answer comes first, and the default counts only when input is not to be read. The
    // chosen answer is printed after the question, so the output shows what was decided.
    if (m_answer || !m_readInput) {
        const bool answer = m_answer.value_or(defaultYes);
        m_err << text << (answer ? QStringLiteral(" Yes") : QStringLiteral(" No")) << Qt::endl;
        return answer;
    }
    // Asks again after anything but the four accepted words, an empty line included. Only the end
    // of the input gives a null line, which counts as No and keeps the loop from running forever.
    for (;;) {
        m_err << text << QStringLiteral(" (y/n) ") << Qt::flush;
        const QString line = StandardInput().readLine();
        if (line.isNull()) {
            m_err << QStringLiteral("No") << Qt::endl;
            return false;
        }
        const QString typed = line.trimmed().toLower();
        if (typed == QStringLiteral("y") || typed == QStringLiteral("yes")) return true;
        if (typed == QStringLiteral("n") || typed == QStringLiteral("no")) return false;
    }
}

namespace {

QString AnswerName(FourAnswer answer) {
    switch (answer) {
        case FourAnswer::Yes:
            return QStringLiteral("Yes");
        case FourAnswer::No:
            return QStringLiteral("No");
        case FourAnswer::Cancel:
            return QStringLiteral("Cancel");
        case FourAnswer::All:
            return QStringLiteral("All");
    }
    return QStringLiteral("No");
}

}  // namespace

// The caller's default has no name because it is not used, and an answer set for yes/no questions
// has no effect here.
FourAnswer ConsoleInteraction::DoQuestionFour(const QString& text, FourAnswer) {
    const FourAnswer answer = m_four.value_or(FourAnswer::No);
    m_err << PlainText(text) << QLatin1Char(' ') << AnswerName(answer) << Qt::endl;
    return answer;
}

FourAnswer ConsoleInteraction::DoShowChanges(ChangeDialog& dialog) {
    m_err << PlainText(dialog.DialogName()) << QLatin1Char('\n') << ChangeDialog::Text() << QLatin1Char('\n');
    for (const ChangeDialog::Row& r : dialog.Rows()) {
        m_err << QStringLiteral("  ") << r.field << QStringLiteral(": ") << PlainText(r.oldValue)
              << QStringLiteral(" -> ") << PlainText(r.newValue) << QLatin1Char('\n');
    }
    const FourAnswer answer = m_four.value_or(FourAnswer::No);
    // The answer is stored in the dialog as well as returned, so code that reads either one sees
    // the same choice.
    dialog.SetAnswer(answer);
    m_err << AnswerName(answer) << Qt::endl;
    return answer;
}

// Uses the public calls, as ConsoleInteraction's Do methods are protected.
void PlainConsole::DoShowMessage(const MessageRequest& request) { m_console.ShowTimedMessage(request); }

bool PlainConsole::DoQuestion(const QString& text, bool defaultYes) { return m_console.Question(text, defaultYes); }

}  // namespace horvik::ctl
