/*
 * Asks who someone is, or only for a password, and stays open until the model accepts. In
 * IdentifyForm every edit of the employee box goes through EmployeeTextChanged, which selects the
 * employee in the model and shows the name found. Ok repeats that lookup, hands over the password
 * and asks TryAccept. PasswordForm follows the same course without an employee. Both pass their
 * interaction to the model for its messages, and both refer to models that must outlive them.
 */
#include "ui/dialogs/IdentifyForm.h"

#include "store/schema/PerTable.h"
#include "ui/dialogs/DialogSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// An employee with ID 17 and name Ann reads "17 - Ann". Picking an entry puts this whole text in
// the edit box, where EmployeeTextChanged finds it again.
QString EmployeeEntry(const Record& employee) {
    return employee.Text(Per::ID) + QStringLiteral(" - ") + employee.Text(Per::Name);
}

QLineEdit* PasswordBox(QWidget& parent) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(QStringLiteral("password"));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

}  // namespace

IdentifyForm::IdentifyForm(IdentifyDialogModel& model, Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("IdentifyForm"));
    setWindowTitle(model.Caption());

    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("employee"));
    m_employee->setEditable(true);
    // Typed IDs that match nobody must not become list entries.
    m_employee->setInsertPolicy(QComboBox::NoInsert);
    for (const Record& employee : model.Employees()) {
        m_employee->addItem(EmployeeEntry(employee), employee.Text(Per::Link));
    }
    // The first entry added becomes current by itself, so the selection is always set here.
    // findData gives -1 when the model's link is not in the list, and the box then opens empty.
    m_employee->setCurrentIndex(m_employee->findData(model.SelectedLink()));
    if (m_employee->currentIndex() < 0) m_employee->setEditText(QString());

    m_employeeName = new QLabel(this);
    m_employeeName->setObjectName(QStringLiteral("employeeName"));
    m_employeeName->setTextFormat(Qt::PlainText);

    m_password = PasswordBox(*this);
    auto* prompt = new QLabel(model.PasswordPrompt(), this);
    prompt->setObjectName(QStringLiteral("passwordPrompt"));
    prompt->setBuddy(m_password);

    auto* fields = new QVBoxLayout;
    fields->addWidget(m_employee);
    fields->addWidget(m_employeeName);
    fields->addWidget(prompt);
    fields->addWidget(m_password);
    // Both widgets exist even when no password is asked for, so Ok can read m_password without a
    // check; it is then simply empty.
    prompt->setVisible(model.AsksPassword());
    m_password->setVisible(model.AsksPassword());

    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &IdentifyForm::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(m_employee, &QComboBox::editTextChanged, this, &IdentifyForm::EmployeeTextChanged);
    // An editable combo box keeps Enter to itself; the person who types an ID and presses Enter means OK.
    connect(m_employee->lineEdit(), &QLineEdit::returnPressed, this, &IdentifyForm::Ok);
    // The signal was connected after the first selection was made, so the name beside a
    // preselected employee has to be filled in by hand.
    EmployeeTextChanged(m_employee->currentText());
    m_employee->setFocus();
}

// MatchFixedString compares the whole text without regard to case, so "17 - ann" finds the entry
// "17 - Ann". A bare " 17 " matches no entry and goes to SelectById as "17". When nothing is found
// the name label is emptied.
void IdentifyForm::EmployeeTextChanged(const QString& typed) {
    // A list entry names its employee; anything else is read as an employee ID.
    const int row = m_employee->findText(typed, Qt::MatchFixedString);
    const bool found =
        row >= 0 ? m_model.Select(m_employee->itemData(row).toString()) : m_model.SelectById(typed.trimmed());
    QString name;
    if (found) {
        for (const Record& employee : m_model.Employees()) {
            if (employee.Text(Per::Link) == m_model.SelectedLink()) name = employee.Text(Per::Name);
        }
    }
    m_employeeName->setText(name);
}

// Reached from the OK button and from Enter in the employee box. If anything in the guarded block
// throws, accepted stays false and the dialog remains open after the error message.
void IdentifyForm::Ok() {
    bool accepted = false;
    RunGuarded(m_interaction, [&] {
        EmployeeTextChanged(m_employee->currentText());
        m_model.SetPassword(m_password->text());
        accepted = m_model.TryAccept(m_interaction);
    });
    if (accepted) {
        accept();
        return;
    }
    // The focus goes to the box most likely in need of correction: the employee box if nobody is
    // selected or no password is asked for, otherwise the password. Selecting its text lets the
    // next typing replace it.
    if (m_model.SelectedLink().isEmpty() || !m_model.AsksPassword()) {
        m_employee->setFocus();
        m_employee->lineEdit()->selectAll();
    } else {
        m_password->setFocus();
        m_password->selectAll();
    }
}

PasswordForm::PasswordForm(PasswordDialogModel& model, Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(PasswordDialogModel::Caption());

    auto* prompt = new QLabel(DisplayText(model.Prompt()), this);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setTextFormat(Qt::PlainText);
    m_password = PasswordBox(*this);
    m_password->setText(model.Text());
    prompt->setBuddy(m_password);

    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordForm::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    m_password->setFocus();
}

// The typed text is stored in the model even when TryAccept refuses it. A refusal or an exception
// leaves the dialog open with the text selected, ready to be typed over.
void PasswordForm::Ok() {
    bool accepted = false;
    RunGuarded(m_interaction, [&] {
        m_model.SetText(m_password->text());
        accepted = m_model.TryAccept(m_interaction);
    });
    if (accepted) {
        accept();
        return;
    }
    m_password->setFocus();
    m_password->selectAll();
}

}  // namespace horvik::ui
