#pragma once

#include "core/Interaction.h"

#include <QTextStream>

namespace horvik::ctl {

// The system's texts break lines with carriage returns; a console wants line feeds.
[[nodiscard]] QString PlainText(QString text);

// The headless door's answers: messages are printed with their line breaks made plain (errors and
// warnings to stderr, the rest to stdout) and never wait; a question takes its default unless an answer was given on
// the command line, or is read from standard input where the command says so.
class ConsoleInteraction final : public Interaction {
public:
    ConsoleInteraction(ReadyCounter& ready, QTextStream& out, QTextStream& err)
        : Interaction(ready), m_out(out), m_err(err) {}

    // "yes" or "no" for every question of this run; unset means each question's default.
    void SetAnswer(std::optional<bool> answer) { m_answer = answer; }
    // --yes answers Yes; without it each question is answered on standard input (y, yes, n or no, in
    // any case), No at its end.
    void AnswerFromInput(bool yes);
    // The answer of every four-answer question and change dialog of this run; unset means No.
    void SetFourAnswer(std::optional<FourAnswer> answer) { m_four = answer; }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;
    FourAnswer DoQuestionFour(const QString& text, FourAnswer defaultAnswer) override;
    FourAnswer DoShowChanges(ChangeDialog& dialog) override;

private:
    std::optional<FourAnswer> m_four;
    QTextStream& m_out;
    QTextStream& m_err;
    std::optional<bool> m_answer;
    bool m_readInput = false;
};

// The punches' side of the console: messages and questions go to the run's console. Its own ready
// counter stands raised, as the console never holds work back.
class PlainConsole final : public Interaction {
public:
    explicit PlainConsole(Interaction& console) : Interaction(m_ready), m_console(console) { m_ready.Raise(); }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;

private:
    ReadyCounter m_ready;
    Interaction& m_console;
};

}  // namespace horvik::ctl
