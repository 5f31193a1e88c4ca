#include "support/ScriptedInteraction.h"

namespace horvik::test {

void ScriptedInteraction::DoShowMessage(const MessageRequest& request) {
    m_readyDuringLast = Ready().Value();
    m_messages.push_back(request);
}

bool ScriptedInteraction::DoQuestion(const QString& text, bool defaultYes) {
    m_readyDuringLast = Ready().Value();
    bool answer = defaultYes;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_questions.push_back({text, defaultYes, answer});
    return answer;
}

}  // namespace horvik::test
