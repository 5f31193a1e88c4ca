#pragma once

#include "core/Interaction.h"

#include <deque>
#include <functional>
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
    // The four-answer questions and the change dialogs take these answers in turn; a question with none
    // queued takes its default, a change dialog Cancel.
    struct AskedFour {
        QString text;
        FourAnswer defaultAnswer;
        FourAnswer answer;
    };
    void QueueFour(FourAnswer answer) { m_fourAnswers.push_back(answer); }
    void QueueChanges(FourAnswer answer) { m_changeAnswers.push_back(answer); }
    [[nodiscard]] const std::vector<AskedFour>& FourQuestions() const { return m_fourQuestions; }
    // Each change dialog shown: its title and its rows as "field|old|new".
    struct ChangesShown {
        QString title;
        QStringList rows;
    };
    [[nodiscard]] const std::vector<ChangesShown>& Changes() const { return m_changes; }
    // The next dialog is answered by this function (it fills the model and returns OK or Cancel);
    // a dialog with no answer queued is cancelled.
    using DialogAnswer = std::function<bool(DialogModel&)>;
    void QueueDialog(DialogAnswer answer) { m_dialogs.push_back(std::move(answer)); }
    [[nodiscard]] const std::vector<QString>& DialogsShown() const { return m_dialogsShown; }

    [[nodiscard]] const std::vector<MessageRequest>& Messages() const { return m_messages; }
    [[nodiscard]] const std::vector<Asked>& Questions() const { return m_questions; }
    // The ready counter as the last message or question saw it.
    [[nodiscard]] int ReadyDuringLast() const { return m_readyDuringLast; }
    void Clear() {
        m_messages.clear();
        m_questions.clear();
        m_fourQuestions.clear();
        m_changes.clear();
    }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;
    bool DoRunDialog(DialogModel& dialog) override;
    FourAnswer DoQuestionFour(const QString& text, FourAnswer defaultAnswer) override;
    FourAnswer DoShowChanges(ChangeDialog& dialog) override;

private:
    std::vector<MessageRequest> m_messages;
    std::vector<Asked> m_questions;
    std::deque<bool> m_answers;
    std::deque<DialogAnswer> m_dialogs;
    std::vector<QString> m_dialogsShown;
    std::deque<FourAnswer> m_fourAnswers;
    std::deque<FourAnswer> m_changeAnswers;
    std::vector<AskedFour> m_fourQuestions;
    std::vector<ChangesShown> m_changes;
    int m_readyDuringLast = 0;
};

}  // namespace horvik::test
