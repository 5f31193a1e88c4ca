#include "BenchRatios.h"

#include <cstdio>
#include <map>

namespace horvik::bench {

namespace {

// Prints as the console reporter does and keeps each run's time per iteration.
class CollectingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                // "Name/min_time:1.000" and the like are reported under their plain name.
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find('/'));
                m_times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] const std::map<std::string, double>& Times() const { return m_times; }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (measured / baseline, real time per iteration):\n");
    for (const auto& [measured, baseline] : pairs) {
        auto m = reporter.Times().find(measured);
        auto b = reporter.Times().find(baseline);
        if (m == reporter.Times().end() || b == reporter.Times().end() || b->second <= 0.0) continue;
        std::printf("  %-40s / %-40s = %.3f\n", measured.c_str(), baseline.c_str(), m->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace horvik::bench
