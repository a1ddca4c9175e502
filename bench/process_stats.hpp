#pragma once
// A running program's CPU time and memory as the kernel accounts them (/proc).
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "window_samples.hpp"

namespace bench {

// The program's threads as the kernel accounts them.
class ProcessStats {
 public:
  explicit ProcessStats(pid_t pid) : proc_("/proc/" + std::to_string(pid)) {}

  // utime + stime of the whole process, in seconds (clock-tick resolution).
  double tick_seconds() const {
    std::ifstream in(proc_ / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

  // Run time of every live thread, in seconds, from the scheduler's own accounting.
  double scheduler_seconds() const {
    long long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc_ / "task", error)) {
      std::ifstream in(task.path() / "schedstat");
      long long ns = 0;
      if (in >> ns) total += ns;
    }
    return static_cast<double>(total) / 1e9;
  }

  double resident_kb() const {
    std::ifstream in(proc_ / "status");
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("VmRSS:")) return std::stod(line.substr(6));
    }
    throw CannotMeasure("no VmRSS in " + (proc_ / "status").string());
  }

 private:
  std::filesystem::path proc_;
};

}  // namespace bench
