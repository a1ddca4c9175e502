// How fast a frame is drawn and a refresh converted, against the cost of simply
// writing the bytes one frame covers (memory_floor), measured in the same run.
//
// draw_frame/<count>           the program's steady state: the same picture repainted by
//                              the main cycle's FrameDrawer, with nothing else drawn between
// draw_frame_every_row/<count> the same picture repainted by draw_frame itself, every row
//                              compared, as after anything else changed a pixel
// draw_frame_changing/<count>  every frame alternates two tables, so every pixel changes
// draw_frame_plot_by_plot/<count>  the literal per-plot, per-box reference
// convert_to_xrgb              640 x 480 published palette indices -> 0x00RRGGBB,
//                              against xrgb_floor, the cost of storing that many pixels
//
// Every benchmarked frame, and the converted refresh, is compared once with the expected
// picture before its timed loop; a wrong one stops that benchmark and fails the run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/palette_convert.hpp"
#include "expected_screen.hpp"
#include "frame.hpp"
#include "headless/headless.hpp"
#include "reference_frame.hpp"

namespace {

using colour_pattern::ColourTable;

constexpr std::array<float, 6> kCounts = {1.0f, 2.5f, 3.0f, 7.0f, 15.0f, 640.0f};

// Entry i = ((i - 1 + shift) mod 15) + 1, as the automatic fill leaves it for shift 0.
ColourTable auto_table(int shift) {
  ColourTable table{};
  for (int i = 1; i < colour_pattern::kTableEntries; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<float>((i - 1 + shift) % 15 + 1);
  }
  return table;
}

// The correctness checks of one run: each benchmark's picture is compared once, however
// often the benchmark itself runs.
class Checks {
 public:
  // True when `name` was checked before or `difference` is empty; otherwise records the
  // failure and stops the benchmark.
  bool pass(benchmark::State& state, const std::string& name,
            const std::function<std::string()>& difference) {
    if (!checked_.insert(name).second) return true;
    const std::string wrong = difference();
    if (wrong.empty()) return true;
    failures_.push_back(name + ": " + wrong);
    state.SkipWithError("the picture is not the expected one");
    return false;
  }
  // Prints the failures; the exit code of the run.
  int report() const {
    for (const std::string& failure : failures_) std::fprintf(stderr, "%s\n", failure.c_str());
    return failures_.empty() ? 0 : 1;
  }

 private:
  std::set<std::string> checked_;
  std::vector<std::string> failures_;
};

std::string count_name(float count) {
  std::string text = screen::format_number(count);
  return text.substr(text.find_first_not_of(' '));
}

// The bytes one frame writes: pixel rows 1..479 of a 640-wide screen.
void memory_floor(benchmark::State& state) {
  constexpr std::size_t kFirst = screen::kWidth;
  constexpr std::size_t kBytes = std::size_t{screen::kWidth} * (screen::kHeight - 1);
  std::vector<std::uint8_t> pixels(screen::kPixelCount);
  std::uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(pixels.data() + kFirst, colour, kBytes);
    colour = static_cast<std::uint8_t>((colour + 1) & 15);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

// The bytes one refresh writes: 640 x 480 pixels of 32 bits, the floor of convert_to_xrgb.
void xrgb_floor(benchmark::State& state) {
  std::vector<std::uint32_t> out(screen::kPixelCount);
  int colour = 0;
  for (auto _ : state) {
    std::memset(out.data(), colour, out.size() * sizeof(std::uint32_t));
    colour = (colour + 1) & 15;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(std::uint32_t)));
}

// The program's cycle: the same table every frame, so only the first one changes pixels.
void draw_frame_steady(benchmark::State& state, float count, Checks& checks,
                       const std::string& name) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const ColourTable table = auto_table(0);
  colour_pattern::FrameDrawer frames;
  frames.draw(screen, table, count);
  if (!checks.pass(state, name, [&] {
        return expected::difference(expected::frame(table, count), headless->pixels());
      })) {
    return;
  }
  for (auto _ : state) {
    frames.draw(screen, table, count);
    benchmark::ClobberMemory();
  }
}

// The same picture drawn over itself row by row: one compare per row.
void draw_frame_every_row(benchmark::State& state, float count, Checks& checks,
                          const std::string& name) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const ColourTable table = auto_table(0);
  colour_pattern::draw_frame(screen, table, count);
  if (!checks.pass(state, name, [&] {
        colour_pattern::draw_frame(screen, table, count);
        return expected::difference(expected::frame(table, count), headless->pixels());
      })) {
    return;
  }
  for (auto _ : state) {
    colour_pattern::draw_frame(screen, table, count);
    benchmark::ClobberMemory();
  }
}

// Two tables whose entries differ everywhere: every pixel of the frame changes.
void draw_frame_changing(benchmark::State& state, float count, Checks& checks,
                         const std::string& name) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const std::array<ColourTable, 2> tables = {auto_table(0), auto_table(1)};
  // Each table once over the other's frame, as the loop draws them.
  if (!checks.pass(state, name, [&] {
        std::string wrong;
        for (const ColourTable& table : {tables[1], tables[0], tables[1]}) {
          colour_pattern::draw_frame(screen, table, count);
          if (wrong.empty())
            wrong = expected::difference(expected::frame(table, count), headless->pixels());
        }
        return wrong;
      })) {
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    colour_pattern::draw_frame(screen, tables[next], count);
    next ^= 1;
    benchmark::ClobberMemory();
  }
}

void draw_frame_plot_by_plot(benchmark::State& state, float count, Checks& checks,
                             const std::string& name) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const ColourTable table = auto_table(0);
  if (!checks.pass(state, name, [&] {
        reference::draw_frame_plot_by_plot(screen, table, count);
        return expected::difference(expected::frame(table, count), headless->pixels());
      })) {
    return;
  }
  for (auto _ : state) {
    reference::draw_frame_plot_by_plot(screen, table, count);
    benchmark::ClobberMemory();
  }
}

// A picture with every palette index in it, as the window refresh converts it.
void convert_to_xrgb(benchmark::State& state, Checks& checks) {
  constexpr std::string_view kText = "How Many Colors = ? 7";
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  colour_pattern::draw_frame(screen, auto_table(0), 7.0f);
  screen.print_text(kText, screen::EndLine::yes);
  std::vector<std::uint32_t> out(screen::kPixelCount);
  if (!checks.pass(state, "convert_to_xrgb", [&] {
        screen::convert_to_xrgb(headless->pixels(), headless->palette(), out.data(),
                                screen::kWidth);
        return expected::difference(expected::auto_frame(7.0f).text(1, 1, kText),
                                    expected::XrgbView{screen::kWidth, screen::kHeight, out});
      })) {
    return;
  }
  for (auto _ : state) {
    screen::convert_to_xrgb(headless->pixels(), headless->palette(), out.data(), screen::kWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(std::uint32_t)));
}

void register_all(Checks& checks) {
  benchmark::RegisterBenchmark("memory_floor", memory_floor);
  using Drawing = void (*)(benchmark::State&, float, Checks&, const std::string&);
  const std::pair<const char*, Drawing> drawings[] = {
      {"draw_frame/", draw_frame_steady},
      {"draw_frame_every_row/", draw_frame_every_row},
      {"draw_frame_changing/", draw_frame_changing},
      {"draw_frame_plot_by_plot/", draw_frame_plot_by_plot},
  };
  for (const auto& [prefix, drawing] : drawings) {
    for (const float count : kCounts) {
      const std::string name = prefix + count_name(count);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [&checks, draw = drawing, count, name](benchmark::State& state) {
                                     draw(state, count, checks, name);
                                   });
    }
  }
  benchmark::RegisterBenchmark("xrgb_floor", xrgb_floor);
  benchmark::RegisterBenchmark(
      "convert_to_xrgb", [&checks](benchmark::State& state) { convert_to_xrgb(state, checks); });
}

}  // namespace

int main(int argc, char** argv) {
  Checks checks;
  register_all(checks);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return checks.report();
}
