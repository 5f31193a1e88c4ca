#pragma once

#include "core/Interaction.h"

#include <deque>
#include <vector>

namespace horvik::test {

// Records every message and answers questions from a queue (the question's default when empty).
class ScriptedInteraction final : public Interaction {
public:
    explicit ScriptedInteraction(ReadyCounter& ready) : Interaction(ready) {}

    struct Asked {
        QString text;
        bool defaultYes;
        bool answer;
    };

    void QueueAnswer(bool yes) { m_answers.push_back(yes); }

    [[nodiscard]] const std::vector<MessageRequest>& Messages() const { return m_messages; }
    [[nodiscard]] const std::vector<Asked>& Questions() const { return m_questions; }
    // The ready counter as the last message or question saw it.
    [[nodiscard]] int ReadyDuringLast() const { return m_readyDuringLast; }
    void Clear() {
        m_messages.clear();
        m_questions.clear();
    }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;

private:
    std::vector<MessageRequest> m_messages;
    std::vector<Asked> m_questions;
    std::deque<bool> m_answers;
    int m_readyDuringLast = 0;
};

}  // namespace horvik::test
