// The scenarios every kind of window runs, written once: each test binary that holds
// them runs them on the kinds of session its session_kinds() lists (the X11 window, the
// Windows build under Wine, the native Wayland window on each compositor). The window as
// it opens, the count prompt's entry and the number keys of each keyboard, the patterns
// and the end prompt, the keys the cycle ignores, the typed colours, keys typed ahead,
// the close button and the display lost in every state, and a still picture's CPU.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "steps.hpp"
#include "typed_ahead.hpp"
#include "window_driver.hpp"

namespace e2e {
namespace {

// ---- The window as it opens, and the count prompt ----------------------------------

class WindowOpens : public SessionTest<> {};

TEST_P(WindowOpens, UnscaledWithTheCountPrompt) {
  check_opens_unscaled_with_the_count_prompt(session());
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowOpens, on_every_session(), session_name<NoCase>);

class CountEntry : public SessionTest<> {};

TEST_P(CountEntry, EchoesErasesAndDropsKeys) {
  check_count_entry_echoes_erases_and_drops_keys(session());
}

// A count of 73 characters, leading zeros of a hexadecimal number: its echo wraps
// from column 80 of the prompt row to row 2, Backspace takes the block back across the
// wrap, and the count it stands for gives the pattern. Typed in runs that the key queue
// holds (type_count): more keys than it holds, handed over at once by a compositor that
// was held up, would be lost by design.
TEST_P(CountEntry, WrapsBacksOverTheWrapAndGivesItsPattern) {
  if (kind().no_close_button_because != nullptr) GTEST_SKIP() << kind().no_close_button_because;
  constexpr std::string_view kPrompt = "How Many Colors = ? ";  // typing starts in column 21
  const std::string zeros_to_column_80 = "&H" + std::string(58, '0');

  ASSERT_TRUE(type_count(session(), zeros_to_column_80 + std::string(12, '0') + "7"));
  expected::Picture wrapped;
  wrapped.text(1, 1, kPrompt).text(1, 21, zeros_to_column_80);
  wrapped.text(2, 1, std::string(12, '0') + "7").block_cursor(2, 14);
  ASSERT_TRUE(session().wait_until_window_matches(wrapped));

  // 13 Backspaces leave row 1 full and the block at column 1 of row 2; one more takes it
  // back to column 80 of row 1.
  session().keys(std::vector<std::string>(13, "BackSpace"), kTypingDelayMs);
  expected::Picture full_row;
  full_row.text(1, 1, kPrompt).text(1, 21, zeros_to_column_80).block_cursor(2, 1);
  ASSERT_TRUE(session().wait_until_window_matches(full_row));
  session().key("BackSpace");
  expected::Picture back_on_row_1;
  back_on_row_1.text(1, 1, kPrompt)
      .text(1, 21, zeros_to_column_80.substr(0, 59))
      .block_cursor(1, 80);
  ASSERT_TRUE(session().wait_until_window_matches(back_on_row_1));

  session().type("7");
  session().key("Return");
  ASSERT_TRUE(session().wait_until_window_matches(expected::auto_frame(7.0f)));
  EXPECT_TRUE(close_and_expect_exit_0(session(), "close_to_exit_ms", kind().close_guard));
}

INSTANTIATE_TEST_SUITE_P(Sessions, CountEntry, on_every_session(), session_name<NoCase>);

// The session starts on the case's keyboard: its keypad's decimal key types a point or
// a comma.
class NumberKeys : public SessionTest<KeyboardCase> {};

TEST_P(NumberKeys, CtrlDigitsTypeNothingAndTheKeypadTypesAPoint) {
  check_ctrl_digits_and_the_keypad_point(session(), param().keypad_decimal);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, NumberKeys, on_every_session(kKeyboardCases),
                         session_name<KeyboardCase>);

// ---- The patterns, the cycle and the typed colours ------------------------------------

// The table of pattern_cases.hpp, which the page's tests run too.
using expected::kPatternCases;

class Pattern : public SessionTest<PatternCase> {};

TEST_P(Pattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session(), param());
}

INSTANTIATE_TEST_SUITE_P(Counts, Pattern, on_every_session(kPatternCases),
                         session_name<PatternCase>);

// Keys other than w, W, q and Q are taken one per frame and change nothing. Followed
// by "q" the end prompt shows over the unchanged pattern, so none of them began a manual
// entry; followed by "w" the manual entry starts, so none of them ended the cycle.
struct IgnoredKeysCase {
  const char* name;
  const char* follow_up;
  expected::Picture (*then_shows)(const expected::Picture& pattern);
};

void PrintTo(const IgnoredKeysCase& c, std::ostream* os) { *os << "then " << c.follow_up; }

constexpr IgnoredKeysCase kIgnoredKeysCases[] = {
    {"q", "q", [](const expected::Picture& p) { return expected::end_prompt(p); }},
    {"w", "w", [](const expected::Picture&) { return expected::count_prompt(); }}};

class IgnoredKeys : public SessionTest<IgnoredKeysCase> {};

TEST_P(IgnoredKeys, ChangeNothingAndKeepTheCycleRunning) {
  const expected::Picture pattern = expected::auto_frame(7.0f);
  ASSERT_TRUE(enter_count(session(), "7", 7.0f));

  session().type("a5");
  for (const char* key : {"Up", "F1", "Return", "Escape"}) session().key(key);
  EXPECT_TRUE(session().wait_until_window_matches(pattern));
  EXPECT_TRUE(session().program_running());

  session().type(param().follow_up);
  EXPECT_TRUE(session().wait_until_window_matches(param().then_shows(pattern)));
  EXPECT_TRUE(session().program_running());
}

INSTANTIATE_TEST_SUITE_P(FollowedBy, IgnoredKeys, on_every_session(kIgnoredKeysCases),
                         session_name<IgnoredKeysCase>);

class ManualEntry : public SessionTest<> {};

TEST_P(ManualEntry, TypedColoursReplaceTheAutomaticOnes) {
  check_typed_colours_replace_the_automatic_ones(session());
}

// Keys typed ahead while the program is frozen in the cycle (typed_ahead.hpp).
TEST_P(ManualEntry, AFrozenProgramKeepsAQueueFullOfTheKeysTypedMeanwhile) {
  if (kind().no_close_button_because != nullptr) GTEST_SKIP() << kind().no_close_button_because;
  if (kind().full_queue_unseen_because != nullptr) GTEST_SKIP() << kind().full_queue_unseen_because;
  ASSERT_TRUE(reach_cycle(session()));
  check_a_frozen_program_keeps_a_full_queue(session());
  EXPECT_TRUE(close_and_expect_exit_0(session(), "close_to_exit_ms", kind().close_guard));
}

INSTANTIATE_TEST_SUITE_P(Sessions, ManualEntry, on_every_session(), session_name<NoCase>);

// ---- The close button, the display lost, and a still picture, in every state ---------

// Waiting in the count prompt, drawing frames without pause, asleep at the still pattern,
// in the manual entry at its count prompt and at a colour's value prompt, at the end
// prompt.
constexpr StateCase kStates[] = {
    {"CountPrompt", reach_count_prompt},   {"Cycle", reach_cycle},
    {"StillPattern", reach_still_pattern}, {"ManualEntry", reach_manual_entry},
    {"ValuePrompt", reach_value_prompt},   {"EndPrompt", reach_end_prompt}};

class InState : public SessionTest<StateCase> {};

// The close button (what the window manager or compositor sends for it) ends the program
// with code 0 whatever it is doing.
TEST_P(InState, TheCloseButtonExitsWithCode0) {
  if (kind().no_close_button_because != nullptr) GTEST_SKIP() << kind().no_close_button_because;
  ASSERT_TRUE(param().reach(session()));
  EXPECT_TRUE(close_and_expect_exit_0(session(), "close_to_exit_ms", kind().close_guard));
}

// The display or compositor goes away: not a signal and not a hang, one line on stderr
// and exit code 1.
TEST_P(InState, TheDisplayLostEndsWithOneLineAndCode1) {
  if (kind().display_not_lost_because != nullptr) GTEST_SKIP() << kind().display_not_lost_because;
  ASSERT_TRUE(param().reach(session()));
  session().lose_display();
  const std::optional<int> code = session().program().wait_for_exit(5s);
  ASSERT_TRUE(code) << "the program is still running without its display";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(session().program().stderr_text(),
            "colour_pattern: the connection to the display was lost\n");
}

INSTANTIATE_TEST_SUITE_P(States, InState, on_every_session(kStates), session_name<StateCase>);

// The prompts and the patterns the cycle redraws without pause: while the picture stays
// still, the program's process takes next to nothing of a core (a figure, see steps.hpp).
class StillWindow : public SessionTest<StateCase> {};

TEST_P(StillWindow, CostsNoCpuAndTheCloseButtonStillEndsIt) {
  if (kind().no_close_button_because != nullptr) GTEST_SKIP() << kind().no_close_button_because;
  check_a_still_picture_costs_no_cpu(session(), param(), kind().close_guard);
}

INSTANTIATE_TEST_SUITE_P(States, StillWindow, on_every_session(kStillStates),
                         session_name<StateCase>);

}  // namespace
}  // namespace e2e
