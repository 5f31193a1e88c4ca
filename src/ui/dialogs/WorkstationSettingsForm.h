#pragma once

#include "shell/WorkstationSettingsDialog.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace horvik::ui {

// The "Workstation Settings" window over its model. Each control is named after the stored value it
// edits and writes into the model as it changes, so the enabled states follow the model's rules. OK runs
// the model's save; the window closes whether or not the save was refused.
class WorkstationSettingsForm final : public QDialog {
    Q_OBJECT

public:
    // setUpScanner runs the scanner set-up for the port shown and gives the port chosen, or nothing on
    // Cancel; without it the scanner button is disabled.
    using ScannerSetup = std::function<std::optional<int>(int port)>;

    WorkstationSettingsForm(Twscfg& model, Interaction& ui, ScannerSetup setUpScanner, QWidget* parent = nullptr);

private:
    QCheckBox* Check(const char* name, const char* caption, bool WorkstationSettings::*field);
    QSpinBox* Minutes(const char* name, int WorkstationSettings::*field);
    // A lookup box over the list that holds a link of the settings.
    QComboBox* Lookup(const char* name, const std::vector<LookupChoice>& list, QString WorkstationSettings::*field);
    void ShowPort(int port);
    void UpdateEnabled();

    Twscfg& m_model;
    QComboBox* m_port = nullptr;
    QCheckBox* m_allowPwd = nullptr;
    QComboBox* m_defDept = nullptr;
    std::vector<QWidget*> m_overridable;
};

}  // namespace horvik::ui
