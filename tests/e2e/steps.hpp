#pragma once
// Steps that several tests take on the way to what they check, and the scenarios the
// window tests and the Wine tests share: written against WindowDriver alone, so they
// run on every kind of session.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/key_queue.hpp"
#include "core/text_console.hpp"
#include "expected_screen.hpp"
#include "pattern_cases.hpp"
#include "process_stats.hpp"
#include "window_driver.hpp"

namespace e2e {

// A state the program is brought into before the test acts on it.
struct StateCase {
  const char* name;
  testing::AssertionResult (*reach)(WindowDriver& session);
};

inline void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Answers the first prompt and waits for the first full frame.
inline testing::AssertionResult enter_count(WindowDriver& session, std::string_view typed,
                                            float count) {
  session.type(typed);
  session.key("Return");
  return session.wait_until_window_matches(expected::auto_frame(count));
}

// The count prompt with `typed` echoed after it, wrapped after column 80 onto the next row
// as the console wraps it, the block cursor after the last character.
inline expected::Picture count_prompt_echoing(std::string_view typed) {
  constexpr std::string_view kPrompt = "How Many Colors = ? ";
  constexpr auto kColumns = static_cast<std::size_t>(screen::kTextColumns);
  const auto row = [&](std::size_t at) { return static_cast<int>(at / kColumns) + 1; };
  const auto column = [&](std::size_t at) { return static_cast<int>(at % kColumns) + 1; };
  expected::Picture picture;
  picture.text(1, 1, kPrompt);
  std::size_t at = kPrompt.size();  // cells from the top left, row by row
  while (!typed.empty()) {
    const std::string_view run = typed.substr(0, kColumns - at % kColumns);
    picture.text(row(at), column(at), run);
    at += run.size();
    typed.remove_prefix(run.size());
  }
  picture.block_cursor(row(at), column(at));
  return picture;
}

// Types `text` at the empty count prompt in runs the key queue always holds, each run's
// echo awaited before the next. A display held up for a moment (a compositor kept from
// the CPU on a loaded machine) hands over the keys typed meanwhile all at once, and the
// keys that find the queue full are lost, as they must be: typed in one go, an entry
// longer than the queue would lose some whenever that happens.
inline testing::AssertionResult type_count(WindowDriver& session, std::string_view text) {
  constexpr std::size_t kRun = screen::KeyQueue::kCapacity;
  for (std::size_t typed = 0; typed < text.size();) {
    const std::size_t run = std::min(kRun, text.size() - typed);
    session.type(text.substr(typed, run));
    typed += run;
    if (auto shown = session.wait_until_window_matches(count_prompt_echoing(text.substr(0, typed)));
        !shown) {
      return shown;
    }
  }
  return testing::AssertionSuccess();
}

// The states a test may bring the program into first.
inline testing::AssertionResult wait_for_count_prompt(WindowDriver& s) {
  return s.wait_until_window_matches(expected::count_prompt());
}
inline testing::AssertionResult reach_count_prompt(WindowDriver& s) {
  s.type("4");
  return s.wait_until_window_matches(expected::count_prompt("4"));
}
inline testing::AssertionResult reach_cycle(WindowDriver& s) { return enter_count(s, "7", 7.0f); }
// The pattern shown, and the program gone idle on it: nothing spins while it waits for a key.
inline testing::AssertionResult reach_still_pattern(WindowDriver& s) {
  if (auto shown = reach_cycle(s); !shown) return shown;
  return wait_until_idle(s.program().pid(), kHangGuard);
}
inline testing::AssertionResult reach_pattern_640(WindowDriver& s) {
  return enter_count(s, "640", 640.0f);
}
inline testing::AssertionResult reach_manual_entry(WindowDriver& s) {
  if (auto shown = reach_cycle(s); !shown) return shown;
  s.type("w");
  return s.wait_until_window_matches(expected::count_prompt());
}
inline testing::AssertionResult reach_value_prompt(WindowDriver& s) {
  if (auto shown = reach_manual_entry(s); !shown) return shown;
  s.type("2");
  s.key("Return");
  return s.wait_until_window_matches(expected::first_value_prompt("2"));
}
inline testing::AssertionResult reach_end_prompt(WindowDriver& s) {
  if (auto shown = reach_cycle(s); !shown) return shown;
  s.type("q");
  return s.wait_until_window_matches(expected::end_prompt(expected::auto_frame(7.0f)));
}

// The window as it opens: 640 x 480 pixels, one window pixel to each screen pixel,
// captioned "Untitled", the count prompt in it.
inline void check_opens_unscaled_with_the_count_prompt(WindowDriver& session) {
  EXPECT_TRUE(session.window_is(640, 480, "Untitled"));
  // "How Many Colors = ? " on row 1, the block cursor in column 21, the rest black.
  EXPECT_TRUE(wait_for_count_prompt(session));
}

// The keypad's decimal key as layouts have it: a point, or a comma.
struct KeyboardCase {
  const char* name;
  Keyboard keyboard;
  const char* keypad_decimal;  // the key's keysym with Num Lock on
};
inline constexpr KeyboardCase kKeyboardCases[] = {{"US", kUsKeyboard, "KP_Decimal"},
                                                  {"German", kGermanKeyboard, "KP_Separator"}};
inline void PrintTo(const KeyboardCase& c, std::ostream* os) { *os << c.name; }

// Number keys as a typist presses them: Ctrl with a digit types nothing, and the keypad's
// decimal key types the decimal point whatever the layout puts on it (`keypad_decimal`
// names its keysym with Num Lock on: "KP_Decimal", or "KP_Separator" where it is a comma).
inline void check_ctrl_digits_and_the_keypad_point(WindowDriver& session,
                                                   std::string_view keypad_decimal) {
  ASSERT_TRUE(wait_for_count_prompt(session));
  session.type("1");
  for (const char* combination : {"ctrl+1", "ctrl+9", "ctrl+0", "ctrl+5"}) session.key(combination);
  session.key("Num_Lock");
  session.key(keypad_decimal);
  session.type("5");
  EXPECT_TRUE(session.wait_until_window_matches(expected::count_prompt("1.5")));
}

// At the count prompt: echo, Backspace, keys no number can take dropped without a trace,
// keys typed ahead taken in order, and Enter giving the pattern of the count typed.
inline void check_count_entry_echoes_erases_and_drops_keys(WindowDriver& session) {
  session.type("12");
  ASSERT_TRUE(session.wait_until_window_matches(expected::count_prompt("12")));
  session.key("BackSpace");
  ASSERT_TRUE(session.wait_until_window_matches(expected::count_prompt("1")));
  session.type(".");
  ASSERT_TRUE(session.wait_until_window_matches(expected::count_prompt("1.")));

  // None of these can continue "1.", so each must be taken and dropped without a
  // trace; the digit after them shows they have all been taken.
  session.type(" ,x.");
  session.type("5");
  ASSERT_TRUE(session.wait_until_window_matches(expected::count_prompt("1.5")));

  // Typed ahead as fast as the keyboard goes: the entry takes every key in order.
  session.type("25", 0);
  session.key("BackSpace");
  session.type("9", 0);
  ASSERT_TRUE(session.wait_until_window_matches(expected::count_prompt("1.529")));

  // Enter takes 1.529: one colour (blue) over the pattern, a bar 418 pixels wide.
  session.key("Return");
  EXPECT_TRUE(
      session.wait_until_window_matches(expected::frame(expected::auto_colours(1), 1.529f)));
}

// A count typed at the first prompt, the pattern it gives, and the key that quits: the
// rows of pattern_cases.hpp, the page's table too.
using expected::PatternCase;

}  // namespace e2e

namespace expected {
inline void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << '"' << c.typed << "\" then " << c.quit_key;
}
}  // namespace expected

namespace e2e {

// The pattern of the typed count, then the quit key: the end prompt over the unchanged
// pattern waits for a key, and the key ends the program with 0.
inline void check_pattern_then_end_prompt(WindowDriver& session, const PatternCase& c) {
  const expected::Picture pattern = expected::auto_frame(c.count);
  ASSERT_TRUE(enter_count(session, c.typed, c.count));
  session.type(c.quit_key);
  ASSERT_TRUE(session.wait_until_window_matches(expected::end_prompt(pattern)));
  EXPECT_TRUE(session.program_running()) << "the end prompt must wait for a key";
  session.key("space");
  EXPECT_TRUE(session.wait_for_exit_code(0));
}

// The colours "w" in the cycle gives when count 3 is typed ahead, then 4, 12 and 14.
inline const std::vector<screen::PaletteIndex> kThreeTypedColours = {4, 12,
                                                                     14};  // red, light red, yellow

// "w" in the cycle, count 3 typed ahead, then the typed colours: the pattern and the bar
// show them.
inline testing::AssertionResult reach_typed_colours(WindowDriver& session) {
  if (auto shown = reach_cycle(session); !shown) return shown;
  // The count is typed ahead, during the frame in which "w" is taken: the prompt of the
  // manual entry takes it.
  session.type("w3", 0);
  session.key("Return");
  // The label of colour 1 is 11 characters, so typing starts in column 14.
  expected::Picture first_colour;
  first_colour.text(1, 1, "How Many Colors = ? 3").text(2, 1, "Color 1    ? ").block_cursor(2, 14);
  if (auto shown = session.wait_until_window_matches(first_colour); !shown) return shown;

  for (const char* value : {"4", "12", "14"}) {
    session.type(value);
    session.key("Return");
  }
  return session.wait_until_window_matches(expected::frame(kThreeTypedColours, 3.0f));
}

// The typed colours replace the automatic ones, and "q" then a key ends the program with 0.
inline void check_typed_colours_replace_the_automatic_ones(WindowDriver& session) {
  ASSERT_TRUE(reach_typed_colours(session));
  EXPECT_TRUE(session.program_running());

  session.type("q");
  ASSERT_TRUE(session.wait_until_window_matches(
      expected::end_prompt(expected::frame(kThreeTypedColours, 3.0f))));
  session.type("x");
  EXPECT_TRUE(session.wait_for_exit_code(0));
}

// The close button, then exit code 0 within `hang_guard`: by default half a second, far
// above the few milliseconds it takes even under the sanitizers on a loaded machine. The
// time from the click to the exit goes into the test's XML report under `figure`.
inline testing::AssertionResult close_and_expect_exit_0(
    WindowDriver& session, const std::string& figure = "close_to_exit_ms",
    std::chrono::milliseconds hang_guard = 500ms) {
  const auto clicked = std::chrono::steady_clock::now();
  session.close_window();
  testing::AssertionResult exited = session.wait_for_exit_code(0, hang_guard);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - clicked;
  testing::Test::RecordProperty(figure, std::to_string(took.count()));
  return exited;
}

// ---- A still picture costs nothing -----------------------------------------------

// The states whose picture stays still until a key comes: the prompts, and the pattern
// the cycle redraws without pause, for the automatic colours and for typed ones.
inline constexpr StateCase kStillStates[] = {
    {"CountPrompt", wait_for_count_prompt}, {"Pattern7", reach_cycle},
    {"Pattern640", reach_pattern_640},      {"TypedColours", reach_typed_colours},
    {"ValuePrompt", reach_value_prompt},    {"EndPrompt", reach_end_prompt}};

// The share of one core the program may take at a still picture: the figure's target,
// and the bound the test holds it to. The process's own clock ticks hardly grow with the
// machine's load, but a tick is 10 ms and a loaded machine runs the window thread's
// refresh checks late and in bunches; the bound leaves room for that, and a pass that
// spins (a whole core, 100 %) is far above it.
inline constexpr double kStillCpuTargetPercent = 1.0;
inline constexpr double kStillCpuBoundPercent = 5.0;
// Watched after the picture showed and its last refresh went out.
inline constexpr auto kCpuSettle = 500ms;
inline constexpr auto kCpuWatch = 3s;

// The state's still picture, watched for a few seconds: the program's process, all its
// threads, takes next to no CPU (and its companions, Wine's server say, are reported
// beside it); then the close button still ends it with 0 at once. The figures go into the
// test's XML report and its output.
inline void check_a_still_picture_costs_no_cpu(WindowDriver& session, const StateCase& c,
                                               std::chrono::milliseconds close_guard = 500ms) {
  ASSERT_TRUE(c.reach(session));
  std::this_thread::sleep_for(kCpuSettle);
  std::vector<pid_t> pids = {session.program().pid()};
  const std::vector<Companion> companions = session.program().companions();
  for (const Companion& companion : companions)
    pids.insert(pids.end(), companion.pids.begin(), companion.pids.end());
  const std::vector<CpuShare> shares = cpu_share(pids, kCpuWatch);

  const auto line = [](const std::string& what, const CpuShare& share) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "CPU of %s: %.2f %% of one core over %.1f s (clock ticks; the scheduler's "
                  "run time of its live threads: %.2f %%)",
                  what.c_str(), share.ticks_percent, share.seconds, share.scheduler_percent);
    return std::string(text);
  };
  const CpuShare& own = shares.front();
  testing::Test::RecordProperty("cpu_percent", std::to_string(own.ticks_percent));
  testing::Test::RecordProperty("cpu_target_percent", std::to_string(kStillCpuTargetPercent));
  std::cout << line("the program's process", own) << "; target <= " << kStillCpuTargetPercent
            << " %: " << (own.ticks_percent <= kStillCpuTargetPercent ? "met" : "MISSED")
            << " (the test fails at " << kStillCpuBoundPercent << " %)\n";
  std::size_t next = 1;
  for (const Companion& companion : companions) {
    CpuShare sum{0, 0, own.seconds};
    for (std::size_t i = 0; i < companion.pids.size(); ++i, ++next) {
      sum.ticks_percent += shares[next].ticks_percent;
      sum.scheduler_percent += shares[next].scheduler_percent;
    }
    testing::Test::RecordProperty("cpu_percent_" + companion.what,
                                  std::to_string(sum.ticks_percent));
    std::cout << line(companion.what + " (" + std::to_string(companion.pids.size()) + " processes)",
                      sum)
              << '\n';
  }
  EXPECT_LT(own.ticks_percent, kStillCpuBoundPercent)
      << line("the program's process", own) << " at a still picture";

  EXPECT_TRUE(close_and_expect_exit_0(session, "close_to_exit_ms", close_guard));
}

}  // namespace e2e
