#pragma once

#include "access/IdentifyDialog.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace horvik::ui {

// The identity dialog over its model: the employee box (pick from the list or type the ID) and, when
// the model asks for one, the password box. OK hands both to the model, which shows its refusals
// through the interaction; the dialog stays open until the model accepts.
class IdentifyForm final : public QDialog {
    Q_OBJECT

public:
    IdentifyForm(IdentifyDialogModel& model, Interaction& interaction, QWidget* parent = nullptr);

private:
    void EmployeeTextChanged(const QString& typed);
    void Ok();

    IdentifyDialogModel& m_model;
    Interaction& m_interaction;
    QComboBox* m_employee = nullptr;
    QLabel* m_employeeName = nullptr;
    QLineEdit* m_password = nullptr;
};

// The password-only dialog "Password Entry": its prompt and a password box; OK is refused with the
// model's message until the model accepts.
class PasswordForm final : public QDialog {
    Q_OBJECT

public:
    PasswordForm(PasswordDialogModel& model, Interaction& interaction, QWidget* parent = nullptr);

private:
    void Ok();

    PasswordDialogModel& m_model;
    Interaction& m_interaction;
    QLineEdit* m_password = nullptr;
};

}  // namespace horvik::ui
