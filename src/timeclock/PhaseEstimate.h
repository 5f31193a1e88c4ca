#pragma once

#include "store/Record.h"
#include "timeclock/Lookups.h"

#include <QString>

#include <vector>

namespace horvik {

// The time estimate of a phase within a job, in hours. 0 when the job is missing or marked
// non-quoted. With a phase: the hours of the job's estimate record for that phase (0 when there is
// none); without one: the sum over all the job's estimate records.
[[nodiscard]] double PhaseEstimateHours(const Record* job, const QString& phase, const std::vector<Record>& estimates);

// The same rule over the in-memory copies: jobs (Acct) by link and the estimate records of a job.
class PhaseEstimates {
public:
    PhaseEstimates(RecordByLink accounts, EstimatesOfJob estimatesOfJob)
        : m_accounts(std::move(accounts)), m_estimatesOfJob(std::move(estimatesOfJob)) {}

    [[nodiscard]] double Hours(const QString& job, const QString& phase) const;

private:
    RecordByLink m_accounts;
    EstimatesOfJob m_estimatesOfJob;
};

}  // namespace horvik
