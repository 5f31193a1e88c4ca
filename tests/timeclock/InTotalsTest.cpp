/*
 * Computes the totals of a clocked-in row and compares them with sums counted by hand.
 * RefreshInTotals reads the row's date, type, job and phase, adds up stored time records and
 * writes the week, day, lunch and remaining time into the row in seconds; it may also change the
 * row's job, phase and NonQuoted. Week, day and lunch come from the employee's own records, while
 * the time remaining takes off what everybody booked on the job and phase.
 */
#include "timeclock/CopySources.h"
#include "timeclock/InTotals.h"
#include "timeclock/TimeclockFixture.h"

namespace horvik::test {
namespace {

// One employee's time records around the week of Sunday 13 December, and time booked on job J by two
// employees. J has estimates for phases P (10 hours) and R (2 hours), none for Q; N is non-quoted; LJ/LP
// are the location's lunch job and phase, BJ its break job (no break phase).
class InTotalsTest : public TimeclockFixture {
protected:
    void SetUp() override {
        TimeclockFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob"));
        // The number after the name is 0 for a job and 1 for a phase; a true behind it makes the
        // job non-quoted.
        m_j = AddAccount(QStringLiteral("J"), QStringLiteral("Job J"), 0);
        m_n = AddAccount(QStringLiteral("N"), QStringLiteral("No quote"), 0, true);
        m_lj = AddAccount(QStringLiteral("LJ"), QStringLiteral("Lunch job"), 0);
        m_bj = AddAccount(QStringLiteral("BJ"), QStringLiteral("Break job"), 0);
        m_p = AddAccount(QStringLiteral("P"), QStringLiteral("Phase P"), 1);
        m_q = AddAccount(QStringLiteral("Q"), QStringLiteral("Phase Q"), 1);
        m_r = AddAccount(QStringLiteral("R"), QStringLiteral("Phase R"), 1);
        m_lp = AddAccount(QStringLiteral("LP"), QStringLiteral("Lunch phase"), 1);
        m_x = AddAccount(QStringLiteral("X"), QStringLiteral("Phase X"), 1);
        AddEstimate(m_j, m_p, 10.0);
        AddEstimate(m_j, m_r, 2.0);
        // This estimate must have no effect: N is non-quoted, and its case expects nothing
        // remaining.
        AddEstimate(m_n, m_p, 5.0);
        // The break job's estimate is on phase X, so a row on BJ without a phase finds it by
        // summing the job: 0.5 hours, 1800 seconds.
        AddEstimate(m_bj, m_x, 0.5);

        using H = HoursType;
        // Outside both weeks tested: the Monday week begins on the 7th, the Sunday week on the
        // 13th.
        AddTime(m_ann, H::Regular, Dec(6, 8, 0), Dec(6, 12, 0));                // Sunday before
        AddTime(m_ann, H::Regular, Dec(7, 8, 0), Dec(7, 12, 0, 29), m_j, m_p);  // 4:00 (4:00:29)
        AddTime(m_ann, H::Regular, Dec(12, 9, 0), Dec(12, 10, 0), m_j);         // 1:00, no phase
        AddTime(m_ann, H::Regular, Dec(13, 7, 0), Dec(13, 9, 0));               // 2:00 that Sunday
        AddTime(m_ann, H::Lunch, Dec(13, 9, 0), Dec(13, 9, 30));                // 0:30
        AddTime(m_ann, H::Break, Dec(13, 9, 30), Dec(13, 9, 40));               // 0:10
        AddTime(m_ann, H::Lunch, Dec(12, 12, 0), Dec(12, 12, 45));              // another day
        AddTime(m_ann, H::Overtime, Dec(13, 10, 0), Dec(13, 11, 0));            // not counted
        AddTime(m_ann, H::Pause, Dec(13, 11, 0), Dec(13, 11, 15));              // not counted
        // Starts exactly where the Monday week ends, so it must not count there, while the Sunday
        // week has to include it.
        AddTime(m_ann, H::Regular, Dec(14, 0, 0), Dec(14, 0, 30));              // Monday after, midnight
        AddTime(m_ann, H::Regular, Dec(14, 8, 0), Dec(14, 9, 0));               // Monday after
        AddTime(m_bob, H::Regular, Dec(8, 10, 0), Dec(8, 12, 0), m_j, m_p);     // 2:00 on J/P
        AddTime(m_bob, H::Lunch, Dec(8, 12, 0), Dec(8, 13, 0), m_j, m_p);       // not booked work

        Config().Set(Loc::LunchJob, m_lj);
        Config().Set(Loc::LunchPhase, m_lp);
        Config().Set(Loc::BreakJob, m_bj);
        Config().Set(Loc::HoursPlaces, 2);
    }

    // The estimates are copied at this call, so a test has to add its own before it. Building the
    // object anew also goes with the settings changed from case to case.
    InTotals Totals() { return InTotals(m_data->Times(), Config(), CopyPhaseEstimates(*m_caches)); }

    QString m_ann, m_bob, m_j, m_n, m_lj, m_bj, m_p, m_q, m_r, m_lp, m_x;
};

TEST_F(InTotalsTest, WeekDayLunchAndRemainingOfARow) {
    // The values index jobs[] and phases[] below, so the order has to be the same in both places.
    enum Job { NoJob, J, N, LJ, BJ };
    enum Phase { NoPhase, P, Q, LP };
    struct Case {
        const char* label;
        int sow;
        HoursFormat format;
        bool showRemain;
        HoursType type;
        Job job;
        Phase phase;
        // Put into the row beforehand, to tell a flag that is written from one that is left alone.
        bool nonQuotedBefore;
        double week, day, lunch, remain;
        bool nonQuoted;
        Job jobAfter;
        Phase phaseAfter;
    };
    const HoursFormat s = HoursFormat::Short;
    const HoursType reg = HoursType::Regular;
    // The Monday week has 4:00, 1:00 and 2:00, which is 25200 seconds. The Sunday week runs
    // forward from the 13th and takes in the Monday after, though that is later than the row:
    // 2:00, 0:30 and 1:00 are 12600. LunchTime includes breaks, so 30 and 10 minutes give 2400.
    // Short drops the 29 seconds of the record on the 7th; Long and Decimal keep them in the week.
    const Case cases[] = {
        {"Monday weeks: a Sunday sums from the Monday six days before", 1, s, false, reg, J, P, false, 25200, 7200,
         2400, 0, false, J, P},
        {"Sunday weeks: that Sunday starts the week", 0, s, false, reg, J, P, false, 12600, 7200, 2400, 0, false, J, P},
        {"long format: each record keeps its seconds", 1, HoursFormat::Long, false, reg, J, P, false, 25229, 7200, 2400,
         0, false, J, P},
        {"without time remaining shown, NonQuoted stays as it was", 1, s, false, reg, J, P, true, 25200, 7200, 2400, 0,
         true, J, P},
        {"estimate 10 hours, 6 booked by two employees", 1, s, true, reg, J, P, true, 25200, 7200, 2400, 14400, false,
         J, P},
        {"decimal: each record's hours rounded, then the sum to seconds", 1, HoursFormat::Decimal, true, reg, J, P,
         false, 25229, 7200, 2400, 36000 - 21636, false, J, P},
        {"a pause row counts like a working one", 1, s, true, HoursType::Pause, J, P, false, 25200, 7200, 2400, 14400,
         false, J, P},
        {"no phase: the job's estimates summed, its phase-less time booked", 1, s, true, reg, J, NoPhase, false, 25200,
         7200, 2400, 43200 - 3600, false, J, NoPhase},
        {"a phase without estimate is non-quoted", 1, s, true, reg, J, Q, false, 25200, 7200, 2400, 0, true, J, Q},
        {"a non-quoted job has no estimate", 1, s, true, reg, N, P, false, 25200, 7200, 2400, 0, true, N, P},
        {"lunch: lunch minutes left, on the lunch job and phase", 1, s, true, HoursType::Lunch, J, P, true, 25200, 7200,
         2400, 45 * 60, true, LJ, LP},
        {"break: break minutes left, the phase kept where the location names none", 1, s, true, HoursType::Break, J, P,
         false, 25200, 7200, 2400, 20 * 60, false, BJ, P},
        {"working on the lunch job without estimate: the lunch minutes, quoted", 1, s, true, reg, LJ, LP, true, 25200,
         7200, 2400, 45 * 60, false, LJ, LP},
        {"working on the break job: its estimate, not reduced by booked time", 1, s, true, reg, BJ, NoPhase, true,
         25200, 7200, 2400, 1800, false, BJ, NoPhase},
        {"no job: nothing remains and NonQuoted is left alone", 1, s, true, reg, NoJob, NoPhase, true, 25200, 7200,
         2400, 0, true, NoJob, NoPhase},
    };
    // For J and P 10 hours less Ann's 4 and Bob's 2 leave 4, or 14400 seconds. In Decimal Ann's
    // 4:00:29 is rounded to 4.01 hours, and 6.01 hours are 21636 seconds. Without a phase J has 10
    // and 2 hours of estimates, and just the hour booked without a phase on the 12th is taken off,
    // not the 6 hours on P.
    const QString jobs[] = {QString(), m_j, m_n, m_lj, m_bj};
    const QString phases[] = {QString(), m_p, m_q, m_lp};
    for (const Case& c : cases) {
        Config().Set(Loc::SOW, c.sow);
        Config().Set(Loc::HoursFormat, static_cast<int>(c.format));
        Config().Set(Loc::ShowRemain, c.showRemain);
        Record row = m_data->In().NewImage();
        row.Set(In::Emp, m_ann);
        row.Set(In::InHT, static_cast<int>(c.type));
        row.Set(In::InDate, Dec(13, 12, 0));
        row.Set(In::Job, jobs[c.job]);
        row.Set(In::Phase, phases[c.phase]);
        row.Set(In::NonQuoted, c.nonQuotedBefore);
        // A value that no case expects, so those with 0 remaining fail if PhaseRemain is not
        // written.
        row.Set(In::PhaseRemain, 999.0);
        Totals().RefreshInTotals(m_ann, row);
        EXPECT_EQ(row.Float(In::WeekTime), c.week) << c.label;
        EXPECT_EQ(row.Float(In::DayTime), c.day) << c.label;
        EXPECT_EQ(row.Float(In::LunchTime), c.lunch) << c.label;
        EXPECT_EQ(row.Float(In::PhaseRemain), c.remain) << c.label;
        EXPECT_EQ(row.Bool(In::NonQuoted), c.nonQuoted) << c.label;
        EXPECT_EQ(row.Text(In::Job), jobs[c.jobAfter]) << c.label;
        EXPECT_EQ(row.Text(In::Phase), phases[c.phaseAfter]) << c.label;
    }
}

TEST_F(InTotalsTest, TheLunchJobsOwnEstimateWinsOverTheLunchMinutes) {
    AddEstimate(m_lj, m_lp, 1.5);
    Config().Set(Loc::ShowRemain, true);
    Record row = m_data->In().NewImage();
    row.Set(In::Emp, m_ann);
    row.Set(In::InDate, Dec(13, 12, 0));
    row.Set(In::Job, m_lj);
    row.Set(In::Phase, m_lp);
    Totals().RefreshInTotals(m_ann, row);
    EXPECT_EQ(row.Float(In::PhaseRemain), 5400.0);
    EXPECT_FALSE(row.Bool(In::NonQuoted));
}

// Bob's 2 hours, Ann's 4 and the new 5 make 11 against an estimate of 10, and the hour too many is
// shown as negative instead of stopping at zero. The week has Bob's own 2 and 5 hours; the 8th and
// 9th share a week whether it starts on Sunday or Monday.
TEST_F(InTotalsTest, AnEstimateUsedUpGoesNegative) {
    AddTime(m_bob, HoursType::Regular, Dec(9, 6, 0), Dec(9, 11, 0), m_j, m_p);  // 11 hours booked now
    Config().Set(Loc::ShowRemain, true);
    Record row = m_data->In().NewImage();
    row.Set(In::Emp, m_bob);
    row.Set(In::InDate, Dec(9, 12, 0));
    row.Set(In::Job, m_j);
    row.Set(In::Phase, m_p);
    Totals().RefreshInTotals(m_bob, row);
    EXPECT_EQ(row.Float(In::PhaseRemain), -3600.0);
    EXPECT_EQ(row.Float(In::WeekTime), 7 * 3600.0);
    EXPECT_EQ(row.Float(In::DayTime), 5 * 3600.0);
    EXPECT_FALSE(row.Bool(In::NonQuoted));
}

}  // namespace
}  // namespace horvik::test
