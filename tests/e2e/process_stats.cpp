/*
 * Measures how much processor time and memory a process uses by reading its /proc entries afresh
 * on every call. The readings are running totals, so the two functions that judge load take one
 * before and one after a stretch of wall time and work with the difference. One turns it into
 * percentages of a core, the other repeats short looks until a look shows next to no work.
 */
#include "process_stats.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "wait.hpp"

namespace e2e {

using namespace std::chrono_literals;

double ProcessStats::tick_seconds() const {
  std::ifstream in(proc_ / "stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis is searched for because the command name may itself contain one. From "42
  // (a b) S 1" the substring starts at "S", which is why the loop counts from 3.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  // Fields after the command name, which is in parentheses and may hold spaces; the
  // state is field 3, utime field 14 and stime field 15.
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessStats::scheduler_seconds() const {
  long long total = 0;
  std::error_code error;
  // With the error code passed in, a task directory that cannot be opened gives an empty loop and
  // a total of 0. A thread whose schedstat cannot be read adds nothing.
  for (const auto& task : std::filesystem::directory_iterator(proc_ / "task", error)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  return static_cast<double>(total) / 1e9;
}

double ProcessStats::resident_kb() const {
  std::ifstream in(proc_ / "status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6));
  }
  throw std::runtime_error("no VmRSS in " + (proc_ / "status").string());
}

std::vector<CpuShare> cpu_share(const std::vector<pid_t>& pids, std::chrono::milliseconds span) {
  struct Reading {
    ProcessStats stats;
    double ticks, scheduler;
  };
  std::vector<Reading> before;
  for (const pid_t pid : pids) {
    const ProcessStats stats(pid);
    before.push_back({stats, stats.tick_seconds(), stats.scheduler_seconds()});
  }
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  std::vector<CpuShare> shares;
  for (const Reading& r : before) {
    const double ticks = r.stats.tick_seconds(), scheduler = r.stats.scheduler_seconds();
    // Divides by the time really elapsed at this process's own reading, since the sleep may
    // overrun. 0.25 s of CPU over 0.5 s gives 50; several busy threads can exceed 100.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shares.push_back(
        {100 * (ticks - r.ticks) / seconds, 100 * (scheduler - r.scheduler) / seconds, seconds});
  }
  return shares;
}

testing::AssertionResult wait_until_idle(pid_t pid, std::chrono::milliseconds hang_guard) {
  constexpr auto kSpan = 500ms;
  const double span_seconds = std::chrono::duration<double>(kSpan).count();
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const ProcessStats stats(pid);
  double last = stats.tick_seconds(), took = 0;
  // Each look is the CPU the program took over the half second before it.
  testing::AssertionResult idle = wait_until(
      "the program to go idle",
      [&] {
        std::this_thread::sleep_for(kSpan);
        const double now = stats.tick_seconds();
        took = now - last;
        last = now;
        // One and a half ticks lies between the whole counts, so rounding in the subtraction
        // cannot matter: at 100 ticks a second, 0.01 passes and 0.02 does not.
        return took <= tick * 1.5;
      },
      hang_guard, 0ms);
  if (idle) return idle;
  return idle << ": it took " << 100 * took / span_seconds
              << " % of one core over the last half second";
}

}  // namespace e2e
