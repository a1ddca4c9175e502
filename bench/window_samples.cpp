#include "window_samples.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "core/text_console.hpp"
#include "core/vga_font.hpp"
#include "cpu_watch.hpp"
#include "expected_screen.hpp"
#include "process_stats.hpp"
#include "program_session.hpp"
#include "x_display.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kHangGuard = 10s;       // only against hangs; no figure depends on it
constexpr auto kPromptSettle = 500ms;  // start-up work done before the prompt's CPU is read
constexpr auto kCpuWatch = 3s;
constexpr auto kCyclingSettle = 1s;  // the cycle's memory has grown to its size by then

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A run of text cells in one row (rows and columns counted from 1): where a change shows,
// read back alone so that it is seen soon after it is shown.
constexpr e2e::Rect cells(int row, int first_column, int columns) {
  return {(first_column - 1) * screen::kCellWidth, (row - 1) * screen::kCellHeight,
          columns * screen::kCellWidth, screen::kCellHeight};
}

// "How Many Colors = ? " and the block cursor after it in column 21.
constexpr e2e::Rect kPromptRow = cells(1, 1, 21);
constexpr e2e::Rect kCursorCell = cells(1, 21, 1);
// The bottom text row: the palette bar's last rows, or "Press any key to continue".
constexpr e2e::Rect kEndRow = cells(screen::kTextRows, 1, 25);

// One program in its own private Xvfb, as the end-to-end tests start it, watched through
// their expected pictures: a time is that of the first look at the changed cells that
// showed the picture awaited.
class Measured {
 public:
  explicit Measured(const e2e::ProgramCommand& command = e2e::native_program())
      : session_(e2e::start_session<e2e::ProgramSession>(e2e::x11_kind(command))) {
    if (testing::AssertionResult up = session_->wait_for_closable_window(kHangGuard); !up) fail(up);
  }

  // The keyboard focus on the window, once it shows `want` at the bottom text row.
  void focus_once_shown(const expected::Picture& want, const char* what) {
    shown_at(kEndRow, want, what);
    session_->x().focus(session_->window());
  }

  e2e::Program& program() { return session_->program(); }

  // Up to the visible count prompt, with the keyboard focus: the time from the program's
  // spawn to the first look that showed the prompt.
  double start_to_prompt() {
    const Clock::time_point shown =
        shown_at(kPromptRow, expected::count_prompt(), "the count prompt");
    session_->x().focus(session_->window());
    return milliseconds(shown - program().started());
  }

  // A key through XTEST, flushed, then the time until `area` shows `want`.
  double key_to(std::string_view keysym, e2e::Rect area, const expected::Picture& want,
                const char* what) {
    const auto pressed = Clock::now();
    session_->x().press_key(keysym);
    return milliseconds(shown_at(area, want, what) - pressed);
  }

  void press(std::string_view keysym) { session_->x().press_key(keysym); }

  bool exited_cleanly() { return program().wait_for_exit(kHangGuard) == 0; }

 private:
  // Looks at `area` without pause until it shows `want` there.
  Clock::time_point shown_at(e2e::Rect area, const expected::Picture& want, const char* what) {
    Clock::time_point at;
    const testing::AssertionResult shown = e2e::wait_until(
        what,
        [&] {
          const std::optional<e2e::RgbImage> pixels =
              session_->x().capture(session_->window(), area);
          at = Clock::now();
          return pixels && expected::shows_in(want, area.x, area.y,
                                              {pixels->width, pixels->height, pixels->pixels});
        },
        kHangGuard, 0ms);
    if (!shown) fail(shown);
    return at;
  }

  [[noreturn]] void fail(const testing::AssertionResult& failed) {
    throw CannotMeasure(std::string(failed.message()) + "; " + program().status());
  }

  std::unique_ptr<e2e::ProgramSession> session_;
};

}  // namespace

WindowSamples measure_window(const WindowOptions& options) {
  WindowSamples samples;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> jitter_us(0, 20000);  // spreads presses over refresh phases
  const auto jitter = [&] {
    std::this_thread::sleep_for(std::chrono::microseconds(jitter_us(random)));
  };
  const expected::Picture pattern = expected::auto_frame(7.0f);
  const expected::Picture end_prompt = expected::end_prompt(pattern);

  // Start-up, "q" in the cycle, and in the first runs the memory while cycling and the
  // CPU at the still pattern before "q": a fresh process each time.
  for (int i = 0; i < options.starts; ++i) {
    Measured m;
    samples.start_to_prompt_ms.push_back(m.start_to_prompt());
    m.press("7");
    m.key_to("Return", kEndRow, pattern, "the palette bar");
    if (i < options.still_starts) {
      std::this_thread::sleep_for(kCyclingSettle);
      samples.cycling_rss_kb.push_back(e2e::ProcessStats(m.program().pid()).resident_kb());
      samples.still_cpu.push_back(watch_cpu(m.program().pid(), kCpuWatch));
      samples.q_after_still_ms.push_back(m.key_to("q", kEndRow, end_prompt, "the end prompt"));
    } else {
      jitter();
      samples.quit_to_end_prompt_ms.push_back(m.key_to("q", kEndRow, end_prompt, "the end prompt"));
    }
    m.press("space");
    ++samples.runs;
    if (!m.exited_cleanly()) ++samples.unclean_exits;
  }

  // The floor of "q" after stillness: the plain program that sleeps until its next key
  // (waiting_baseline.cpp), after as long a stillness at the same pattern.
  for (int i = 0; i < options.still_starts; ++i) {
    Measured m(e2e::ProgramCommand{{WAITING_BASELINE_PATH}, {}, {}, {}});
    m.focus_once_shown(pattern, "the plain program's pattern");
    std::this_thread::sleep_for(kCyclingSettle + kCpuWatch);
    samples.waiting_q_after_still_ms.push_back(
        m.key_to("q", kEndRow, end_prompt, "the plain program's end prompt"));
    m.press("space");
    if (!m.exited_cleanly()) throw CannotMeasure("the plain program did not end with 0");
  }

  // The CPU spent at the count prompt while nothing changes, then the digits' echo, each
  // erased again with Backspace.
  Measured m;
  m.start_to_prompt();
  std::this_thread::sleep_for(kPromptSettle);
  samples.prompt_cpu = watch_cpu(m.program().pid(), kCpuWatch);
  for (int i = 0; i < options.digits; ++i) {
    jitter();
    samples.digit_echo_ms.push_back(
        m.key_to("5", kCursorCell, expected::count_prompt("5"), "the digit's echo"));
    m.key_to("BackSpace", kCursorCell, expected::count_prompt(),
             "the block cursor after Backspace");
  }
  m.press("7");
  m.key_to("Return", kEndRow, pattern, "the palette bar");
  m.key_to("q", kEndRow, end_prompt, "the end prompt");
  m.press("space");
  ++samples.runs;
  if (!m.exited_cleanly()) ++samples.unclean_exits;
  return samples;
}

}  // namespace bench
