#pragma once
// frame_bench run to its end in a process of its own, its JSON report read back.
#include <filesystem>
#include <istream>

#include "figures.hpp"

namespace bench {

// Median CPU time of every benchmark over `repetitions` runs, interleaved. Throws std::runtime_error
// when the benchmarks fail or report nothing usable.
BenchmarkTimes run_frame_bench(const std::filesystem::path& frame_bench, int repetitions);

// The times in one Google Benchmark JSON report, in nanoseconds: the median aggregate
// where the report has aggregates, else the single run.
BenchmarkTimes read_benchmark_report(std::istream& json);

}  // namespace bench
