/*
 * Walks through the wizard's pages in a single dialog whose widgets are refilled for each page. A
 * button click changes the model first, through Yes, No or Back, and ShowPage then reads the
 * current page from it. The form keeps no page number of its own, so the model alone decides what
 * comes next and when the wizard is complete.
 */
#include "ui/dialogs/WizForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Dialog buttons are auto-default unless told otherwise, and then the focused one would take
    // Enter from Yes.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

WizForm::WizForm(SetupWizard& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("WizForm"));
    setWindowTitle(SetupWizard::Title());

    m_heading = PlainLabel(QString(), QStringLiteral("heading"), this);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setReadOnly(true);
    m_text->setMinimumSize(420, 200);

    m_yes = Button(SetupWizard::YesCaption(), QStringLiteral("yes"), this);
    m_yes->setDefault(true);
    QPushButton* no = Button(SetupWizard::NoCaption(), QStringLiteral("no"), this);
    m_back = Button(SetupWizard::BackCaption(), QStringLiteral("back"), this);
    QPushButton* cancel = Button(SetupWizard::CancelCaption(), QStringLiteral("cancel"), this);
    connect(m_yes, &QPushButton::clicked, this, [this] { Answer(true); });
    connect(no, &QPushButton::clicked, this, [this] { Answer(false); });
    // Going back has no check for the first page here; ShowPage disables the button when CanGoBack
    // is false.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_model.Back();
        ShowPage();
    });
    // Cancel closes the dialog without telling the model.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(no);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    // Fills the empty heading and text, so it must come after all the widgets it touches exist.
    ShowPage();
}

void WizForm::Answer(bool yes) {
    if (yes) {
        m_model.Yes();
    } else {
        m_model.No();
    }
    // Tested before ShowPage, so that a completed wizard closes without asking the model for
    // another page. No can complete it as well as Yes.
    if (m_model.IsComplete()) {
        accept();
        return;
    }
    ShowPage();
}

void WizForm::ShowPage() {
    const SetupWizard::Page& page = m_model.CurrentPage();
    m_heading->setText(page.heading);
    m_text->setPlainText(DisplayText(page.text));
    m_back->setEnabled(m_model.CanGoBack());
    // A click on No or Back moves the focus there; bringing it back makes Yes the start of each
    // page.
    m_yes->setFocus();
}

}  // namespace horvik::ui
