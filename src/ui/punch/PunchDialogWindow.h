#pragma once

#include "timeclock/PunchDialog.h"

#include <QDialog>

#include <map>
#include <vector>

class QComboBox;
class QEvent;
class QFormLayout;
class QPushButton;

namespace horvik {

// The punch dialog on the screen, bound to its model: only the panels the model shows, in its order,
// with its labels, start values and choices. Every edit goes into the model at once; OK runs the
// model's checks, which show their messages through the punch's Interaction, and the dialog stays open
// with the focus on the box the model names until they pass or the model cancels the punch.
// Controls are named after their field ("Job", "NewNotes", "LunchTime" ...), panels after theirs.
class PunchDialogWindow final : public QDialog {
    Q_OBJECT

public:
    PunchDialogWindow(PunchDialogModel& model, QWidget* parent = nullptr);

    // The control of a field; null when its panel is hidden.
    [[nodiscard]] QWidget* Control(PunchField field) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPanel(PunchPanel panel);
    void BuildOutTime(QFormLayout* form);
    void BuildProduction(QFormLayout* form);
    void BuildLunch(QFormLayout* form);
    QWidget* BuildPauseType();
    void BuildJob(QFormLayout* form);
    void BuildPhase(QFormLayout* form);
    void BuildItem(QFormLayout* form);
    void BuildDepartment(QFormLayout* form);
    void BuildNotes(QFormLayout* form);

    QComboBox* AddChoiceBox(QFormLayout* form, PunchField field, const QString& label);
    void AddControl(PunchField field, QWidget* control);
    void FillPhaseChoices();
    void TakePhase(const QComboBox* box, const QString& typed);
    // The lunch date and time boxes show where the model has placed the lunch.
    void ShowLunchStart();
    void TakeLunchStart();
    void FocusField(PunchField field);
    void TryOk();

    PunchDialogModel& m_model;
    std::map<PunchField, QWidget*> m_controls;
    std::vector<QWidget*> m_tabOrder;
    QPushButton* m_ok = nullptr;
};

// Shows the punch dialog modally, holding the ready counter while it is open; true when OK was
// accepted by the model. The window system puts this into PunchPorts::showDialog.
bool ShowPunchDialog(PunchDialogModel& model, QWidget* parent);

}  // namespace horvik
