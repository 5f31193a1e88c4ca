/*
 * Answers the program's requests for messages, questions, dialogs and files, either with windows
 * or, once an unattended log is set, without any. Each request method tests that log first: if it
 * is there, the request becomes a log line and a fixed answer is returned at once. Otherwise a
 * window is opened, for most requests over the one ModalParent picks. Dialog models are matched to
 * windows by their runtime type, after the added runners have had their turn.
 */
#include "ui/dialogs/QtInteraction.h"

#include "ui/dialogs/ChangeForm.h"
#include "ui/dialogs/DatabaseLocationForm.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/IdentifyForm.h"
#include "ui/dialogs/MessageWindow.h"
#include "ui/dialogs/FingerprintForm.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/dialogs/ScanActionForm.h"
#include "ui/dialogs/ScanSetupForm.h"
#include "ui/dialogs/WizForm.h"
#include "core/LogCodes.h"

#include <QApplication>
#include <QFileDialog>

#include <cstdio>

namespace horvik::ui {

QtInteraction::QtInteraction(ReadyCounter& ready, QWidget* parent) : Interaction(ready), m_parent(parent) {}

void QtInteraction::AddDialogRunner(DialogRunner runner) { m_runners.push_back(std::move(runner)); }

QWidget* QtInteraction::ModalParent() const {
    // Looked up on each call, since the window in front changes as dialogs open and close. With no
    // modal window and the main window gone, the result is null and the new window has no parent.
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : m_parent.data();
}

void QtInteraction::LogUnattended(int code, const QString& text) const {
    // The callers have checked that the log is set; here it is used without a test. The line the
    // log returns is repeated on standard error, so both show the same wording.
    const QString line = m_unattendedLog->WriteProgramLog(code, QString(), QString(), DisplayText(text));
    // The text goes through "%s" so that a percent sign in a message is printed and not read as a
    // format.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void QtInteraction::DoShowMessage(const MessageRequest& request) {
    if (m_unattendedLog != nullptr) {
        // Only the error kind gets the error code; the other kinds are logged as status.
        LogUnattended(static_cast<int>(request.kind == MessageKind::Error ? LogCode::Error : LogCode::Status),
                      FormatMessageText(request.text, request.seconds));
        return;
    }
    // A message that does not wait outlives the dialog in front; it belongs to the main window.
    ShowMessageWindow(request, request.wait ? ModalParent() : m_parent.data());
}

bool QtInteraction::DoQuestion(const QString& text, bool defaultYes) {
    if (m_unattendedLog != nullptr) {
        // The answer taken is part of the line: "Continue?" with a default of yes is logged as
        // "Continue? Yes".
        LogUnattended(static_cast<int>(LogCode::Status),
                      text + (defaultYes ? QStringLiteral(" Yes") : QStringLiteral(" No")));
        return defaultYes;
    }
    return AskQuestion(text, defaultYes, ModalParent());
}

bool QtInteraction::DoRunDialog(DialogModel& dialog) {
    if (m_unattendedLog != nullptr) {
        LogUnattended(static_cast<int>(LogCode::Status), dialog.DialogName() + QStringLiteral(" cancelled"));
        return false;
    }
    QWidget* parent = ModalParent();
    for (const DialogRunner& runner : m_runners) {
        // An engaged result ends the search even when it holds false, because that means the
        // runner showed its window and it was cancelled. Only std::nullopt passes the model on to
        // the next runner and then to the built-in windows.
        if (std::optional<bool> result = runner(dialog, parent)) return *result;
    }
    // The casts are tried in order and the first match wins, so a model derived from another one
    // in this chain would have to be tested before its base.
    if (auto* identify = dynamic_cast<IdentifyDialogModel*>(&dialog)) {
        return ExecAndFree(new IdentifyForm(*identify, *this, parent));
    }
    if (auto* password = dynamic_cast<PasswordDialogModel*>(&dialog)) {
        return ExecAndFree(new PasswordForm(*password, *this, parent));
    }
    if (auto* location = dynamic_cast<DatabaseLocationDialog*>(&dialog)) {
        return ExecAndFree(new DatabaseLocationForm(*location, *this, parent));
    }
    if (auto* logOn = dynamic_cast<ServerLogOnDialog*>(&dialog)) {
        return ExecAndFree(new ServerLogOnForm(*logOn, parent));
    }
    if (auto* changes = dynamic_cast<ChangeDialog*>(&dialog)) {
        return ExecAndFree(new ChangeForm(*changes, parent));
    }
    if (auto* wizard = dynamic_cast<SetupWizard*>(&dialog)) {
        return ExecAndFree(new WizForm(*wizard, parent));
    }
    if (auto* scan = dynamic_cast<ScanActionModel*>(&dialog)) {
        return ExecAndFree(new ScanActionForm(*scan, parent));
    }
    if (auto* scanSetup = dynamic_cast<TScanForm*>(&dialog)) {
        return ExecAndFree(new ScanSetupForm(*scanSetup, parent));
    }
    if (auto* finger = dynamic_cast<TfpFrm*>(&dialog)) {
        return ExecAndFree(new FingerprintForm(*finger, parent));
    }
    return false;
}

FourAnswer QtInteraction::DoQuestionFour(const QString& text, FourAnswer defaultAnswer) {
    if (m_unattendedLog != nullptr) {
        // The log line knows only two answers: Yes and All are written as Yes, No and Cancel as
        // No. The caller still gets the exact default.
        const bool yes = defaultAnswer == FourAnswer::Yes || defaultAnswer == FourAnswer::All;
        LogUnattended(static_cast<int>(LogCode::Status), text + (yes ? QStringLiteral(" Yes") : QStringLiteral(" No")));
        return defaultAnswer;
    }
    return AskFourQuestion(text, defaultAnswer, ModalParent());
}

QString QtInteraction::DoChooseFile(const FileChoice& choice) {
    if (m_unattendedLog != nullptr) {
        LogUnattended(static_cast<int>(LogCode::Status), choice.title + QStringLiteral(" cancelled"));
        // An empty path is also what the file dialogs below return on Cancel, so callers need only
        // one test.
        return {};
    }
    // The folder choice is tested first; with it set, neither the save flag nor the filter has an
    // effect.
    if (choice.folder) return QFileDialog::getExistingDirectory(ModalParent(), choice.title, choice.defaultPath);
    return choice.save ? QFileDialog::getSaveFileName(ModalParent(), choice.title, choice.defaultPath, choice.filter)
                       : QFileDialog::getOpenFileName(ModalParent(), choice.title, choice.defaultPath, choice.filter);
}

}  // namespace horvik::ui
