#pragma once
// What the shared scenarios (steps.hpp) need of a running program and its window, and
// the fixture that starts one before each test.
//
// A new kind of session (another display server, another build of the program) plugs
// in with two pieces: a class that implements WindowDriver, with checks only its own
// display can make as members of its own, and a SessionKind that starts it. The
// scenarios then run on it unchanged: `class MyPattern : public SessionTest<MyKind,
// PatternCase> {};` and a TEST_P that calls check_pattern_then_end_prompt(session_, ...).
#include <gtest/gtest.h>

#include <chrono>
#include <concepts>
#include <string_view>

#include "expected_screen.hpp"
#include "program.hpp"

namespace e2e {

using namespace std::chrono_literals;

// A typist's pace between two characters.
inline constexpr int kTypingDelayMs = 12;

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  // Finds the program's window and gives it the keyboard.
  virtual testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) = 0;
  // The window's size in pixels and its caption, as the user's desktop shows them.
  virtual testing::AssertionResult window_is(int width, int height, std::string_view caption) = 0;

  // Real key presses: characters as typed, `delay_ms` apart (0: as fast as the keyboard
  // goes), with Shift where the case needs it; and single keys by keysym name ("Return",
  // "BackSpace", "space", "F1", ...).
  virtual void type(std::string_view text, int delay_ms = kTypingDelayMs) = 0;
  virtual void key(std::string_view keysym) = 0;

  // Polls the window until it shows exactly `want`; a window refreshes on its own
  // schedule, so this waits rather than reading once.
  virtual testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) = 0;

  // The close button, as the user clicks it.
  virtual void close_window() = 0;
  virtual bool program_running() = 0;
  // The program's process: the Linux binary, or the Windows one's Wine process.
  virtual Program& program() = 0;
  // The exit code is `expected`, and nothing went wrong on the program's way out (a
  // sanitizer report, say); a failure once the program still runs after `hang_guard`.
  virtual testing::AssertionResult wait_for_exit_code(
      int expected, std::chrono::milliseconds hang_guard = kHangGuard) = 0;
};

// A kind of session: its WindowDriver class, how one is started (the program running,
// its window not yet looked for), and how long its window may take to appear.
template <typename Kind>
concept SessionKind = std::derived_from<typename Kind::Session, WindowDriver> && requires {
  { Kind::start() } -> std::same_as<typename Kind::Session>;
  { Kind::kWindowGuard } -> std::convertible_to<std::chrono::milliseconds>;
};

// The parameter of a fixture whose tests take none.
struct NoCase {};

// A session of `Kind` whose window is up before the test body runs; `Case` is the test's
// parameter.
template <SessionKind Kind, typename Case = NoCase>
class SessionTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.wait_for_window(Kind::kWindowGuard)); }
  typename Kind::Session session_ = Kind::start();
};

}  // namespace e2e
