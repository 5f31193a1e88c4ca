#pragma once

#include "store/screens/TableScreens.h"

#include <QDialog>

#include <map>

namespace horvik::ui {

// The edit of one of a job's time estimates over its model, a box per bound control named as the
// control; OK posts and closes, a refused post keeps the dialog open with what was typed.
class EstimateForm final : public QDialog {
    Q_OBJECT
public:
    EstimateForm(TEstScr& model, QWidget* parent = nullptr);
    [[nodiscard]] QWidget* Editor(const QString& name) const;

private:
    void Post();

    TEstScr& m_model;
    std::map<QString, QWidget*> m_editors;
};

}  // namespace horvik::ui
