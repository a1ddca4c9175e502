#pragma once
// The speed figures: what was measured, turned into results against their targets. Every
// target and every ratio lives here, so the table printed is the one place they are judged.
#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Thrown when something the measurements wait for never shows (no window, no echo).
struct CannotMeasure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Median CPU time in nanoseconds of each frame benchmark, by its name ("draw_frame/7").
using BenchmarkTimes = std::map<std::string, double>;

// The share of one core a process took while it was watched.
struct CpuReading {
  double ticks_percent = 0;      // utime + stime from /proc/PID/stat
  double scheduler_percent = 0;  // run time from /proc/PID/task/*/schedstat
  double seconds = 0;            // how long it was watched
};

// What the window measurements saw, in milliseconds, kilobytes and percent of one core.
struct WindowSamples {
  std::vector<double> start_to_prompt_ms;
  std::vector<double> digit_echo_ms;
  std::vector<double> quit_to_end_prompt_ms;  // "q" as soon as the pattern shows
  std::vector<double> cycling_rss_kb;
  CpuReading prompt_cpu;                 // at the count prompt
  std::vector<CpuReading> still_cpu;     // at the still pattern for 7 colours, one per run
  std::vector<double> q_after_still_ms;  // "q" after seconds of the still pattern
  // The same for a plain program that sleeps until its next key, in the same run.
  std::vector<double> waiting_q_after_still_ms;
  int runs = 0;
  int unclean_exits = 0;  // runs that did not end with exit code 0
};

// What a window on a compositor showed, read back with a capture of the compositor's next
// frame: a time holds that frame, so the capture of the unchanged window, timed in the
// same run, is its baseline.
struct CompositorSamples {
  std::vector<double> start_to_prompt_ms;
  std::vector<double> digit_echo_ms;
  std::vector<double> capture_ms;  // one capture of the unchanged window
  CpuReading prompt_cpu;
  std::vector<CpuReading> still_cpu;
  std::vector<double> q_after_still_ms;
};

struct Summary {
  double median = 0, p95 = 0, worst = 0;
  std::size_t count = 0;
};
// Median, 95th percentile (nearest rank) and maximum; all 0 for no samples.
Summary summarise(std::vector<double> samples);

struct Figure {
  std::string name;
  std::string result;
  std::string target;       // empty: shown for comparison, judged by nothing
  std::optional<bool> met;  // nullopt when there is no target
};

// Frames against memory_floor and the refresh conversion against xrgb_floor. Throws
// std::runtime_error when a floor or a benchmark the figures need is missing.
std::vector<Figure> frame_figures(const BenchmarkTimes& times);
std::vector<Figure> window_figures(const WindowSamples& samples);
// `on` names the compositor and the kind of client in each figure's name.
std::vector<Figure> compositor_figures(const CompositorSamples& samples, const std::string& on);

void print_table(std::ostream& out, const std::vector<Figure>& figures);
bool all_met(const std::vector<Figure>& figures);

}  // namespace bench
