#pragma once

#include "access/devices/ScanSetup.h"

#include <QDialog>

namespace horvik::ui {

// The badge capture's question: "Please scan card now or click Cancel" with only a Cancel button. A code
// the capture takes ends it with OK; Cancel ends it without one.
class BadgeCaptureForm final : public QDialog {
    Q_OBJECT

public:
    explicit BadgeCaptureForm(BadgeCapture& model, QWidget* parent = nullptr);
    ~BadgeCaptureForm() override;
    BadgeCaptureForm(const BadgeCaptureForm&) = delete;
    BadgeCaptureForm& operator=(const BadgeCaptureForm&) = delete;

private:
    BadgeCapture& m_model;
};

}  // namespace horvik::ui
