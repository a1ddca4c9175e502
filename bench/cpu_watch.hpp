#pragma once
// The share of one core a program's process takes while it is watched, as the figures
// judge it.
#include <sys/types.h>

#include <chrono>

#include "figures.hpp"
#include "process_stats.hpp"

namespace bench {

inline CpuReading watch_cpu(pid_t pid, std::chrono::milliseconds span) {
  const e2e::CpuShare share = e2e::cpu_share({pid}, span).front();
  return {share.ticks_percent, share.scheduler_percent, share.seconds};
}

}  // namespace bench
