// Measures every speed figure in one go and prints them in one table: the frame
// benchmarks as ratios to the memory floors measured in the same run, then the program
// in its window on a private Xvfb with real key presses.
//
//   measure_figures [--starts N] [--still-starts N] [--digits N] [--repetitions N]
//
// Exits 0 when every figure meets its target, 1 when one misses, 2 when something
// could not be measured.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "count_options.hpp"
#include "figures.hpp"
#include "frame_times.hpp"
#include "window_samples.hpp"

namespace {

constexpr int kMissed = 1;
constexpr int kCannotMeasure = 2;

}  // namespace

int main(int argc, char** argv) {
  bench::WindowOptions window_options;
  int repetitions = 3;
  const std::vector<bench::CountOption> options = {{"--starts", &window_options.starts},
                                                   {"--still-starts", &window_options.still_starts},
                                                   {"--digits", &window_options.digits},
                                                   {"--repetitions", &repetitions}};
  if (!bench::parse_counts(argc, argv, options) ||
      window_options.still_starts > window_options.starts) {
    std::cerr << "usage: measure_figures " << bench::usage_of(options)
              << " (still-starts at most starts)\n";
    return kCannotMeasure;
  }
  try {
    std::cerr << "frame benchmarks: median CPU time of " << repetitions << " repetitions ...\n";
    const bench::BenchmarkTimes times = bench::run_frame_bench(FRAME_BENCH_PATH, repetitions);
    std::vector<bench::Figure> figures = bench::frame_figures(times);

    std::cerr << "window: private Xvfb, XTEST key presses, " << window_options.starts << " starts ("
              << window_options.still_starts << " of them watching the still pattern) and "
              << window_options.digits << " digits ...\n";
    const std::vector<bench::Figure> window =
        bench::window_figures(bench::measure_window(window_options));
    figures.insert(figures.end(), window.begin(), window.end());

    bench::print_table(std::cout, figures);
    const bool met = bench::all_met(figures);
    std::cout << (met ? "All figures met their targets.\n"
                      : "Some figures MISSED their targets.\n");
    return met ? 0 : kMissed;
  } catch (const std::exception& e) {
    std::cerr << "measure_figures: cannot measure: " << e.what() << '\n';
    return kCannotMeasure;
  }
}
