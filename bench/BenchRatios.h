#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace horvik::bench {

// Runs the registered benchmarks and then prints, for each (measured, baseline) pair of benchmark
// names, the ratio of their real times per iteration: the figure each benchmark is judged by.
int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs);

// The same with the repetitions run in random order, for benchmarks whose two sides share pauses that
// come in spells (the log's checkpoints): a spell then falls on either side. A flag on the command line
// still decides.
int RunInterleavedWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace horvik::bench
