// The judging side of measure_figures: reading a benchmark report and turning samples
// into verdicts. Nothing here is timed.
#include "figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

#include "benchmark_report.hpp"

namespace bench {
namespace {

// One run of a report, as Google Benchmark writes it.
std::string run(const std::string& name, const std::string& type, const std::string& aggregate,
                double cpu_time, const std::string& unit) {
  std::string text = R"({"name": ")" + name + (aggregate.empty() ? "" : "_" + aggregate) +
                     R"(", "run_name": ")" + name + R"(", "run_type": ")" + type + '"';
  if (!aggregate.empty()) text += R"(, "aggregate_name": ")" + aggregate + '"';
  return text + R"(, "real_time": 1.0, "cpu_time": )" + std::to_string(cpu_time) +
         R"(, "time_unit": ")" + unit + R"("})";
}

BenchmarkTimes read(const std::string& runs) {
  std::istringstream json(R"({"context": {"num_cpus": 15}, "benchmarks": [)" + runs + "]}");
  return read_benchmark_report(json);
}

TEST(BenchmarkReport, TakesTheMedianAggregateInNanoseconds) {
  const BenchmarkTimes times = read(run("draw_frame/7", "iteration", "", 9.0, "us") + "," +
                                    run("draw_frame/7", "iteration", "", 5.0, "us") + "," +
                                    run("draw_frame/7", "aggregate", "mean", 7.0, "us") + "," +
                                    run("draw_frame/7", "aggregate", "median", 6.5, "us") + "," +
                                    run("draw_frame/7", "aggregate", "stddev", 2.0, "us") + "," +
                                    run("draw_frame/7", "aggregate", "cv", 0.3, "us") + "," +
                                    run("memory_floor", "iteration", "", 4100, "ns") + "," +
                                    run("plot", "aggregate", "median", 2.5, "ms") + "," +
                                    run("slow", "iteration", "", 0.5, "s"));
  EXPECT_DOUBLE_EQ(times.at("draw_frame/7"), 6500.0);
  EXPECT_DOUBLE_EQ(times.at("memory_floor"), 4100.0);
  EXPECT_DOUBLE_EQ(times.at("plot"), 2.5e6);
  EXPECT_DOUBLE_EQ(times.at("slow"), 0.5e9);
  EXPECT_EQ(times.size(), 4u);
}

TEST(BenchmarkReport, RefusesWhatCannotBeMeasured) {
  EXPECT_THROW(read(""), std::runtime_error);
  EXPECT_THROW(read(run("draw_frame/7", "iteration", "", 1, "fortnights")), std::runtime_error);
  EXPECT_THROW(
      read(R"({"name": "draw_frame/7", "run_name": "draw_frame/7", "run_type": "iteration",)"
           R"( "error_occurred": true, "error_message": "out of memory"})"),
      std::runtime_error);
  std::istringstream truncated(R"({"benchmarks": [)");
  EXPECT_ANY_THROW(read_benchmark_report(truncated));
}

// Every frame benchmark at `ratio` times a floor of 1000 ns.
BenchmarkTimes frames_at(double ratio) {
  BenchmarkTimes times = {{"memory_floor", 1000}, {"xrgb_floor", 2000}, {"convert_to_xrgb", 3000}};
  for (const char* family :
       {"draw_frame", "draw_frame_every_row", "draw_frame_changing", "draw_frame_plot_by_plot"}) {
    for (const char* count : {"1", "2.5", "3", "7", "15", "640"}) {
      times[std::string(family) + "/" + count] = 1000 * ratio;
    }
  }
  return times;
}

const Figure& row(const std::vector<Figure>& figures, const std::string& name) {
  const auto found = std::ranges::find(figures, name, &Figure::name);
  if (found == figures.end()) throw std::out_of_range("no figure " + name);
  return *found;
}

TEST(FrameFigures, StillFramesAreHeldToTwiceTheMemoryFloor) {
  EXPECT_TRUE(all_met(frame_figures(frames_at(2.0))));
  BenchmarkTimes one_slow = frames_at(1.5);
  one_slow["draw_frame/640"] = 2010;
  const std::vector<Figure> figures = frame_figures(one_slow);
  EXPECT_FALSE(all_met(figures));
  EXPECT_EQ(row(figures, "draw_frame/640").met, false);
  EXPECT_EQ(row(figures, "draw_frame/7").met, true);
  // Frames compared row by row or changing every pixel are shown for comparison only.
  EXPECT_EQ(row(frame_figures(frames_at(20)), "draw_frame_every_row/7").met, std::nullopt);
  EXPECT_EQ(row(frame_figures(frames_at(20)), "draw_frame_changing/7").met, std::nullopt);
  EXPECT_EQ(row(frame_figures(frames_at(20)), "convert_to_xrgb").result.substr(0, 4), "1.50");
  // A frame skipped by the main cycle costs nanoseconds, and shows them.
  EXPECT_EQ(row(frame_figures(frames_at(0.02)), "draw_frame/7").result,
            "0.020 x memory floor (20 ns)");
  EXPECT_EQ(row(frame_figures(frames_at(2.5)), "draw_frame/7").result,
            "2.50 x memory floor (2.5 us)");
}

TEST(FrameFigures, AMissingBenchmarkCannotBeJudged) {
  for (const char* missing : {"memory_floor", "xrgb_floor", "draw_frame/2.5",
                              "draw_frame_every_row/15", "convert_to_xrgb"}) {
    BenchmarkTimes times = frames_at(1.0);
    times.erase(missing);
    EXPECT_THROW(frame_figures(times), std::runtime_error) << missing;
  }
}

WindowSamples good_window() {
  WindowSamples s;
  s.start_to_prompt_ms = {30, 40, 50};
  s.digit_echo_ms = std::vector<double>(20, 0.5);
  s.quit_to_end_prompt_ms = std::vector<double>(20, 0.5);
  s.q_after_still_ms = std::vector<double>(5, 0.5);
  s.cycling_rss_kb = {11000, 12000};
  s.prompt_cpu = {0.3, 0.5, 3};
  s.still_cpu = {{0.3, 0.2, 3}, {0.0, 0.1, 3}};
  s.runs = 4;
  return s;
}

struct WindowCase {
  const char* spoilt;
  const char* figure;
  void (*spoil)(WindowSamples&);
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.spoilt; }

class WindowFigures : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowFigures, OneSpoiltMeasurementMissesItsFigureOnly) {
  ASSERT_TRUE(all_met(window_figures(good_window())));
  WindowSamples samples = good_window();
  GetParam().spoil(samples);
  const std::vector<Figure> figures = window_figures(samples);
  for (const Figure& f : figures)
    EXPECT_EQ(f.met, f.name != GetParam().figure) << f.name << ": " << f.result;
}

// A still pattern whose program spins: a whole core by either reading.
constexpr CpuReading kSpinning{100.0, 99.0, 3};

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFigures,
    testing::Values(
        WindowCase{"SlowStart", "start_to_count_prompt",
                   [](WindowSamples& s) {
                     // The median just over its limit, though the fastest start is within it.
                     s.start_to_prompt_ms = {140, 151, 160};
                   }},
        WindowCase{"NoStart", "start_to_count_prompt",
                   [](WindowSamples& s) { s.start_to_prompt_ms.clear(); }},
        // Two slow echoes in twenty reach the 95th percentile, the 19th sample by nearest rank.
        WindowCase{"SlowTailEcho", "digit_echo_at_count_prompt",
                   [](WindowSamples& s) {
                     s.digit_echo_ms.back() = 2.1;
                     s.digit_echo_ms.front() = 2.1;
                   }},
        WindowCase{"SlowMedianQuit", "q_to_end_prompt",
                   [](WindowSamples& s) { s.quit_to_end_prompt_ms.assign(20, 1.1); }},
        // Of five, the slowest is the 95th percentile.
        WindowCase{"SlowQuitAfterStillness", "q_after_still_pattern_to_end_prompt",
                   [](WindowSamples& s) { s.q_after_still_ms.back() = 2.1; }},
        WindowCase{"NoQuitAfterStillness", "q_after_still_pattern_to_end_prompt",
                   [](WindowSamples& s) { s.q_after_still_ms.clear(); }},
        // Over the key limits and over the plain program's floor by more than two
        // hand-overs between threads.
        WindowCase{"QuitAfterStillnessSlowerThanThePlainProgram",
                   "q_after_still_pattern_to_end_prompt",
                   [](WindowSamples& s) {
                     s.q_after_still_ms.assign(5, 1.8);
                     s.waiting_q_after_still_ms.assign(5, 1.2);
                   }},
        // Either reading of the CPU over its limit misses: neither may flatter the figure.
        WindowCase{"BusyByTicks", "cpu_at_count_prompt",
                   [](WindowSamples& s) { s.prompt_cpu.ticks_percent = 1.1; }},
        WindowCase{"BusyByScheduler", "cpu_at_count_prompt",
                   [](WindowSamples& s) { s.prompt_cpu.scheduler_percent = 1.1; }},
        WindowCase{"NotWatched", "cpu_at_count_prompt",
                   [](WindowSamples& s) { s.prompt_cpu.seconds = 0; }},
        // One still pattern of several that spins is a miss: the worst is judged.
        WindowCase{"OneStillPatternBusy", "cpu_at_still_pattern",
                   [](WindowSamples& s) { s.still_cpu.push_back(kSpinning); }},
        WindowCase{"StillPatternBusyByScheduler", "cpu_at_still_pattern",
                   [](WindowSamples& s) { s.still_cpu.front().scheduler_percent = 1.1; }},
        WindowCase{"StillPatternNotWatched", "cpu_at_still_pattern",
                   [](WindowSamples& s) { s.still_cpu.clear(); }},
        WindowCase{"StillPatternWatchedNoTime", "cpu_at_still_pattern",
                   [](WindowSamples& s) { s.still_cpu.back().seconds = 0; }},
        WindowCase{"OneRunLarge", "resident_memory_cycling",
                   [](WindowSamples& s) { s.cycling_rss_kb.push_back(16385); }},
        WindowCase{"UncleanExit", "exit_codes", [](WindowSamples& s) { s.unclean_exits = 1; }}),
    [](const testing::TestParamInfo<WindowCase>& param) { return param.param.spoilt; });

// Where the machine's own wake-up from idle is slow, a plain program that sleeps until its
// key misses the key limits too: within two hand-overs of it, the program meets its figure.
TEST(WindowFigures, AfterStillnessTheFloorOfAPlainProgramCounts) {
  WindowSamples samples = good_window();
  samples.q_after_still_ms.assign(5, 1.6);
  ASSERT_FALSE(all_met(window_figures(samples))) << "no floor measured: the key limits hold";
  samples.waiting_q_after_still_ms.assign(5, 1.3);
  EXPECT_TRUE(all_met(window_figures(samples)));
}

// On a compositor every look at the window waits for its next frame: a key's time is
// judged against a capture of the unchanged window taken in the same run.
CompositorSamples good_compositor() {
  CompositorSamples s;
  s.start_to_prompt_ms = {30, 40};
  s.capture_ms = std::vector<double>(20, 17.0);
  s.digit_echo_ms = std::vector<double>(20, 17.5);
  s.digit_echo_ms.back() = 34.0;  // one in the compositor's frame after
  s.q_after_still_ms = {17.9, 18.0, 18.5};
  s.prompt_cpu = {0.3, 0.2, 3};
  s.still_cpu = {{0.0, 0.1, 3}};
  return s;
}

struct CompositorCase {
  const char* spoilt;
  const char* figure;
  void (*spoil)(CompositorSamples&);
};

void PrintTo(const CompositorCase& c, std::ostream* os) { *os << c.spoilt; }

class CompositorFigures : public testing::TestWithParam<CompositorCase> {};

TEST_P(CompositorFigures, OneSpoiltMeasurementMissesItsFigureOnly) {
  ASSERT_TRUE(all_met(compositor_figures(good_compositor(), " (sway)")));
  CompositorSamples samples = good_compositor();
  GetParam().spoil(samples);
  for (const Figure& f : compositor_figures(samples, " (sway)"))
    EXPECT_EQ(f.met, f.name != std::string(GetParam().figure) + " (sway)")
        << f.name << ": " << f.result;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositorFigures,
    testing::Values(
        CompositorCase{"SlowStart", "start_to_count_prompt",
                       [](CompositorSamples& s) { s.start_to_prompt_ms.assign(2, 155.5); }},
        // A frame late: the echo took a capture and more than a millisecond on top.
        CompositorCase{"EchoAFrameLate", "digit_echo_at_count_prompt",
                       [](CompositorSamples& s) { s.digit_echo_ms.assign(20, 18.1); }},
        // A few keys in the frame after are fine; two in twenty two frames late are not.
        CompositorCase{"SlowTailEcho", "digit_echo_at_count_prompt",
                       [](CompositorSamples& s) {
                         s.digit_echo_ms.front() = 50.0;
                         s.digit_echo_ms.back() = 50.0;
                       }},
        CompositorCase{"NoEchoTimed", "digit_echo_at_count_prompt",
                       [](CompositorSamples& s) { s.digit_echo_ms.clear(); }},
        CompositorCase{"SlowQuitAfterStillness", "q_after_still_pattern_to_end_prompt",
                       [](CompositorSamples& s) { s.q_after_still_ms.assign(3, 35.0); }},
        CompositorCase{"BusyPrompt", "cpu_at_count_prompt",
                       [](CompositorSamples& s) { s.prompt_cpu.ticks_percent = 1.1; }},
        CompositorCase{"BusyStillPattern", "cpu_at_still_pattern",
                       [](CompositorSamples& s) { s.still_cpu.front().ticks_percent = 92.0; }}),
    [](const testing::TestParamInfo<CompositorCase>& param) { return param.param.spoilt; });

// Without the capture's baseline no key's time can be judged.
TEST(CompositorFigures, NoCaptureTimedJudgesNoKey) {
  CompositorSamples samples = good_compositor();
  samples.capture_ms.clear();
  for (const Figure& f : compositor_figures(samples, ""))
    EXPECT_EQ(f.met, f.name.find("cpu") == 0 || f.name.find("start") == 0) << f.name;
}

TEST(Summarise, MedianAndNearestRankPercentile) {
  const Summary odd = summarise({5, 1, 3});
  EXPECT_EQ(odd.median, 3);
  EXPECT_EQ(odd.p95, 5);
  EXPECT_EQ(odd.worst, 5);
  std::vector<double> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back(i);
  const Summary even = summarise(twenty);
  EXPECT_EQ(even.median, 10.5);
  EXPECT_EQ(even.p95, 19);
  EXPECT_EQ(even.count, 20u);
  EXPECT_EQ(summarise({}).count, 0u);
}

}  // namespace
}  // namespace bench
