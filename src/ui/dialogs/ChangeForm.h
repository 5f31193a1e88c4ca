#pragma once

#include "core/Interaction.h"

#include <QDialog>

namespace horvik::ui {

// The change dialog over its model: the record's changed fields with their old and new values and the
// buttons &Yes, &No, &Cancel and &All. Every button ends the dialog with OK and the model's answer set;
// closing the window cancels.
class ChangeForm final : public QDialog {
    Q_OBJECT

public:
    explicit ChangeForm(ChangeDialog& model, QWidget* parent = nullptr);

private:
    ChangeDialog& m_model;
};

}  // namespace horvik::ui
