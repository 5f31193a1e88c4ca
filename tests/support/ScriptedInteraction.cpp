/*
 * Stands in for the user in tests: each override notes the ready counter, records what was shown
 * and takes the next queued answer, or a fallback when its queue is empty. Yes/no questions,
 * four-answer questions, dialogs and change dialogs have separate queues, so order matters only
 * within one kind.
 */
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
    // Taken off the queue before it runs, so an answer that queues or opens further dialogs does
    // not disturb its own entry.
    DialogAnswer answer = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return answer(dialog);
}

FourAnswer ScriptedInteraction::DoQuestionFour(const QString& text, FourAnswer defaultAnswer) {
    m_readyDuringLast = Ready().Value();
    FourAnswer answer = defaultAnswer;
    if (!m_fourAnswers.empty()) {
        answer = m_fourAnswers.front();
        m_fourAnswers.pop_front();
    }
    m_fourQuestions.push_back({text, defaultAnswer, answer});
    return answer;
}

FourAnswer ScriptedInteraction::DoShowChanges(ChangeDialog& dialog) {
    m_readyDuringLast = Ready().Value();
    QStringList rows;
    for (const ChangeDialog::Row& r : dialog.Rows())
        rows << r.field + QLatin1Char('|') + r.oldValue + QLatin1Char('|') + r.newValue;
    m_changes.push_back({dialog.DialogName(), rows});
    FourAnswer answer = FourAnswer::Cancel;
    if (!m_changeAnswers.empty()) {
        answer = m_changeAnswers.front();
        m_changeAnswers.pop_front();
    }
    // The answer goes into the dialog as well as back to the caller, also when it is the Cancel
    // fallback.
    dialog.SetAnswer(answer);
    return answer;
}

}  // namespace horvik::test
