#pragma once
// Google Benchmark's JSON report, read with a JSON reader.
#include <istream>

#include "figures.hpp"

namespace bench {

// The times in one Google Benchmark JSON report, in nanoseconds: the median aggregate
// where the report has aggregates, else the single run. Throws
// std::runtime_error for a failed benchmark or a report without runs, and
// nlohmann::json::exception for text that is no such report.
BenchmarkTimes read_benchmark_report(std::istream& json);

}  // namespace bench
