/*
 * Lays out the scanned employee's text and a grid with one button for each entry of kScanButtons.
 * The model decides which buttons are enabled and which gets the first focus, and a click hands
 * the button to its Press. The handlers keep a reference to the model, so it must outlive the
 * window.
 */
#include "ui/dialogs/ScanActionForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

ScanActionForm::ScanActionForm(ScanActionModel& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScanActionForm"));
    setWindowTitle(model.DialogName());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(QString::fromLatin1(kScannedEmployeeLabel), QStringLiteral("scannedLabel"), this));
    layout->addWidget(PlainLabel(model.InfoText(), QStringLiteral("scannedEmployee"), this));
    auto* buttons = new QGridLayout;
    layout->addLayout(buttons);
    QPushButton* focus = nullptr;
    int i = 0;
    for (ScanButton b : kScanButtons) {
        auto* button = new QPushButton(ScanActionModel::Caption(b), this);
        button->setObjectName(ScanActionModel::PlainCaption(b));
        button->setEnabled(model.IsEnabled(b));
        // Without this a focused button would become the default by itself; Enter is meant for the
        // one chosen below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, &model, b] {
            // The window stays open when Press returns false.
            if (model.Press(b)) accept();
        });
        // Three buttons to a row: the fifth has i = 4 and goes to row 1, column 1.
        buttons->addWidget(button, i / 3, i % 3);
        ++i;
        // A disabled button is passed over even if the model names it, which leaves the window
        // without a default button.
        if (b == model.FirstFocus() && button->isEnabled()) focus = button;
    }
    if (focus != nullptr) {
        focus->setDefault(true);
        focus->setFocus();
    }
}

}  // namespace horvik::ui
