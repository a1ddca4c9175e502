#pragma once
// frame_bench run to its end in a process of its own, its JSON report read back.
#include <filesystem>

#include "figures.hpp"

namespace bench {

// Median CPU time of every benchmark over `repetitions` interleaved runs. Throws
// std::runtime_error when the benchmarks fail or report nothing usable.
BenchmarkTimes run_frame_bench(const std::filesystem::path& frame_bench, int repetitions);

}  // namespace bench
