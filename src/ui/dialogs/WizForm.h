#pragma once

#include "maintenance/SetupWizard.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace horvik::ui {

// The setup wizard (TWizForm) over its model: one page at a time with its heading and text; Yes and No
// answer the page, Back returns to the previous one, and the dialog ends with OK once the last page is
// answered. Cancel leaves the model incomplete.
class WizForm final : public QDialog {
    Q_OBJECT

public:
    explicit WizForm(SetupWizard& model, QWidget* parent = nullptr);

private:
    void Answer(bool yes);
    void ShowPage();

    SetupWizard& m_model;
    QLabel* m_heading = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace horvik::ui
