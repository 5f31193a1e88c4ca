#pragma once

#include "core/Interaction.h"
#include "core/ProgramLog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace horvik::ui {

// The window system's Interaction: timed message windows, the "Confirm" question, and a window for each
// dialog model it knows. Other folders add the windows of their own models as runners, which are tried
// first, in the order they were added. The base class holds the ready counter while a person is asked.
class QtInteraction final : public Interaction {
public:
    // A runner shows the model's window and returns whether it ended with OK, or std::nullopt when the
    // model is not one of its own. parent is the window the dialog belongs over.
    using DialogRunner = std::function<std::optional<bool>(DialogModel&, QWidget* parent)>;

    explicit QtInteraction(ReadyCounter& ready, QWidget* parent = nullptr);

    // The window that messages and dialogs belong to (the main window); it may go away before this does.
    void SetParentWindow(QWidget* parent) { m_parent = parent; }
    [[nodiscard]] QWidget* ParentWindow() const { return m_parent; }
    void AddDialogRunner(DialogRunner runner);
    // A run that ends by itself (BACKUP and the like) has nobody to answer a window: from now on every
    // message is a line of the program log and of standard error, a question takes its default and a
    // dialog is cancelled. The log must outlive this.
    void RunUnattended(const ProgramLog& log) { m_unattendedLog = &log; }
    [[nodiscard]] bool IsUnattended() const { return m_unattendedLog != nullptr; }

protected:
    void DoShowMessage(const MessageRequest& request) override;
    bool DoQuestion(const QString& text, bool defaultYes) override;
    // A model that no runner and no built-in window knows is cancelled.
    bool DoRunDialog(DialogModel& dialog) override;
    FourAnswer DoQuestionFour(const QString& text, FourAnswer defaultAnswer) override;
    QString DoChooseFile(const FileChoice& choice) override;

private:
    // The modal window in front when there is one, so that a message raised by a dialog sits over it.
    [[nodiscard]] QWidget* ModalParent() const;
    void LogUnattended(int code, const QString& text) const;

    QPointer<QWidget> m_parent;
    std::vector<DialogRunner> m_runners;
    const ProgramLog* m_unattendedLog = nullptr;
};

}  // namespace horvik::ui
