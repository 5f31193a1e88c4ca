/*
 * Asks for a badge scan with Cancel as the only button, and closes as accepted when the model
 * reports that a scan was taken.
 */
#include "ui/dialogs/BadgeCaptureForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

BadgeCaptureForm::BadgeCaptureForm(BadgeCapture& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("BadgeCaptureForm"));
    setWindowTitle(QStringLiteral("Confirm"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(model.DialogName(), QStringLiteral("question"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The scan arrives through the event loop while the question waits.
    m_model.taken = [this] { accept(); };
}

// The callback captures this form, and the model, held by reference, can outlive it. Without the
// reset a later scan would call accept on a destroyed dialog.
BadgeCaptureForm::~BadgeCaptureForm() { m_model.taken = nullptr; }

}  // namespace horvik::ui
