#pragma once

#include "access/devices/FingerprintWindow.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace horvik::ui {

// The fingerprint window over its model: the message line, the log, the employee and password boxes and
// the mode buttons. While it is on screen it processes the reader's fingers itself (the clock tick waits),
// and a finger identified in Verify mode ends it with OK.
class FingerprintForm final : public QDialog {
public:
    FingerprintForm(TfpFrm& model, QWidget* parent = nullptr);

private:
    void Refresh();
    void Poll();

    TfpFrm& m_model;
    QLabel* m_message = nullptr;
    QListWidget* m_log = nullptr;
    QComboBox* m_employee = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_enroll = nullptr;
    QPushButton* m_test = nullptr;
    QTimer m_poll;
};

}  // namespace horvik::ui
