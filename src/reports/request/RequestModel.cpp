/*
 * Moves a report's request choices between three places: the remembered values, the public
 * controls and the shared RequestChoices that the run reads. The constructor seeds the shared
 * choices, Prepare derives the panels from the report, Identify may fix the employee, and Show
 * copies the shared choices into the controls. Accept writes the controls back, checks them and
 * updates the remembered values when nothing is refused; Request then builds the run's parameters
 * from that state. Prepare has to come first, since the other steps branch on the panels and the
 * identification flag it sets.
 */
#include "reports/request/RequestModel.h"

#include "access/Passwords.h"
#include "core/Link.h"
#include "reports/FormulaModule.h"
#include "reports/script/ReportServices.h"
#include "store/Caches.h"
#include "store/MemTable.h"
#include "store/schema/TimesTables.h"
#include "store/schema/PerTable.h"

namespace horvik {

RequestModel::RequestModel(ReportServices& services, RememberedRequest remembered)
    : m_s(services), m_remembered(std::move(remembered)) {
    RequestChoices& c = *m_s.choices;
    c.sdate = DateTime::FromDate(m_remembered.startDate);
    // The end moves to just before midnight, so times during the last day still fall in the range:
    // the missing 0.0000001 day is about 0.009 seconds.
    c.edate = DateTime::FromDate(m_remembered.endDate).AddDays(0.9999999);
    c.curEmp = m_remembered.rptUser;
    c.allEmps = m_remembered.allEmps;
    c.allLocs = m_remembered.allLocs;
    c.cLoc = m_remembered.cLoc;
    c.incLunch = m_remembered.includeLunch;
    c.includeInactive = m_remembered.includeInactive;
    m_paySummary = m_remembered.incPaySum;
}

void RequestModel::Prepare(const TReport& report) {
    // A fresh Panels drops what an earlier report asked for; allEmployees starts true there and is
    // replaced by a CurEmp line alone.
    m_panels = Panels{};
    m_caption = report.name;
    m_onTimes = report.OnTimes();
    for (AskPanel p : report.asks) {
        switch (p) {
            case AskPanel::CurEmp:
                m_panels.employee = true;
                m_panels.password = report.askPassword;
                m_panels.allEmployees = report.allEmployeesChoice;
                break;
            case AskPanel::DateRange: m_panels.dates = true; break;
            case AskPanel::Location:
                m_panels.location = true;
                m_panels.allLocations = true;
                break;
            case AskPanel::IncludeLunch: m_panels.includeLunch = true; break;
            case AskPanel::Inactive: m_panels.inactive = true; break;
            case AskPanel::Job: m_panels.job = true; break;
            case AskPanel::LateGrace: m_panels.late = true; break;
            case AskPanel::Sales: m_panels.sales = true; break;
        }
    }
    if (m_onTimes) {
        m_panels.dates = true;
        m_panels.department = true;
        // A late report gets this box only through an ask line of its own. Request depends on the
        // difference when it settles breaksIncluded.
        if (!report.Asks(AskPanel::LateGrace)) m_panels.includeLunch = true;
    }
    m_payBands.clear();
    QString preselected;
    if (report.payPanel) {
        for (const auto& [name, band] : report.bands) {
            // PAGEFOOTER is the one footer left out; REPORTFOOTER passes the test like a group's
            // footer. The comparison is case sensitive.
            if (!name.endsWith(QStringLiteral("FOOTER")) || name == QStringLiteral("PAGEFOOTER")) continue;
            m_payBands << name;
            if (band->paySum && preselected.isEmpty()) preselected = name;
        }
        m_panels.pay = !m_payBands.isEmpty();
    }
    // Without a band marked for the pay summary the first footer is taken, and value(0) gives an
    // empty name when the list is empty.
    payBand = preselected.isEmpty() ? m_payBands.value(0) : preselected;
    m_panels.exportButtons = report.exportAscii;
    m_panels.dataGrid = report.mode == OutputMode::DataGrid;
    // The employee is identified by finger before the dialog opens: no password to type.
    m_identify = m_panels.password && m_s.fingerprintReader;
    m_identified.clear();
    if (m_identify) m_panels.password = false;
}

bool RequestModel::Identify() {
    if (!m_identify) return true;
    // An unset callback counts as a failed identification, just as a missing or empty link does,
    // and the shared choices then stay as they were.
    const std::optional<QString> link = m_s.identifyEmployee ? m_s.identifyEmployee() : std::nullopt;
    if (!link || link->isEmpty()) return false;
    m_identified = *link;
    m_s.choices->curEmp = m_identified;
    return true;
}

void RequestModel::Show() {
    const RequestChoices& c = *m_s.choices;
    department = m_department;
    allEmployees = c.allEmps;
    startDate = c.sdate.Date();
    endDate = c.edate.Date();
    allLocations = c.allLocs;
    location = c.cLoc;
    employee = c.curEmp;
    includeLunch = c.incLunch;
    includeInactive = c.includeInactive;
    job = c.selJob;
    paySummary = m_paySummary;
    lateGrace = c.lateGrace;
    password.clear();
    if (m_identify) {
        employee = m_identified;
        allEmployees = false;
    }
}

bool RequestModel::EmployeeEnabled() const {
    if (m_identify) return false;
    // The box locks the employee control only where the report offers it; a true carried over from
    // an earlier report must not lock a report without the box.
    return !(allEmployees && m_panels.allEmployees);
}

bool RequestModel::PrintEnabled() const { return m_s.canPrint; }
bool RequestModel::PrinterSetupEnabled() const { return m_s.canSetupPrinter; }

void RequestModel::SetAllEmployeesName() {
    RequestChoices& c = *m_s.choices;
    if (!m_department.isEmpty()) {
        // A department's name is its ID.
        const Record* dept = m_s.copies != nullptr ? m_s.copies->DeptMem().FindByKey(m_department) : nullptr;
        // If the copies or the department's record are not there, the display text of the link
        // stands in for the ID.
        c.selEmpName = (dept != nullptr ? dept->Text(Dept::ID) : Link::Display(m_department)) + QStringLiteral(" department");
    } else {
        c.selEmpName = m_s.userDepartments + QStringLiteral(" departments");
    }
}

std::optional<QString> RequestModel::Accept(OutputMode mode) {
    RequestChoices& c = *m_s.choices;
    m_mode = mode;
    // The first refusal is the one reported, as later checks fill it only while it is empty. The
    // shared choices take the new values even when a check refuses them.
    std::optional<QString> refusal;
    if (m_panels.dates) {
        c.sdate = DateTime::FromDate(startDate);
        c.edate = DateTime::FromDate(endDate).AddDays(0.9999999);
        if (startDate > endDate) refusal = QStringLiteral("Starting date cannot be greater than ending date");
    }
    if (m_panels.location) {
        c.allLocs = allLocations;
        c.cLoc = location;
    }
    m_department = m_panels.department ? department : QString();
    // The identified employee is fixed: no other one is taken in his place, and without an
    // identification there is nobody whose time may be shown.
    if (m_identify) employee = m_identified;
    if (m_panels.employee) {
        c.curEmp = employee;
        // Without the box the choice is forced to false, so a remembered "all employees" cannot
        // widen a report about one employee.
        c.allEmps = m_panels.allEmployees ? allEmployees : false;
        if (c.allEmps) {
            SetAllEmployeesName();
        } else {
            const Record* emp = m_s.copies != nullptr ? m_s.copies->PerMem().FindByKey(employee) : nullptr;
            if (emp == nullptr) {
                if (!refusal) refusal = QStringLiteral("Employee not found");
            } else if (m_panels.password && !PasswordMatches(emp->Text(Per::Password), password, m_s.scrambleKey)) {
                if (!refusal) refusal = QStringLiteral("Invalid password");
            }
            c.selEmpName = emp != nullptr ? emp->Text(Per::ID) + QStringLiteral(" - ") + emp->Text(Per::Name)
                                          : Link::Display(employee) + QStringLiteral(" - (user no longer on file)");
        }
    } else {
        SetAllEmployeesName();
    }
    c.incLunch = includeLunch;
    c.includeInactive = includeInactive;
    c.selJob = job;
    c.lateGrace = lateGrace;
    m_sales = sales;
    if (m_panels.pay) m_paySummary = paySummary;
    if (refusal) return refusal;
    // Date() drops the day fraction added to the end, so the constructor can add it again at the
    // next start without the range growing.
    m_remembered.startDate = c.sdate.Date();
    m_remembered.endDate = c.edate.Date();
    m_remembered.rptUser = c.curEmp;
    m_remembered.allEmps = c.allEmps;
    m_remembered.allLocs = c.allLocs;
    m_remembered.cLoc = c.cLoc;
    m_remembered.includeLunch = c.incLunch;
    m_remembered.includeInactive = c.includeInactive;
    m_remembered.incPaySum = m_paySummary;
    return std::nullopt;
}

RunRequest RequestModel::Request() const {
    RunRequest q;
    q.paySummary = m_panels.pay && m_paySummary;
    q.paySummaryBand = payBand;
    // Where no box was shown, breaks are included except in a late report.
    q.breaksIncluded = m_panels.includeLunch ? m_s.choices->incLunch : !m_panels.late;
    // A report that does not ask for an employee covers all of them.
    q.allEmployees = !m_panels.employee || m_s.choices->allEmps;
    q.department = m_department;
    q.salesAsked = m_panels.sales;
    q.sales = m_sales;
    return q;
}

}  // namespace horvik
