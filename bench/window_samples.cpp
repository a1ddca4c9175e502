#include "window_samples.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "core/text_console.hpp"
#include "core/vga_font.hpp"
#include "process_stats.hpp"
#include "program_session.hpp"
#include "x_display.hpp"
#include "xvfb.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using screen::kCellHeight;
using screen::kCellWidth;
constexpr int kPromptColumns = 20;  // "How Many Colors = ? ": the block cursor stands in column 21
constexpr int kEndPromptRow = screen::kTextRows;
constexpr int kEndPromptColumns = 25;  // "Press any key to continue"
constexpr auto kHangGuard = 10s;       // only against hangs; no figure depends on it
constexpr auto kPromptSettle = 500ms;  // start-up work done before the prompt's CPU is read
constexpr auto kCpuWatch = 3s;
constexpr auto kCyclingSettle = 1s;  // the cycle's memory has grown to its size by then

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A run of text cells in one row (rows and columns counted from 1).
constexpr e2e::Rect cells(int row, int first_column, int columns) {
  return {(first_column - 1) * kCellWidth, (row - 1) * kCellHeight, columns * kCellWidth,
          kCellHeight};
}

constexpr e2e::Rect kPromptRow = cells(1, 1, kPromptColumns + 1);
constexpr e2e::Rect kCursorCell = cells(1, kPromptColumns + 1, 1);
constexpr e2e::Rect kEndRow = cells(kEndPromptRow, 1, kEndPromptColumns);

bool cell_lit(const e2e::RgbImage& image, int first_x, bool every_pixel) {
  int lit = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = first_x; x < first_x + kCellWidth; ++x) lit += image.at(x, y) != 0 ? 1 : 0;
  }
  return every_pixel ? lit == kCellWidth * kCellHeight : lit > 0;
}

bool all_lit(const e2e::RgbImage& image) {
  return std::ranges::none_of(image.pixels, [](std::uint32_t c) { return c == 0; });
}

// The count prompt is up: its first letter shows, and the block cursor after it.
bool prompt_visible(const e2e::RgbImage& row) {
  return cell_lit(row, 0, false) && cell_lit(row, kPromptColumns * kCellWidth, true);
}

struct Seen {
  Clock::time_point at;
  e2e::RgbImage pixels;
};

class Measurer {
 public:
  Measurer() : x_(xvfb_.display()) {}

  const std::string& display() const { return xvfb_.display(); }

  // A fresh program up to its visible count prompt, with the keyboard focus; the time
  // from its spawn to the first look that showed the prompt goes to `start_ms`.
  ::Window start_to_prompt(e2e::Program& program, std::vector<double>* start_ms) {
    const std::optional<::Window> window =
        x_.wait_for_closable_window("Untitled", program.pid(), kHangGuard);
    if (!window) fail("the program's window", program);
    const Seen shown = poll_until(*window, kPromptRow, prompt_visible, "the count prompt", program);
    if (start_ms != nullptr) start_ms->push_back(milliseconds(shown.at - program.started()));
    x_.focus(*window);
    return *window;
  }

  // Frames run once the bar, no pixel of it black, covers the bottom text row.
  e2e::RgbImage wait_for_frames(::Window window, e2e::Program& program) {
    return poll_until(window, kEndRow, all_lit, "the palette bar", program).pixels;
  }

  // In the cycle: "q", then a key at the end prompt. Returns the milliseconds from "q"
  // to the bottom row changing.
  double quit_through_end_prompt(::Window window, e2e::Program& program) {
    const e2e::RgbImage cycling = wait_for_frames(window, program);
    const auto pressed = Clock::now();
    x_.press_key("q");
    const Seen shown = poll_until(
        window, kEndRow, [&](const e2e::RgbImage& p) { return p.pixels != cycling.pixels; },
        "the end prompt", program);
    x_.press_key("space");
    return milliseconds(shown.at - pressed);
  }

  // Milliseconds from a digit's press to its echo in the cursor's cell; Backspace then
  // brings the block cursor back for the next one.
  double digit_echo(::Window window, e2e::Program& program, const e2e::RgbImage& block) {
    const auto pressed = Clock::now();
    x_.press_key("5");
    const Seen echoed = poll_until(
        window, kCursorCell, [&](const e2e::RgbImage& p) { return p.pixels != block.pixels; },
        "the digit's echo", program);
    x_.press_key("BackSpace");
    poll_until(
        window, kCursorCell, [&](const e2e::RgbImage& p) { return p.pixels == block.pixels; },
        "the block cursor after Backspace", program);
    return milliseconds(echoed.at - pressed);
  }

  e2e::RgbImage look(::Window window, e2e::Rect area, e2e::Program& program) {
    std::optional<e2e::RgbImage> pixels = x_.capture(window, area);
    if (!pixels) fail("a readable window", program);
    return std::move(*pixels);
  }

  void press(std::string_view keysym) { x_.press_key(keysym); }

 private:
  // Looks at `area` without pause until `done` holds: when it first held, and the pixels.
  Seen poll_until(::Window window, e2e::Rect area,
                  const std::function<bool(const e2e::RgbImage&)>& done, const char* what,
                  e2e::Program& program) {
    const auto deadline = Clock::now() + kHangGuard;
    for (;;) {
      std::optional<e2e::RgbImage> pixels = x_.capture(window, area);
      const auto now = Clock::now();
      if (pixels && done(*pixels)) return Seen{now, std::move(*pixels)};
      if (now >= deadline) fail(what, program);
    }
  }

  [[noreturn]] static void fail(const char* what, e2e::Program& program) {
    const std::optional<int> exited = program.wait_for_exit(0ms);
    throw CannotMeasure(
        std::string("gave up waiting for ") + what + "; the program " +
        (exited ? "had exited with " + std::to_string(*exited) : std::string("was running")) +
        "; its stderr:\n" + program.stderr_text());
  }

  e2e::Xvfb xvfb_;
  e2e::XConnection x_;
};

CpuReading cpu_over_watch(const e2e::Program& program) {
  const e2e::CpuShare share = e2e::cpu_share({program.pid()}, kCpuWatch).front();
  return {share.ticks_percent, share.scheduler_percent, share.seconds};
}

bool exited_cleanly(e2e::Program& program) {
  const std::optional<int> code = program.wait_for_exit(kHangGuard);
  return code == 0;
}

}  // namespace

WindowSamples measure_window(const WindowOptions& options) {
  Measurer measurer;
  WindowSamples samples;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> jitter_us(0, 20000);  // spreads presses over refresh phases
  const auto jitter = [&] {
    std::this_thread::sleep_for(std::chrono::microseconds(jitter_us(random)));
  };

  // Start-up, "q" in the cycle, and in the first runs the memory while cycling and the
  // CPU at the still pattern before "q": a fresh process each time.
  for (int i = 0; i < options.starts; ++i) {
    e2e::Program program(measurer.display());
    const ::Window window = measurer.start_to_prompt(program, &samples.start_to_prompt_ms);
    measurer.press("7");
    measurer.press("Return");
    measurer.wait_for_frames(window, program);
    if (i < options.still_starts) {
      std::this_thread::sleep_for(kCyclingSettle);
      samples.cycling_rss_kb.push_back(e2e::ProcessStats(program.pid()).resident_kb());
      samples.still_cpu.push_back(cpu_over_watch(program));
      samples.q_after_still_ms.push_back(measurer.quit_through_end_prompt(window, program));
    } else {
      jitter();
      samples.quit_to_end_prompt_ms.push_back(measurer.quit_through_end_prompt(window, program));
    }
    ++samples.runs;
    if (!exited_cleanly(program)) ++samples.unclean_exits;
  }

  // The CPU spent at the count prompt while nothing changes, then the digits' echo.
  e2e::Program program(measurer.display());
  const ::Window window = measurer.start_to_prompt(program, nullptr);
  std::this_thread::sleep_for(kPromptSettle);
  samples.prompt_cpu = cpu_over_watch(program);

  const e2e::RgbImage block = measurer.look(window, kCursorCell, program);
  for (int i = 0; i < options.digits; ++i) {
    jitter();
    samples.digit_echo_ms.push_back(measurer.digit_echo(window, program, block));
  }
  measurer.press("Return");  // count 1: the cycle starts
  measurer.quit_through_end_prompt(window, program);
  ++samples.runs;
  if (!exited_cleanly(program)) ++samples.unclean_exits;
  return samples;
}

}  // namespace bench
