#pragma once

#include "reports/run/ReportRun.h"
#include "reports/script/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace horvik {

struct ReportServices;

// The request values kept per user between runs and program starts (the "Appearance" section).
struct RememberedRequest {
    QDate startDate;
    QDate endDate;
    QString rptUser;
    bool allEmps = true;
    bool allLocs = true;
    int cLoc = 0;
    bool includeLunch = false;
    bool includeInactive = false;
    bool incPaySum = true;
};

// The request dialog ("Select"): which panels a report shows, the choices they hold, and the checks of
// OK. The window binds to it; horvikctl answers it from its options.
class RequestModel {
public:
    struct Panels {
        bool location = false;
        bool allLocations = false;
        bool employee = false;
        bool allEmployees = true;  // the "All Employees" box
        bool password = false;
        bool dates = false;
        bool includeLunch = false;
        bool department = false;
        bool sales = false;
        bool inactive = false;
        bool job = false;
        bool pay = false;
        bool late = false;
        bool exportButtons = false;  // ExportPanel instead of RptPanel
        bool dataGrid = false;       // ButPanel (OK, Cancel) instead of either
    };

    RequestModel(ReportServices& services, RememberedRequest remembered);

    // The panels of the report: its ASK lines and what its data table needs.
    void Prepare(const TReport& report);
    // With a fingerprint reader in use the employee whose password the report asks is identified
    // before the dialog opens (the identification dialog, by finger), and the dialog shows that employee
    // fixed. False when the identification failed: the run ends as if cancelled. True when none is needed.
    [[nodiscard]] bool Identify();
    [[nodiscard]] bool NeedsIdentification() const { return m_identify; }
    // The choices from the shared state, the password cleared.
    void Show();

    [[nodiscard]] const Panels& Visible() const { return m_panels; }
    [[nodiscard]] const QString& Caption() const { return m_caption; }
    [[nodiscard]] const QStringList& PayBands() const { return m_payBands; }
    [[nodiscard]] bool EmployeeEnabled() const;
    [[nodiscard]] bool PrintEnabled() const;
    [[nodiscard]] bool PrinterSetupEnabled() const;

    // The controls.
    QDate startDate;
    QDate endDate;
    bool allEmployees = true;
    QString employee;  // link
    QString password;
    bool allLocations = true;
    int location = 0;
    QString department;  // link
    bool includeLunch = false;
    bool includeInactive = false;
    QString job;  // link
    int lateGrace = 0;
    double sales = 0.0;
    bool paySummary = true;
    QString payBand;

    // OK (or a preview, print or export button): takes every value, then checks; the message of a
    // refused check ("Starting date cannot be greater than ending date", "Employee not found",
    // "Invalid password"), or none when accepted.
    [[nodiscard]] std::optional<QString> Accept(OutputMode mode);
    // After an accepted OK: what the run needs, and the values to remember.
    [[nodiscard]] RunRequest Request() const;
    [[nodiscard]] const RememberedRequest& Remembered() const { return m_remembered; }
    [[nodiscard]] OutputMode Mode() const { return m_mode; }

private:
    void SetAllEmployeesName();

    ReportServices& m_s;
    RememberedRequest m_remembered;
    Panels m_panels;
    QString m_caption;
    QStringList m_payBands;
    bool m_onTimes = false;
    bool m_identify = false;
    QString m_identified;  // the employee the identification found
    OutputMode m_mode = OutputMode::Preview;
    // Shared state the formula variables do not hold.
    QString m_department;
    double m_sales = 0.0;
    bool m_paySummary = true;
};

}  // namespace horvik
