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

bool ScriptedInteraction::DoRunDialog(DialogModel& dialog) {
    m_readyDuringLast = Ready().Value();
    m_dialogsShown.push_back(dialog.DialogName());
    if (m_dialogs.empty()) return false;
    DialogAnswer answer = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return answer(dialog);
}

}  // namespace horvik::test
