#include "figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace bench {
namespace {

// The colour counts whose steady frame is held to the memory floor.
constexpr std::array<std::string_view, 6> kCounts = {"1", "2.5", "3", "7", "15", "640"};

constexpr double kFrameFloorLimit = 2.0;  // a still picture redrawn: at most twice the memset
// A key press to the screen showing its effect.
constexpr double kKeyMedianLimitMs = 1.0;
constexpr double kKeyP95LimitMs = 2.0;
constexpr double kStartMedianLimitMs = 150.0;
// A prompt waiting for a key, and the still pattern redrawn without pause.
constexpr double kIdleCpuLimitPercent = 1.0;
constexpr double kCyclingRssLimitKb = 16.0 * 1024;

// printf-style text of one table cell; cells are short, so a longer text is cut.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  std::array<char, 256> text{};
  std::snprintf(text.data(), text.size(), pattern, args...);
  return text.data();
}

double time_of(const BenchmarkTimes& times, const std::string& name) {
  const auto found = times.find(name);
  if (found == times.end() || !(found->second > 0)) {
    throw std::runtime_error("frame_bench reported no time for " + name);
  }
  return found->second;
}

// One row per count: the benchmark's time as a multiple of `floor`.
void ratio_rows(std::vector<Figure>& rows, const BenchmarkTimes& times, const std::string& family,
                const char* floor_name, double floor, std::optional<double> limit) {
  for (const std::string_view count : kCounts) {
    const std::string name = family + "/" + std::string(count);
    const double ns = time_of(times, name);
    const double ratio = ns / floor;
    // Microseconds to one decimal; a frame that costs less than one shows its nanoseconds.
    Figure row{name,
               ns < 1e3 ? format("%.3f x %s (%.0f ns)", ratio, floor_name, ns)
                        : format("%.2f x %s (%.1f us)", ratio, floor_name, ns / 1e3),
               {},
               std::nullopt};
    if (limit) {
      row.target = format("<= %g x", *limit);
      row.met = ratio <= *limit;
    }
    rows.push_back(std::move(row));
  }
}

// A key press to its visible effect: median and 95th percentile both held to a limit.
Figure latency(const std::string& name, const std::vector<double>& samples) {
  const Summary s = summarise(samples);
  return {name,
          format("median %.2f ms, p95 %.2f ms, worst %.2f ms (n=%zu)", s.median, s.p95, s.worst,
                 s.count),
          format("median <= %g ms, p95 <= %g ms", kKeyMedianLimitMs, kKeyP95LimitMs),
          s.count > 0 && s.median <= kKeyMedianLimitMs && s.p95 <= kKeyP95LimitMs};
}

// A key after seconds of stillness wakes threads that slept, which costs what the
// machine's idle costs (a virtual machine's halted CPU, a core's sleep state) whatever
// the program does: a plain program that sleeps until its next key, timed in the same run,
// shows that floor. The key limits hold, or where even that program misses them, its
// figures plus what the program's two hand-overs between its threads may add.
constexpr double kHandOverMedianMs = 0.5;
constexpr double kHandOverP95Ms = 1.0;

Figure latency_after_stillness(const std::string& name, const std::vector<double>& samples,
                               const std::vector<double>& floor_samples) {
  const Summary s = summarise(samples), floor = summarise(floor_samples);
  const bool within_limits = s.median <= kKeyMedianLimitMs && s.p95 <= kKeyP95LimitMs;
  const bool within_floor = floor.count > 0 && s.median <= floor.median + kHandOverMedianMs &&
                            s.p95 <= floor.p95 + kHandOverP95Ms;
  return {
      name,
      format("median %.2f ms, p95 %.2f ms (n=%zu); a plain program: median %.2f ms, p95 %.2f ms",
             s.median, s.p95, s.count, floor.median, floor.p95),
      format("median <= %g ms, p95 <= %g ms, or the plain program's + %g ms, + %g ms",
             kKeyMedianLimitMs, kKeyP95LimitMs, kHandOverMedianMs, kHandOverP95Ms),
      s.count > 0 && (within_limits || within_floor)};
}

// On a compositor a key's effect shows in the compositor's next frame, seen through a
// capture that itself waits for a frame: so the median is held to one capture of the
// unchanged window, timed in the same run, plus the key limit. A key that comes just as
// the compositor starts a frame shows in the one after, so the 95th percentile may take
// one frame (sway's headless output: 60 Hz) more.
constexpr double kCompositorFrameMs = 1000.0 / 60;

Figure latency_over_capture(const std::string& name, const std::vector<double>& samples,
                            const std::vector<double>& captures) {
  const Summary s = summarise(samples), capture = summarise(captures);
  return {name,
          format("median %.1f ms, p95 %.1f ms (n=%zu); one capture: median %.1f ms, p95 %.1f ms",
                 s.median, s.p95, s.count, capture.median, capture.p95),
          format("median <= capture + %g ms, p95 <= capture + a frame + %g ms", kKeyMedianLimitMs,
                 kKeyP95LimitMs),
          s.count > 0 && capture.count > 0 && s.median <= capture.median + kKeyMedianLimitMs &&
              s.p95 <= capture.p95 + kCompositorFrameMs + kKeyP95LimitMs};
}

// Judged by the larger of the two readings: tick accounting is coarse, the scheduler's
// run time exact but blind to threads that ended, and neither should flatter the figure.
double cpu_percent(const CpuReading& r) { return std::max(r.ticks_percent, r.scheduler_percent); }

Figure idle_cpu(const std::string& name, const CpuReading& r) {
  const double cpu = cpu_percent(r);
  return {name,
          format("%.2f %% of one core (scheduler %.2f %%, ticks %.2f %%, over %.1f s)", cpu,
                 r.scheduler_percent, r.ticks_percent, r.seconds),
          format("<= %g %%", kIdleCpuLimitPercent), r.seconds > 0 && cpu <= kIdleCpuLimitPercent};
}

// Several watches, each of its own process: the worst is judged.
Figure idle_cpu(const std::string& name, const std::vector<CpuReading>& readings) {
  std::vector<double> percents;
  bool watched = !readings.empty();
  for (const CpuReading& r : readings) {
    percents.push_back(cpu_percent(r));
    watched = watched && r.seconds > 0;
  }
  const Summary s = summarise(percents);
  return {name,
          format("worst %.2f %% of one core, median %.2f %% (n=%zu, %.1f s each)", s.worst,
                 s.median, s.count, readings.empty() ? 0.0 : readings.front().seconds),
          format("<= %g %%", kIdleCpuLimitPercent), watched && s.worst <= kIdleCpuLimitPercent};
}

Figure start_up(const std::string& name, const std::vector<double>& samples) {
  const Summary start = summarise(samples);
  return {name,
          format("median %.1f ms, p95 %.1f ms, worst %.1f ms (n=%zu)", start.median, start.p95,
                 start.worst, start.count),
          format("median <= %g ms", kStartMedianLimitMs),
          start.count > 0 && start.median <= kStartMedianLimitMs};
}

}  // namespace

Summary summarise(std::vector<double> samples) {
  Summary s;
  if (samples.empty()) return s;
  std::ranges::sort(samples);
  const std::size_t n = samples.size();
  s.count = n;
  s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  s.p95 = samples[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1];
  s.worst = samples.back();
  return s;
}

std::vector<Figure> frame_figures(const BenchmarkTimes& times) {
  const double floor = time_of(times, "memory_floor");
  const double xrgb_floor = time_of(times, "xrgb_floor");
  std::vector<Figure> rows;
  rows.push_back({"memory_floor",
                  format("%.2f us: memset of pixel rows 1-479", floor / 1e3),
                  {},
                  std::nullopt});
  ratio_rows(rows, times, "draw_frame", "memory floor", floor, kFrameFloorLimit);
  ratio_rows(rows, times, "draw_frame_every_row", "memory floor", floor, std::nullopt);
  ratio_rows(rows, times, "draw_frame_changing", "memory floor", floor, std::nullopt);
  ratio_rows(rows, times, "draw_frame_plot_by_plot", "memory floor", floor, std::nullopt);
  const double convert = time_of(times, "convert_to_xrgb");
  rows.push_back({"convert_to_xrgb",
                  format("%.2f x xrgb floor (%.1f us against %.1f us)", convert / xrgb_floor,
                         convert / 1e3, xrgb_floor / 1e3),
                  {},
                  std::nullopt});
  return rows;
}

std::vector<Figure> window_figures(const WindowSamples& samples) {
  std::vector<Figure> rows;
  rows.push_back(start_up("start_to_count_prompt", samples.start_to_prompt_ms));
  rows.push_back(latency("digit_echo_at_count_prompt", samples.digit_echo_ms));
  rows.push_back(latency("q_to_end_prompt", samples.quit_to_end_prompt_ms));
  rows.push_back(latency_after_stillness("q_after_still_pattern_to_end_prompt",
                                         samples.q_after_still_ms,
                                         samples.waiting_q_after_still_ms));
  rows.push_back(idle_cpu("cpu_at_count_prompt", samples.prompt_cpu));
  rows.push_back(idle_cpu("cpu_at_still_pattern", samples.still_cpu));

  const Summary rss = summarise(samples.cycling_rss_kb);
  rows.push_back({"resident_memory_cycling",
                  format("worst %.1f MB, median %.1f MB (n=%zu)", rss.worst / 1024,
                         rss.median / 1024, rss.count),
                  format("<= %g MB", kCyclingRssLimitKb / 1024),
                  rss.count > 0 && rss.worst <= kCyclingRssLimitKb});
  rows.push_back(
      {"exit_codes",
       format("%d of %d runs ended with 0", samples.runs - samples.unclean_exits, samples.runs),
       "all 0", samples.runs > 0 && samples.unclean_exits == 0});
  return rows;
}

std::vector<Figure> compositor_figures(const CompositorSamples& samples, const std::string& on) {
  return {start_up("start_to_count_prompt" + on, samples.start_to_prompt_ms),
          latency_over_capture("digit_echo_at_count_prompt" + on, samples.digit_echo_ms,
                               samples.capture_ms),
          latency_over_capture("q_after_still_pattern_to_end_prompt" + on, samples.q_after_still_ms,
                               samples.capture_ms),
          idle_cpu("cpu_at_count_prompt" + on, samples.prompt_cpu),
          idle_cpu("cpu_at_still_pattern" + on, samples.still_cpu)};
}

void print_table(std::ostream& out, const std::vector<Figure>& figures) {
  std::size_t name_width = 6, result_width = 6, target_width = 6;
  for (const Figure& f : figures) {
    name_width = std::max(name_width, f.name.size());
    result_width = std::max(result_width, f.result.size());
    target_width = std::max(target_width, f.target.size());
  }
  const auto row = [&](std::string_view name, std::string_view result, std::string_view target,
                       std::string_view verdict) {
    std::string line = std::string(name) + std::string(name_width - name.size() + 2, ' ') +
                       std::string(result) + std::string(result_width - result.size() + 2, ' ') +
                       std::string(target) + std::string(target_width - target.size() + 2, ' ') +
                       std::string(verdict);
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  row("figure", "result", "target", "");
  for (const Figure& f : figures) {
    row(f.name, f.result, f.target, !f.met ? "" : *f.met ? "met" : "MISSED");
  }
}

bool all_met(const std::vector<Figure>& figures) {
  return std::ranges::all_of(figures, [](const Figure& f) { return f.met.value_or(true); });
}

}  // namespace bench
