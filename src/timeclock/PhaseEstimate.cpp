/*
 * Works out the estimated hours of a job or of one phase in it. PhaseEstimates::Hours checks the
 * job first, so a missing or non-quoted one costs no estimate lookup, then leaves the choosing or
 * summing to PhaseEstimateHours.
 */
#include "timeclock/PhaseEstimate.h"

#include "core/Link.h"
#include "store/schema/TimesTables.h"

namespace horvik {

double PhaseEstimateHours(const Record* job, const QString& phase, const std::vector<Record>& estimates) {
    if (job == nullptr || job->Bool(Acct::NonQuoted)) return 0.0;
    if (Link::IsEmpty(phase)) {
        double sum = 0.0;
        for (const Record& e : estimates) sum += e.Float(Est::Hours);
        return sum;
    }
    for (const Record& e : estimates) {
        // The first matching record wins; several for one phase are not added up.
        if (e.Text(Est::Phase).compare(phase, Qt::CaseInsensitive) == 0) return e.Float(Est::Hours);
    }
    return 0.0;
}

double PhaseEstimates::Hours(const QString& job, const QString& phase) const {
    if (Link::IsEmpty(job)) return 0.0;
    const Record* account = m_accounts(job);
    if (account == nullptr || account->Bool(Acct::NonQuoted)) return 0.0;
    return PhaseEstimateHours(account, phase, m_estimatesOfJob(job));
}

}  // namespace horvik
