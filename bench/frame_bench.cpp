// How fast a frame is drawn and a refresh converted, against the cost of simply
// writing the bytes one frame covers (memory_floor), measured in the same run.
//
// draw_frame/<count>           the program's steady state: the same picture repainted
// draw_frame_changing/<count>  every frame alternates two tables, so every pixel changes
// draw_frame_plot_by_plot/<count>  the literal per-plot, per-box reference
// convert_to_xrgb              640 x 480 published palette indices -> 0x00RRGGBB,
//                              against xrgb_floor, the cost of storing that many pixels
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame.hpp"
#include "reference_frame.hpp"
#include "headless/headless.hpp"
#include "core/palette_convert.hpp"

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
void draw_frame_steady(benchmark::State& state, float count) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const ColourTable table = auto_table(0);
  colour_pattern::draw_frame(screen, table, count);
  for (auto _ : state) {
    colour_pattern::draw_frame(screen, table, count);
    benchmark::ClobberMemory();
  }
}

// Two tables whose entries differ everywhere: every pixel of the frame changes.
void draw_frame_changing(benchmark::State& state, float count) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const std::array<ColourTable, 2> tables = {auto_table(0), auto_table(1)};
  std::size_t next = 0;
  for (auto _ : state) {
    colour_pattern::draw_frame(screen, tables[next], count);
    next ^= 1;
    benchmark::ClobberMemory();
  }
}

void draw_frame_plot_by_plot(benchmark::State& state, float count) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  const ColourTable table = auto_table(0);
  for (auto _ : state) {
    reference::draw_stripes_plot_by_plot(screen, table, count);
    reference::draw_palette_bar_box_by_box(screen, table, count);
    benchmark::ClobberMemory();
  }
}

// A picture with every palette index in it, as the window refresh converts it.
void convert_to_xrgb(benchmark::State& state) {
  auto headless = std::make_unique<screen::HeadlessScreen>();
  screen::Screen& screen = headless->screen();
  screen.set_screen_mode(screen::kVgaMode);
  colour_pattern::draw_frame(screen, auto_table(0), 7.0f);
  screen.print_text("How Many Colors = ? 7", true);
  std::vector<std::uint32_t> out(screen::kPixelCount);
  for (auto _ : state) {
    screen::convert_to_xrgb(screen.pixels(), screen.palette(), out.data(), screen::kWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(std::uint32_t)));
}

void register_all() {
  benchmark::RegisterBenchmark("memory_floor", memory_floor);
  for (const float count : kCounts) {
    const std::string name = count_name(count);
    benchmark::RegisterBenchmark(("draw_frame/" + name).c_str(), draw_frame_steady, count);
  }
  for (const float count : kCounts) {
    const std::string name = count_name(count);
    benchmark::RegisterBenchmark(("draw_frame_changing/" + name).c_str(), draw_frame_changing,
                                 count);
  }
  for (const float count : kCounts) {
    const std::string name = count_name(count);
    benchmark::RegisterBenchmark(("draw_frame_plot_by_plot/" + name).c_str(),
                                 draw_frame_plot_by_plot, count);
  }
  benchmark::RegisterBenchmark("xrgb_floor", xrgb_floor);
  benchmark::RegisterBenchmark("convert_to_xrgb", convert_to_xrgb);
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
