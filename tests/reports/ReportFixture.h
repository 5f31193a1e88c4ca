#pragma once

#include "reports/FormulaModule.h"
#include "reports/functions/Functions.h"
#include "reports/pages/PageStream.h"
#include "reports/run/ReportRun.h"
#include "reports/script/ReportServices.h"
#include "reports/script/ScriptReader.h"
#include "timeclock/Overtime.h"

#include <gtest/gtest.h>

#include <memory>

#include "timeclock/TimeclockFixture.h"

namespace horvik::test {

// Metrics that depend on the font size alone, so layouts and page streams do not change with the fonts
// installed: a character 0.01 inch per point, a line 1/60 inch per point, bold a tenth wider.
class FixedMetrics final : public ReportMetrics {
public:
    double CharWidth(const ReportFont& font) const override { return Char(font) * 1.2; }
    double LineHeight(const ReportFont& font) const override { return font.size / 60.0; }
    double TextWidth(const ReportFont& font, const QString& text) const override {
        return Char(font) * static_cast<double>(text.size());
    }

private:
    static double Char(const ReportFont& font) {
        return font.size * 0.01 * ((font.style & ReportFont::kBold) != 0 ? 1.1 : 1.0);
    }
};

inline DateTime DecAt(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// The time-clock fixture with the formula side opened and the services of a report on it, as an
// administrator who may see pay. Ann and Bob work in Shop, Cy in Yard.
class ReportFixture : public TimeclockFixture {
protected:
    void SetUp() override {
        TimeclockFixture::SetUp();
        RegisterGeneralFunctions(m_env.Registry());
        m_module.Open(*m_data, *m_caches, *m_location);
        m_module.LocationKnown();
        m_env.now = [] { return DecAt(21, 9); };
        m_shop = AddDept(QStringLiteral("Shop"));
        m_yard = AddDept(QStringLiteral("Yard"));
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), m_shop);
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), m_shop);
        m_cy = AddEmployee(QStringLiteral("CY"), QStringLiteral("Cy Cole"), m_yard);
        m_s.env = &m_env;
        m_s.db = m_db.get();
        m_s.data = m_data.get();
        m_s.copies = m_caches.get();
        m_s.location = m_location.get();
        m_s.choices = &m_module.Choices();
        m_s.metrics = &m_metrics;
        m_s.configuration = [this]() -> const Record& { return m_location->Configuration(); };
        m_s.hours = m_data->HoursDisplaySettings();
        m_s.canSeePay = true;
        m_s.userLink = m_ann;
        m_s.overtimeSources = [this] { return OvertimeSourcesOf(*m_caches); };
        RequestChoices& c = m_module.Choices();
        c.sdate = DecAt(14, 0);
        c.edate = DecAt(20, 0).AddDays(0.9999999);
        c.allEmps = true;
    }
    void TearDown() override {
        m_module.ClearReportVariables();
        m_module.Close();
    }

    // A time record with its department and pay rate, written through the write path.
    void Worked(const QString& emp, const QString& dept, DateTime in, DateTime out, double rate = 0,
                HoursType type = HoursType::Regular) {
        Record r = m_data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::Dept, dept);
        r.Set(Times::TimeHT, static_cast<int>(type));
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        r.Set(Times::PayRate, rate);
        m_data->Times().InsertImage(r);
    }

    // Ann and Bob (Shop, rates 10 and 12) and Cy (Yard, no rate) each work two short days, short enough
    // for no overtime.
    void AddTwoDays() {
        for (int day : {15, 16}) {
            Worked(m_ann, m_shop, DecAt(day, 8), DecAt(day, 10), 10);
            Worked(m_bob, m_shop, DecAt(day, 9), DecAt(day, 10), 12);
            Worked(m_cy, m_yard, DecAt(day, 7), DecAt(day, 10), 0);
        }
    }

    // Reads a script into a fresh definition; the reading must succeed.
    TReport& Read(const QString& script) {
        m_module.ClearReportVariables();
        m_report = std::make_unique<TReport>();
        const ScriptError e = ReadScript(*m_report, QStringLiteral("Test"), script, m_s);
        EXPECT_TRUE(e.Ok()) << e.Shown().toStdString();
        return *m_report;
    }
    ScriptError ReadError(const QString& script) {
        m_module.ClearReportVariables();
        m_report = std::make_unique<TReport>();
        return ReadScript(*m_report, QStringLiteral("Test"), script, m_s);
    }
    // Reads and runs a script; the run must produce output.
    ReportRun& Run(const QString& script, RunRequest request = {}) {
        Read(script);
        m_run = std::make_unique<ReportRun>(*m_report, m_s, std::move(request));
        const RunOutcome outcome = m_run->Run();
        EXPECT_EQ(outcome.code, 0) << outcome.message.toStdString();
        return *m_run;
    }
    QString RunText(const QString& script, RunRequest request = {}) {
        const ReportRun& run = Run(script, std::move(request));
        return PagesText(PageFile::Read(run.Pages().Bytes(), QStringLiteral("Test")));
    }

    FormulaEnvironment m_env;
    FormulaModule m_module{m_env};
    FixedMetrics m_metrics;
    ReportServices m_s;
    std::unique_ptr<TReport> m_report;
    std::unique_ptr<ReportRun> m_run;
    QString m_shop, m_yard, m_ann, m_bob, m_cy;
};

}  // namespace horvik::test
