#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace horvik {

// The period and the employees an export dialog is asked for: one employee link (empty for all), or
// for the headless tool several, of which all are calculated and these are written.
class ExportChoice {
public:
    ExportChoice(QDate periodStart, QDate periodEnd) : m_startDate(periodStart), m_endDate(periodEnd) {}

    [[nodiscard]] QDate StartDate() const { return m_startDate; }
    void SetStartDate(QDate d) { m_startDate = d; }
    [[nodiscard]] QDate EndDate() const { return m_endDate; }
    void SetEndDate(QDate d) { m_endDate = d; }
    // The employee link; empty for all employees (or for the several of SetEmpLookups).
    [[nodiscard]] const QString& EmpLookup() const { return m_employee; }
    void SetEmpLookup(const QString& link) {
        m_employee = link;
        m_employees.clear();
    }
    void SetEmpLookups(const QStringList& links);

protected:
    // Whether a record of the employee is written.
    [[nodiscard]] bool IsChosen(const QString& emp) const;

private:
    QDate m_startDate;
    QDate m_endDate;
    QString m_employee;
    QStringList m_employees;
};

}  // namespace horvik
