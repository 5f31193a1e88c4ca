#pragma once

#include "access/devices/ScanAction.h"

#include <QDialog>

namespace horvik::ui {

// The "Scan Action" window over its model: the scanned employee and a button per action, those that do
// not apply disabled, the first focus on the obvious punch. A button closes the window; its action runs
// after it has closed.
class ScanActionForm final : public QDialog {
public:
    explicit ScanActionForm(ScanActionModel& model, QWidget* parent = nullptr);
};

}  // namespace horvik::ui
