#include "ui/dialogs/QtInteraction.h"

#include "ui/dialogs/DatabaseLocationForm.h"
#include "ui/dialogs/IdentifyForm.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/dialogs/WizForm.h"

#include <QApplication>

namespace horvik::ui {

namespace {

bool Run(QDialog& form) { return form.exec() == QDialog::Accepted; }

}  // namespace

QtInteraction::QtInteraction(ReadyCounter& ready, QWidget* parent) : Interaction(ready), m_parent(parent) {}

void QtInteraction::AddDialogRunner(DialogRunner runner) { m_runners.push_back(std::move(runner)); }

QWidget* QtInteraction::ModalParent() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : m_parent.data();
}

void QtInteraction::DoShowMessage(const MessageRequest& request) {
    // A message that does not wait outlives the dialog in front; it belongs to the main window.
    ShowMessageWindow(request, request.wait ? ModalParent() : m_parent.data());
}

bool QtInteraction::DoQuestion(const QString& text, bool defaultYes) {
    return AskQuestion(text, defaultYes, ModalParent());
}

bool QtInteraction::DoRunDialog(DialogModel& dialog) {
    QWidget* parent = ModalParent();
    for (const DialogRunner& runner : m_runners) {
        if (std::optional<bool> result = runner(dialog, parent)) return *result;
    }
    if (auto* identify = dynamic_cast<IdentifyDialogModel*>(&dialog)) {
        IdentifyForm form(*identify, *this, parent);
        return Run(form);
    }
    if (auto* password = dynamic_cast<PasswordDialogModel*>(&dialog)) {
        PasswordForm form(*password, *this, parent);
        return Run(form);
    }
    if (auto* location = dynamic_cast<DatabaseLocationDialog*>(&dialog)) {
        DatabaseLocationForm form(*location, *this, parent);
        return Run(form);
    }
    if (auto* logOn = dynamic_cast<ServerLogOnDialog*>(&dialog)) {
        ServerLogOnForm form(*logOn, parent);
        return Run(form);
    }
    if (auto* wizard = dynamic_cast<SetupWizard*>(&dialog)) {
        WizForm form(*wizard, parent);
        return Run(form);
    }
    return false;
}

}  // namespace horvik::ui
