#pragma once

#include "core/Interaction.h"

#include <QTextStream>

namespace horvik::ctl {

// The headless door's answers: messages are printed (errors and warnings to stderr, the rest to
// stdout) and never wait; a question takes its default unless an answer was given on the command line.
class ConsoleInteraction final : public Interaction {
public:
    ConsoleInteraction(ReadyCounter& ready, QTextStream& out, QTextStream& err)
        : Interaction(ready), m_out(out), m_err(err) {}

    // "yes" or "no" for every question of this run; unset means each question's default.
    void SetAnswer(std::optional<bool> answer) { m_answer = answer; }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;

private:
    QTextStream& m_out;
    QTextStream& m_err;
    std::optional<bool> m_answer;
};

}  // namespace horvik::ctl
