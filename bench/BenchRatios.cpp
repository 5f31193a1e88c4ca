#include "BenchRatios.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace horvik::bench {

namespace {

// Prints as the console reporter does and keeps each run's time per iteration; repeated runs (as with
// --benchmark_repetitions, best interleaved at random so that a slow spell of the machine falls on both
// sides) count by their median.
class CollectingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                // "Name/min_time:1.000" and the like are reported under their plain name.
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find('/'));
                m_runs[name].push_back(r.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] std::map<std::string, double> Times() const {
        std::map<std::string, double> medians;
        for (auto [name, times] : m_runs) {
            std::sort(times.begin(), times.end());
            const std::size_t n = times.size();
            medians[name] = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
        }
        return medians;
    }
    [[nodiscard]] std::size_t Runs(const std::string& name) const {
        auto it = m_runs.find(name);
        return it == m_runs.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, std::vector<double>> m_runs;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (measured / baseline, real time per iteration):\n");
    const std::map<std::string, double> times = reporter.Times();
    for (const auto& [measured, baseline] : pairs) {
        auto m = times.find(measured);
        auto b = times.find(baseline);
        if (m == times.end() || b == times.end() || b->second <= 0.0) continue;
        std::printf("  %-40s / %-40s = %.3f", measured.c_str(), baseline.c_str(), m->second / b->second);
        const std::size_t runs = std::min(reporter.Runs(measured), reporter.Runs(baseline));
        if (runs > 1) std::printf("  (medians of %zu runs)", runs);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}

int RunInterleavedWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Given first, so that a flag on the command line still decides.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    return RunWithRatios(static_cast<int>(args.size()), args.data(), pairs);
}

}  // namespace horvik::bench
