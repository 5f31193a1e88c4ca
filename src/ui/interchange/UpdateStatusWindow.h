#pragma once

#include "interchange/ChangeExchange.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace horvik::ui {

// "Update Status" over its model: the lines as they come, the newest selected, and the one button,
// which cancels the run while it works and closes the window after.
class UpdateStatusWindow final : public QDialog {
    Q_OBJECT
public:
    explicit UpdateStatusWindow(UpdateStatus& status, QWidget* parent = nullptr);
    ~UpdateStatusWindow() override;

private:
    void AddLine(const QString& line);
    void ShowButton();

    UpdateStatus& m_status;
    QListWidget* m_lines = nullptr;
    QPushButton* m_button = nullptr;
};

}  // namespace horvik::ui
