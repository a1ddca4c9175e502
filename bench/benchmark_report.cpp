/*
 * Reads the whole report, collects single runs and medians in separate maps keyed by run_name, and
 * lets the medians overwrite at the end, so a median wins wherever it stands in the report.
 */
#include "benchmark_report.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// Scales to nanoseconds, so 6.5 "us" gives 6500; an unknown unit throws.
double nanoseconds(double time, const std::string& unit) {
  if (unit == "ns") return time;
  if (unit == "us") return time * 1e3;
  if (unit == "ms") return time * 1e6;
  if (unit == "s") return time * 1e9;
  throw std::runtime_error("unknown time unit \"" + unit + "\" in the benchmark report");
}

}  // namespace

BenchmarkTimes read_benchmark_report(std::istream& json) {
  const nlohmann::json report = nlohmann::json::parse(json);
  BenchmarkTimes times, medians;
  for (const nlohmann::json& run : report.at("benchmarks")) {
    if (run.value("error_occurred", false)) {
      throw std::runtime_error("benchmark " + run.value("name", std::string("?")) +
                               " failed: " + run.value("error_message", std::string()));
    }
    const std::string type = run.value("run_type", std::string("iteration"));
    const bool median =
        type == "aggregate" && run.at("aggregate_name").get<std::string>() == "median";
    // Other aggregates, such as mean or stddev, must not land in `times` as if they were single
    // runs.
    if (type == "aggregate" && !median) continue;
    (median ? medians : times)[run.at("run_name").get<std::string>()] =
        nanoseconds(run.at("cpu_time").get<double>(), run.at("time_unit").get<std::string>());
  }
  // Repetitions reported one by one share their benchmark's name; the median stands for them.
  for (const auto& [name, time] : medians) times[name] = time;
  // A report holding only aggregates other than the median ends here too.
  if (times.empty()) throw std::runtime_error("the benchmark report holds no runs");
  return times;
}

}  // namespace bench
