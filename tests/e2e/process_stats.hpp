#pragma once
// A running process's CPU time and memory as the kernel accounts them (/proc), and the
// share of one core it takes over a span of wall time.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace e2e {

class ProcessStats {
 public:
  explicit ProcessStats(pid_t pid) : proc_("/proc/" + std::to_string(pid)) {}

  // utime + stime of the whole process in seconds, every thread counted, the ended ones
  // too; the kernel counts in clock ticks (10 ms).
  double tick_seconds() const;
  // Run time of every live thread in seconds, from the scheduler's own accounting (ns).
  double scheduler_seconds() const;
  // Resident memory; throws std::runtime_error when /proc has no figure for it.
  double resident_kb() const;

 private:
  std::filesystem::path proc_;
};

// What a process took of one core while some wall time passed.
struct CpuShare {
  double ticks_percent = 0;      // from utime + stime
  double scheduler_percent = 0;  // from the scheduler's run time of its live threads
  double seconds = 0;            // the wall time watched
};

// The share each of `pids` took while `span` passed, all watched over the same span.
std::vector<CpuShare> cpu_share(const std::vector<pid_t>& pids, std::chrono::milliseconds span);

// Returns once `pid` has taken at most one clock tick (10 ms) over half a second: it waits
// for something and spins nowhere. A failure when it never does within `hang_guard`.
testing::AssertionResult wait_until_idle(pid_t pid, std::chrono::milliseconds hang_guard);

}  // namespace e2e
