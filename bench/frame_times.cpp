#include "frame_times.hpp"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include "benchmark_report.hpp"
#include "child_process.hpp"

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kBenchGuard = 10min;  // the benchmarks take about a minute; only a hang is stopped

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
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the benchmark report cannot be read: ") + e.what());
  }
}

}  // namespace bench
