#include "timeclock/PhaseEstimate.h"
#include "timeclock/TimeclockRecords.h"

#include <gtest/gtest.h>

#include <map>

#include "support/QtPrinters.h"

namespace horvik::test {
namespace {

Record Estimate(const QString& job, const QString& phase, double hours) {
    Record e(&EstDef());
    e.Set(Est::Job, job);
    e.Set(Est::Phase, phase);
    e.Set(Est::Hours, hours);
    return e;
}

TEST(PhaseEstimate, ByJobAndPhase) {
    Record job(&AcctDef());
    job.Set(Acct::Link, QStringLiteral("000000000001"));
    Record nonQuoted = job;
    nonQuoted.Set(Acct::NonQuoted, true);
    const QString j = QStringLiteral("000000000001");
    const std::vector<Record> estimates = {Estimate(j, QStringLiteral("0000000000A1"), 10.0),
                                           Estimate(j, QStringLiteral("0000000000A2"), 2.5)};
    struct Case {
        const char* label;
        const Record* job;
        QString phase;
        double hours;
    };
    const Case cases[] = {
        {"the phase's own estimate", &job, QStringLiteral("0000000000A2"), 2.5},
        {"a phase without an estimate record", &job, QStringLiteral("0000000000A9"), 0.0},
        {"no phase: the sum over the job", &job, QString(), 12.5},
        {"no phase in its zero form: the sum too", &job, QStringLiteral("000000000000"), 12.5},
        {"a non-quoted job has none", &nonQuoted, QStringLiteral("0000000000A1"), 0.0},
        {"a missing job has none", nullptr, QStringLiteral("0000000000A1"), 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PhaseEstimateHours(c.job, c.phase, estimates), c.hours) << c.label;
}

TEST(PhaseEstimate, ThroughTheLookups) {
    std::map<QString, Record> jobs;
    Record quoted(&AcctDef());
    Record nonQuoted(&AcctDef());
    nonQuoted.Set(Acct::NonQuoted, true);
    jobs.emplace(QStringLiteral("00000000000J"), quoted);
    jobs.emplace(QStringLiteral("00000000000N"), nonQuoted);
    int asked = 0;
    PhaseEstimates estimates(
        [&jobs](const QString& link) -> const Record* {
            auto it = jobs.find(link);
            return it == jobs.end() ? nullptr : &it->second;
        },
        [&asked](const QString& job) {
            ++asked;
            return std::vector<Record>{Estimate(job, QStringLiteral("00000000000P"), 4.0)};
        });
    EXPECT_DOUBLE_EQ(estimates.Hours(QStringLiteral("00000000000J"), QStringLiteral("00000000000P")), 4.0);
    EXPECT_DOUBLE_EQ(estimates.Hours(QStringLiteral("00000000000N"), QStringLiteral("00000000000P")), 0.0);
    EXPECT_DOUBLE_EQ(estimates.Hours(QStringLiteral("00000000000X"), QStringLiteral("00000000000P")), 0.0);
    EXPECT_DOUBLE_EQ(estimates.Hours(QString(), QStringLiteral("00000000000P")), 0.0);
    EXPECT_EQ(asked, 1) << "estimates are read only for a job that is on file and quoted";
}

}  // namespace
}  // namespace horvik::test
