#include "frame_times.hpp"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "child_process.hpp"

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kBenchGuard = 10min;  // the benchmarks take about a minute; only a hang is stopped

double nanoseconds(double time, const std::string& unit) {
  if (unit == "ns") return time;
  if (unit == "us") return time * 1e3;
  if (unit == "ms") return time * 1e6;
  if (unit == "s") return time * 1e9;
  throw std::runtime_error("unknown time unit \"" + unit + "\" in the benchmark report");
}

// The report's file, removed however the run ends.
class ReportFile {
 public:
  ReportFile()
      : path_(std::filesystem::temp_directory_path() /
              ("frame_bench-" + std::to_string(getpid()) + ".json")) {}
  ~ReportFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

BenchmarkTimes read_benchmark_report(std::istream& json) {
  const nlohmann::json report = nlohmann::json::parse(json);
  BenchmarkTimes times, medians;
  for (const nlohmann::json& run : report.at("benchmarks")) {
    if (run.value("error_occurred", false)) {
      throw std::runtime_error("benchmark " + run.value("name", std::string("?")) + " failed: " +
                               run.value("error_message", std::string()));
    }
    const std::string type = run.value("run_type", std::string("iteration"));
    const bool median = type == "aggregate" && run.at("aggregate_name").get<std::string>() == "median";
    if (type == "aggregate" && !median) continue;
    (median ? medians : times)[run.at("run_name").get<std::string>()] =
        nanoseconds(run.at("cpu_time").get<double>(), run.at("time_unit").get<std::string>());
  }
  for (const auto& [name, time] : medians) times[name] = time;
  if (times.empty()) throw std::runtime_error("the benchmark report holds no runs");
  return times;
}

BenchmarkTimes run_frame_bench(const std::filesystem::path& frame_bench, int repetitions) {
  const ReportFile report;
  e2e::SpawnOptions options;
  options.argv = {frame_bench.string(), "--benchmark_repetitions=" + std::to_string(repetitions),
                  "--benchmark_report_aggregates_only=true",
                  // Repetitions of all benchmarks in random order: a floor and the frame
                  // judged by it then see the same spells of load on a shared machine.
                  "--benchmark_enable_random_interleaving=true",
                  "--benchmark_out=" + report.path().string(), "--benchmark_out_format=json"};
  std::string output;
  const int code = e2e::run_tool(options, kBenchGuard, &output);
  if (code != 0) {
    throw std::runtime_error(frame_bench.string() + " ended with " + std::to_string(code) + ":\n" +
                             output);
  }
  std::ifstream json(report.path());
  if (!json) throw std::runtime_error("frame_bench wrote no report to " + report.path().string());
  try {
    return read_benchmark_report(json);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("the benchmark report cannot be read: ") + e.what());
  }
}

}  // namespace bench
