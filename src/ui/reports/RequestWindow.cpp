/*
 * Builds the request dialog as a stack of panels filled from a request model, and writes the
 * inputs back to that model when an output button is pressed. The constructor copies the model's
 * values into the widgets once, so the model has to be prepared before the window exists. Output
 * buttons lead to Take, which stores the inputs and lets the model accept or refuse them; a
 * refusal leaves the dialog open. AskRunRequest puts these steps in order and returns the run
 * request after an accepted dialog.
 */
#include "ui/reports/RequestWindow.h"

#include "core/Interaction.h"
#include "reports/formula/FormulaEnvironment.h"
#include "reports/script/ReportServices.h"
#include "store/Caches.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "ui/reports/ReportOutput.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace horvik {

namespace {

// A list of a copy's records by their display text, with the blank entry first; the link is the data.
void Fill(QComboBox& box, const MemTable& copy, int idField, int textField, const std::function<bool(const Record&)>& keep,
          const QString& current) {
    // The blank entry carries an empty link as its data, so leaving it selected hands the model an
    // empty string.
    box.addItem(QString(), QString());
    copy.ForEach(QString(), [&](const Record& r) {
        if (keep && !keep(r)) return true;
        // An id of 12 with the text Smith shows as "12 - Smith"; a negative textField, as the
        // departments pass, shows the id alone.
        const QString text = r.Text(idField) + (textField >= 0 ? QStringLiteral(" - ") + r.Text(textField) : QString());
        box.addItem(text, r.Text(copy.KeyPosition()));
        return true;
    });
    // findData gives -1 when the current link is gone or was filtered out by keep, and the box
    // then falls back to the blank entry at 0.
    const int at = box.findData(current);
    box.setCurrentIndex(at < 0 ? 0 : at);
}

QDateEdit* DateEdit(QWidget* parent, const QDate& date, int startOfWeek) {
    auto* edit = new QDateEdit(date, parent);
    // The popup has to be on before calendarWidget() is asked for, since Qt gives a calendar only
    // to an editor in popup mode.
    edit->setCalendarPopup(true);
    // SOW counts from Sunday as 0; Qt's week days from Monday as 1.
    edit->calendarWidget()->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(startOfWeek == 0 ? 7 : startOfWeek));
    return edit;
}

}  // namespace

// Every panel and its inputs are created even when the model hides the panel, so Take can read all
// of them without null checks. The model and the interaction are kept by reference and must
// outlive the dialog.
RequestWindow::RequestWindow(RequestModel& model, const ReportServices& services, Interaction& interaction,
                             const QString& printerName, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("TQForm"));
    setWindowTitle(model.Caption());
    const RequestModel::Panels& p = model.Visible();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a formula environment the week starts on Sunday, 0 here, which DateEdit turns into
    // Qt's 7.
    const int sow = services.env != nullptr ? services.env->StartOfWeek() : 0;

    QWidget* loc = Panel("LocPanel", p.location);
    m_allLocations = new QCheckBox(QStringLiteral("&All Locations"), loc);
    m_allLocations->setChecked(model.allLocations);
    m_allLocations->setVisible(p.allLocations);
    m_location = new QSpinBox(loc);
    // The range comes before the value because a spin box clamps to its current range: with Qt's
    // default upper limit of 99, location 250 would become 99 and Take would store that.
    m_location->setRange(0, 65535);
    m_location->setValue(model.location);
    auto* locForm = new QFormLayout(loc);
    locForm->addRow(m_allLocations);
    locForm->addRow(QStringLiteral("&Location"), m_location);

    QWidget* emp = Panel("EmpPanel", p.employee);
    m_allEmployees = new QCheckBox(QStringLiteral("All Employees"), emp);
    m_allEmployees->setChecked(model.allEmployees);
    m_allEmployees->setVisible(p.allEmployees);
    m_employee = new QComboBox(emp);
    m_employee->setObjectName(QStringLiteral("Employee"));
    // Without the shared copies the list has no entries, and Take then reads an empty link from
    // it. An unset employeeVisible filter lets every record through.
    if (services.copies != nullptr) {
        const auto visible = services.employeeVisible;
        Fill(*m_employee, services.copies->PerMem(), Per::ID, Per::Name,
             [visible](const Record& r) { return !visible || visible(r.Text(Per::Link)); }, model.employee);
    }
    // The model decides the starting state; the box is connected only after setChecked, so just
    // later clicks switch the list on and off.
    m_employee->setEnabled(model.EmployeeEnabled());
    connect(m_allEmployees, &QCheckBox::toggled, this, [this](bool all) { m_employee->setEnabled(!all); });
    auto* empForm = new QFormLayout(emp);
    empForm->addRow(m_allEmployees);
    empForm->addRow(QStringLiteral("&Employee"), m_employee);

    QWidget* pwd = Panel("PwdPanel", p.password);
    // Unlike the other inputs, this one is not filled from the model and starts empty each time
    // the window is built.
    m_password = new QLineEdit(pwd);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // Typed characters show as "#".
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    (new QFormLayout(pwd))->addRow(QStringLiteral("&Password"), m_password);

    QWidget* dates = Panel("DatePanel", p.dates);
    m_start = DateEdit(dates, model.startDate, sow);
    m_end = DateEdit(dates, model.endDate, sow);
    auto* dateForm = new QFormLayout(dates);
    dateForm->addRow(QStringLiteral("&Start Date"), m_start);
    dateForm->addRow(QStringLiteral("E&nd Date"), m_end);

    QWidget* lunch = Panel("IncLunchPanel", p.includeLunch);
    m_lunch = new QCheckBox(QStringLiteral("Include lunches and &breaks"), lunch);
    m_lunch->setChecked(model.includeLunch);
    (new QVBoxLayout(lunch))->addWidget(m_lunch);

    QWidget* dept = Panel("DeptPanel", p.department);
    m_department = new QComboBox(dept);
    // No second text field and no filter: each department is listed by its id alone.
    if (services.copies != nullptr) Fill(*m_department, services.copies->DeptMem(), Dept::ID, -1, {}, model.department);
    (new QFormLayout(dept))->addRow(QStringLiteral("Department (blank for all)"), m_department);

    QWidget* sales = Panel("SalesPanel", p.sales);
    m_sales = new QDoubleSpinBox(sales);
    // Set before the value for the same clamping reason as the location; Qt's default maximum is
    // only 99.99.
    m_sales->setRange(0, 1e12);
    m_sales->setValue(model.sales);
    (new QFormLayout(sales))->addRow(QStringLiteral("Sales for this period"), m_sales);

    QWidget* inactive = Panel("InactivePanel", p.inactive);
    m_inactive = new QCheckBox(QStringLiteral("Include In&active Employees"), inactive);
    m_inactive->setChecked(model.includeInactive);
    (new QVBoxLayout(inactive))->addWidget(m_inactive);

    QWidget* job = Panel("JobPanel", p.job);
    m_job = new QComboBox(job);
    if (services.copies != nullptr) {
        // Only accounts with AcctType 0 are offered, so a stored job of another type shows as the
        // blank entry.
        Fill(*m_job, services.copies->AcctMem(), Acct::ID, Acct::Description,
             [](const Record& r) { return r.Int(Acct::AcctType) == 0; }, model.job);
    }
    (new QFormLayout(job))->addRow(QStringLiteral("&Job ( leave blank for all jobs )"), m_job);

    QWidget* pay = Panel("PayPanel", p.pay);
    m_pay = new QCheckBox(QStringLiteral("Include Pay Summary"), pay);
    m_pay->setChecked(model.paySummary);
    m_payBand = new QComboBox(pay);
    m_payBand->addItems(model.PayBands());
    // The bands must be in the list first: on a list that can't be edited, setCurrentText only
    // picks a matching entry and otherwise leaves the selection as it was.
    m_payBand->setCurrentText(model.payBand);
    auto* payRow = new QHBoxLayout(pay);
    payRow->addWidget(m_pay);
    payRow->addWidget(m_payBand);

    QWidget* late = Panel("LatePanel", p.late);
    m_late = new QSpinBox(late);
    // The upper limit is 1440 minutes, one full day.
    m_late->setRange(0, 24 * 60);
    m_late->setValue(model.lateGrace);
    (new QFormLayout(late))->addRow(QStringLiteral("Late grace period in minutes"), m_late);

    // Adds to the panel's existing layout, so each button panel gets its QHBoxLayout before the
    // first call.
    auto button = [this](QWidget* panel, const QString& caption, const std::function<void()>& run) {
        auto* b = new QPushButton(caption, panel);
        connect(b, &QPushButton::clicked, this, run);
        panel->layout()->addWidget(b);
        return b;
    };
    // Exactly one of the three button panels is visible: the data grid flag wins, then
    // exportButtons picks the export panel, and with neither set the report panel shows. With both
    // flags set, only OK and Cancel appear.
    const bool grid = p.dataGrid;
    QWidget* but = Panel("ButPanel", grid);
    new QHBoxLayout(but);
    button(but, QStringLiteral("OK"), [this] { Take(OutputMode::DataGrid); });
    button(but, QStringLiteral("Cancel"), [this] { reject(); });
    QWidget* rpt = Panel("RptPanel", !grid && !p.exportButtons);
    new QHBoxLayout(rpt);
    button(rpt, QStringLiteral("P&review"), [this] { Take(OutputMode::Preview); });
    m_print = button(rpt, QStringLiteral("Pr&int to ") + printerName, [this] { Take(OutputMode::Print); });
    m_print->setObjectName(QStringLiteral("PrintButton"));
    m_print->setEnabled(model.PrintEnabled());
    QPushButton* setup = button(rpt, QStringLiteral("Select / Set&up Printer"), [this] { SetUpThePrinter(); });
    setup->setObjectName(QStringLiteral("PrinterSetup"));
    setup->setEnabled(model.PrinterSetupEnabled());
    // The default setup, which SetPrinterSetup can replace after construction because the button
    // looks m_setup up at the click. ReportPrinter() is not touched until then.
    m_setup = [this]() -> std::optional<QString> {
        QPrinter& printer = ReportPrinter();
        if (!SetUpPrinter(printer, this)) return std::nullopt;
        return printer.printerName();
    };
    button(rpt, QStringLiteral("Cancel"), [this] { reject(); });
    QWidget* exp = Panel("ExportPanel", !grid && p.exportButtons);
    new QHBoxLayout(exp);
    button(exp, QStringLiteral("Expor&t"), [this] { Take(OutputMode::Export); });
    button(exp, QStringLiteral("P&review"), [this] { Take(OutputMode::ExportPreview); });
    button(exp, QStringLiteral("Cancel"), [this] { reject(); });

    // Panels stack in the order of the Panel calls above, so moving a block moves it on screen.
    for (QWidget* w : m_panels) layout->addWidget(w);
    // Comes last because the size hints depend on the widgets already placed in each panel.
    setFixedHeight(FittedHeight());
}

// A cancelled setup returns no name and leaves the print button's caption as it was; an empty
// function makes the button do nothing.
void RequestWindow::SetUpThePrinter() {
    if (!m_setup) return;
    if (const std::optional<QString> name = m_setup()) m_print->setText(QStringLiteral("Pr&int to ") + *name);
}

// The dialog owns the panel as its Qt parent; m_panels only records the order and serves the
// height. Hiding it explicitly keeps it hidden when the dialog itself is shown.
QWidget* RequestWindow::Panel(const char* name, bool visible) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setVisible(visible);
    m_panels.push_back(panel);
    return panel;
}

int RequestWindow::FittedHeight() const {
    int height = 5;
    for (const QWidget* w : m_panels) {
        // isHidden() is used rather than isVisible(), which is false for all children until the
        // dialog is on screen, while this already runs in the constructor. Two shown panels of 30
        // and 40 pixels give 5 + 30 + 40 = 75.
        if (!w->isHidden()) height += w->sizeHint().height();
    }
    return height;
}

// Stores all inputs first, because Accept checks the model and not the widgets. Inputs on hidden
// panels go back too, normally with the values they were filled with. After a refusal the model
// keeps what was entered, even if the person then cancels.
void RequestWindow::Take(OutputMode mode) {
    m_model.allLocations = m_allLocations->isChecked();
    m_model.location = m_location->value();
    m_model.allEmployees = m_allEmployees->isChecked();
    m_model.employee = m_employee->currentData().toString();
    m_model.password = m_password->text();
    m_model.startDate = m_start->date();
    m_model.endDate = m_end->date();
    m_model.includeLunch = m_lunch->isChecked();
    m_model.department = m_department->currentData().toString();
    m_model.sales = m_sales->value();
    m_model.includeInactive = m_inactive->isChecked();
    m_model.job = m_job->currentData().toString();
    m_model.paySummary = m_pay->isChecked();
    m_model.payBand = m_payBand->currentText();
    m_model.lateGrace = m_late->value();
    if (const std::optional<QString> refusal = m_model.Accept(mode)) {
        m_interaction.ShowTimedMessage({*refusal, MessageKind::Error, kErrorSeconds});
        // Recognised by its exact text, so rewording the model's message would stop the cursor
        // from returning to the password box.
        if (*refusal == QStringLiteral("Invalid password")) m_password->setFocus();
        return;
    }
    accept();
}

// Prepare, Identify and Show all run before the window is built, since the constructor reads the
// model's panels and values once and does not refresh them. A failed identification returns before
// any window appears.
std::optional<RunRequest> AskRunRequest(RequestModel& model, const TReport& report, const ReportServices& services,
                                        Interaction& interaction, const QString& printerName, QWidget* parent) {
    model.Prepare(report);
    if (!model.Identify()) return std::nullopt;
    model.Show();
    RequestWindow window(model, services, interaction, printerName, parent);
    if (window.exec() != QDialog::Accepted) return std::nullopt;
    return model.Request();
}

}  // namespace horvik
