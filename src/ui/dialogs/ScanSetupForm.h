#pragma once

#include "access/devices/ScanSetup.h"

#include <QDialog>

namespace horvik::ui {

// The "Setup Horvik Barcode Scanner" window over its model: the port list, which moves the scanner as an
// entry is chosen, and the reset button. The model shows the codes read while the window is open.
class ScanSetupForm final : public QDialog {
    Q_OBJECT

public:
    explicit ScanSetupForm(TScanForm& model, QWidget* parent = nullptr);
};

}  // namespace horvik::ui
