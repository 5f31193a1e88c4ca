#pragma once

#include "core/DateTime.h"
#include "core/Interaction.h"
#include "store/Record.h"
#include "timeclock/Lookups.h"
#include "timeclock/Overtime.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;
class DisplayFormats;
class MemTable;
class Progress;

// Where an accrual run looks things up: what the overtime run needs, and the jobs whose flags keep
// their records out of vacation or sick accrual.
struct AccrualSources {
    OvertimeSources overtime;
    RecordByLink jobs;
};
// The same doors on the in-memory copies.
[[nodiscard]] AccrualSources AccrualSourcesOf(const Caches& caches);

// A rule counts when both its interval and its hours per interval are above 0.
[[nodiscard]] bool IsVacationRuleActive(const Record& employee);
[[nodiscard]] bool IsSickRuleActive(const Record& employee);

// The balance of an active rule: the whole intervals of the qualified hours times the hours per
// interval, less the hours used, rounded to 4 decimals and cut to the maximum when one (above 0) is set.
[[nodiscard]] double AccrualBalance(double total, double interval, double perInterval, double taken, double maximum);

// Accrues one employee from the split records of the work table whose In Date lies from `from` to `to`
// (both included): the qualified totals, the hours used, LastAccrual and the balances change in the
// image, which the caller writes. Returns the lines for the results list; none, and nothing changed,
// when neither rule is active. Hours are rounded to `places` decimals; the dates are listed in the
// display formats' date-and-time form, a `from` of 0 as "beginning of records".
[[nodiscard]] QStringList AccrueEmployee(Record& employee, const MemTable& work, DateTime from, DateTime to,
                                         bool zeroPrevious, const RecordByLink& jobs, int places,
                                         const DisplayFormats& formats);

// The dialog "Accrue Vacation and Sick Time" (cmAccrue): the accrual of one employee or all over the
// time since each one's last accrual, or over the dates given. Run is OK; it may be pressed once, after
// which Cancel reads "Close" and the results list holds what changed.
class AccrualDialog final : public DialogModel {
public:
    // reportStart: the shared report start date, where the start date begins; the end date begins as today.
    AccrualDialog(DataModule& data, CurrentLocation& location, AccrualSources sources, Progress& progress,
                  QDate reportStart);

    [[nodiscard]] static QString Title() { return QStringLiteral("Accrue Vacation and Sick Time"); }
    [[nodiscard]] QString DialogName() const override { return Title(); }
    [[nodiscard]] static QString OverrideDatesCaption() { return QStringLiteral("Override dates"); }
    [[nodiscard]] static QString StartDateCaption() { return QStringLiteral("Start Date"); }
    [[nodiscard]] static QString EndDateCaption() { return QStringLiteral("End Date"); }
    [[nodiscard]] static QString EmployeeCaption() { return QStringLiteral("Accrue this employee (blank for all)"); }
    [[nodiscard]] static QString ZeroCaption() { return QStringLiteral("Zero previously accrued hours"); }
    [[nodiscard]] static QString ResultsCaption() { return QStringLiteral("Results"); }
    [[nodiscard]] static QString OkCaption() { return QStringLiteral("OK"); }
    // "Cancel", and "Close" once the run has started.
    [[nodiscard]] QString CancelCaption() const;

    [[nodiscard]] bool OverrideDates() const { return m_overrideDates; }
    [[nodiscard]] QDate StartDate() const { return m_startDate; }
    [[nodiscard]] QDate EndDate() const { return m_endDate; }
    // The employee's link; empty for all.
    [[nodiscard]] const QString& Employee() const { return m_employee; }
    [[nodiscard]] bool ZeroPrevious() const { return m_zeroPrevious; }
    void SetOverrideDates(bool on) { m_overrideDates = on; }
    void SetStartDate(QDate date) { m_startDate = date; }
    void SetEndDate(QDate date) { m_endDate = date; }
    void SetEmployee(const QString& link) { m_employee = link; }
    void SetZeroPrevious(bool on) { m_zeroPrevious = on; }

    // OK: computes the split records of the range, accrues each employee in ID order (or the chosen
    // one), writing each employee record as it goes, and writes the results list to the system log
    // (code 22). Does nothing once it has run. Database failures propagate.
    void Run();
    [[nodiscard]] bool HasStarted() const { return m_started; }
    [[nodiscard]] const QStringList& Results() const { return m_results; }

private:
    void AccrueOne(const QString& link, DateTime from, DateTime to, const MemTable& work);

    DataModule& m_data;
    CurrentLocation& m_location;
    AccrualSources m_sources;
    Progress& m_progress;
    bool m_overrideDates = false;
    QDate m_startDate;
    QDate m_endDate;
    QString m_employee;
    bool m_zeroPrevious = false;
    bool m_started = false;
    QStringList m_results;
};

}  // namespace horvik
