/*
 * Shows the model's ports in a combo box, with a reset button and OK and Cancel below. A choice
 * goes to the model as soon as it is made, so OK only closes the window with an accepted result.
 * The model is held by reference in the handlers and must outlive the window.
 */
#include "ui/dialogs/ScanSetupForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

ScanSetupForm::ScanSetupForm(TScanForm& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TScanForm"));
    setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(this);
    auto* ports = new QComboBox(this);
    ports->setObjectName(QStringLiteral("ScanPort"));
    ports->addItems(model.Entries());
    const auto& numbers = model.EntryPorts();
    // Entries and port numbers run in parallel, so a position in one is valid in the other: with
    // ports 1, 3 and 4, port 3 selects entry 1.
    const auto selected = std::find(numbers.begin(), numbers.end(), model.SelectedPort());
    // A port passed in that this machine lacks shows no entry, so that any choice reaches the model.
    ports->setCurrentIndex(selected == numbers.end() ? -1 : static_cast<int>(selected - numbers.begin()));
    // Connected after the first selection is set, so opening the window does not call Choose.
    connect(ports, &QComboBox::currentIndexChanged, this, [&model](int index) {
        // The index is -1 when no entry is selected, and that must not reach the port list.
        if (index >= 0 && index < static_cast<int>(model.EntryPorts().size())) {
            (void)model.Choose(model.EntryPorts()[static_cast<std::size_t>(index)]);
        }
    });
    layout->addWidget(ports);
    auto* reset = new QPushButton(QStringLiteral("&Reset Scanner"), this);
    reset->setObjectName(QStringLiteral("ResetScanner"));
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [&model] {
        // ResetScanner runs within the click, so the wait cursor stays until it returns. Each
        // override needs its restore, as Qt stacks them.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model.ResetScanner();
        QApplication::restoreOverrideCursor();
    });
    layout->addWidget(reset);
    QDialogButtonBox* buttons = AddOkCancel(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace horvik::ui
