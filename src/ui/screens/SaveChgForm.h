#pragma once

#include "store/screens/SaveChg.h"

#include <QDialog>

namespace horvik::ui {

// The window of the cancel-changes dialog: its heading, the changes as a list, and Yes, No (All, Cancel).
class SaveChgForm final : public QDialog {
    Q_OBJECT
public:
    SaveChgForm(SaveChg& model, QWidget* parent = nullptr);
};

}  // namespace horvik::ui
