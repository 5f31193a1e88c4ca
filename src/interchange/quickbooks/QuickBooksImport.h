#pragma once

#include "core/Interaction.h"
#include "interchange/payroll/PayrollExport.h"

#include <QString>

#include <vector>

namespace horvik {

// What one import did to one counted record.
enum class ImportChange { Added, Changed, Unchanged };
[[nodiscard]] QString ImportChangeText(ImportChange change);

struct ImportedRecord {
    ImportChange change;
    QString table;  // "Per" or "Acct"
    QString link;
    QString id;
};

struct QuickBooksCounts {
    int employees = 0;
    int jobs = 0;
    int phases = 0;
    [[nodiscard]] bool Any() const { return employees > 0 || jobs > 0 || phases > 0; }
};

// The counts message, formatted here: the message service would read each "%d" as the lifetime.
[[nodiscard]] QString QuickBooksCountsMessage(const QuickBooksCounts& counts);

// The import dialog (TImpQB): a timer-list file read line by line into employees, jobs and phases
// through the write path, and the company's name and stamp into the location record.
class TImpQB : public DialogModel {
public:
    // qbPathSetting: the per-user QuickBooks folder, which gives the default file (the desktop's when it
    // is empty).
    TImpQB(PayrollContext context, const QString& qbPathSetting);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Import from Quickbooks Pro"); }

    [[nodiscard]] const QString& QbPath() const { return m_file; }
    void SetQbPath(const QString& path) { m_file = path; }
    [[nodiscard]] bool ImpEmp() const { return m_impEmp; }
    void SetImpEmp(bool on) { m_impEmp = on; }
    [[nodiscard]] bool ImpJobs() const { return m_impJobs; }
    void SetImpJobs(bool on) { m_impJobs = on; }
    [[nodiscard]] bool ImpPhases() const { return m_impPhases; }
    void SetImpPhases(bool on) { m_impPhases = on; }
    [[nodiscard]] bool InactiveJobs() const { return m_inactiveJobs; }
    void SetInactiveJobs(bool on) { m_inactiveJobs = on; }
    // The inactive-jobs choice is offered only while jobs are imported.
    [[nodiscard]] bool InactiveJobsEnabled() const { return m_impJobs; }

    // The open-file dialog of "&Select...".
    [[nodiscard]] FileChoice SelectChoice() const;

    // The OK run: reads the file and shows the counts message in every case (after "Unable to open
    // import file." when it cannot be read). False when the file could not be opened.
    bool Run();
    [[nodiscard]] const QuickBooksCounts& Counts() const { return m_counts; }
    // Every counted record in the order of the file.
    [[nodiscard]] const std::vector<ImportedRecord>& Records() const { return m_records; }

private:
    class Reader;

    PayrollContext m_context;
    QString m_file;
    bool m_impEmp = false;
    bool m_impJobs = true;
    bool m_impPhases = true;
    bool m_inactiveJobs = false;
    QuickBooksCounts m_counts;
    std::vector<ImportedRecord> m_records;
};

}  // namespace horvik
