#pragma once

#include "reports/request/RequestModel.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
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

    // What "Select / Set&up Printer" opens: the printer's name after a setup, none when cancelled. By
    // default the system printer setup on ReportPrinter().
    void SetPrinterSetup(std::function<std::optional<QString>()> setup) { m_setup = std::move(setup); }

private:
    QWidget* Panel(const char* name, bool visible);
    void Take(OutputMode mode);
    void SetUpThePrinter();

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
    QPushButton* m_print = nullptr;
    std::function<std::optional<QString>()> m_setup;
};

// The request dialog of a report run: the model prepared for the report, the fingerprint identification
// first where it applies, then the window (modal). What the run needs, none when the identification failed
// or the dialog was cancelled; the chosen output mode is the model's Mode().
[[nodiscard]] std::optional<RunRequest> AskRunRequest(RequestModel& model, const TReport& report,
                                                      const ReportServices& services, Interaction& interaction,
                                                      const QString& printerName, QWidget* parent = nullptr);

}  // namespace horvik
