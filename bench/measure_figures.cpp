// Measures every speed figure in one go and prints them in one table: the frame
// benchmarks as ratios to the memory floors measured in the same run, then the program
// in its window on a private Xvfb with real key presses.
//
//   measure_figures [--starts N] [--digits N] [--repetitions N]
//
// Exits 0 when every figure meets its target, 1 when one misses, 2 when something
// could not be measured.
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "figures.hpp"
#include "frame_times.hpp"
#include "window_samples.hpp"

namespace {

constexpr int kMissed = 1;
constexpr int kCannotMeasure = 2;

struct Options {
  bench::WindowOptions window;
  int repetitions = 3;
};

bool parse_count(std::string_view text, int& value) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || parsed < 1) return false;
  value = parsed;
  return true;
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return false;
    int* target = option == "--starts"        ? &options.window.starts
                  : option == "--digits"      ? &options.window.digits
                  : option == "--repetitions" ? &options.repetitions
                                              : nullptr;
    if (target == nullptr || !parse_count(argv[i + 1], *target)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: measure_figures [--starts N] [--digits N] [--repetitions N]\n";
    return kCannotMeasure;
  }
  try {
    std::cerr << "frame benchmarks: median CPU time of " << options.repetitions
              << " repetitions ...\n";
    const bench::BenchmarkTimes times =
        bench::run_frame_bench(FRAME_BENCH_PATH, options.repetitions);
    std::vector<bench::Figure> figures = bench::frame_figures(times);

    std::cerr << "window: private Xvfb, XTEST key presses, " << options.window.starts
              << " starts and " << options.window.digits << " digits ...\n";
    const std::vector<bench::Figure> window =
        bench::window_figures(bench::measure_window(options.window));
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
