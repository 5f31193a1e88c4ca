#pragma once

#include "reports/request/RequestModel.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace horvik {

class Interaction;
struct ReportServices;

// The request dialog ("Select") bound to its model: the visible panels stacked in their fixed order,
// the choices from the shared state, and the model's checks on the output buttons.
class RequestWindow final : public QDialog {
    Q_OBJECT

public:
    // printerName: the current printer, named on the print button.
    RequestWindow(RequestModel& model, const ReportServices& services, Interaction& interaction,
                  const QString& printerName, QWidget* parent = nullptr);

    // The height the visible panels take, plus 5 pixels.
    [[nodiscard]] int FittedHeight() const;

private:
    QWidget* Panel(const char* name, bool visible);
    void Take(OutputMode mode);

    RequestModel& m_model;
    Interaction& m_interaction;
    std::vector<QWidget*> m_panels;
    QCheckBox* m_allLocations = nullptr;
    QSpinBox* m_location = nullptr;
    QCheckBox* m_allEmployees = nullptr;
    QComboBox* m_employee = nullptr;
    QLineEdit* m_password = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QCheckBox* m_lunch = nullptr;
    QComboBox* m_department = nullptr;
    QDoubleSpinBox* m_sales = nullptr;
    QCheckBox* m_inactive = nullptr;
    QComboBox* m_job = nullptr;
    QCheckBox* m_pay = nullptr;
    QComboBox* m_payBand = nullptr;
    QSpinBox* m_late = nullptr;
};

}  // namespace horvik
