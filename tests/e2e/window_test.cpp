// The window as the user meets it: its size and caption, the count prompt and
// typing into it, the close button, and starting with no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

class ProgramWindow : public WindowTest<> {};

TEST_F(ProgramWindow, OpensUnscaledAndFixedInSizeWithTheCountPrompt) {
  check_opens_unscaled_with_the_count_prompt(session_);

  const std::optional<SizeHints> hints = session_.x().normal_hints(session_.window());
  ASSERT_TRUE(hints) << "no WM_NORMAL_HINTS: a window manager may resize the window";
  EXPECT_TRUE(hints->has_min && hints->has_max);
  EXPECT_EQ(hints->min_width, 640);
  EXPECT_EQ(hints->min_height, 480);
  EXPECT_EQ(hints->max_width, 640);
  EXPECT_EQ(hints->max_height, 480);
}

TEST_F(ProgramWindow, CountEntryEchoesErasesAndDropsKeys) {
  check_count_entry_echoes_erases_and_drops_keys(session_);
}

class NumberKeys : public testing::TestWithParam<KeypadCase> {};

TEST_P(NumberKeys, CtrlDigitsTypeNothingAndTheKeypadTypesAPoint) {
  const KeypadCase& c = GetParam();
  ProgramSession session(c.comma ? with_keypad_comma(native_program()) : native_program());
  ASSERT_TRUE(session.wait_for_window(NativeSession::kWindowGuard));
  check_ctrl_digits_and_the_keypad_point(session, c.keysym);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NumberKeys, testing::ValuesIn(kKeypadCases), keypad_name);

// The close button ends the program with code 0 whatever it is doing: waiting in the
// count prompt, drawing frames without pause, asleep at the still pattern, in the manual entry at
// its count prompt and at a colour's value prompt, at the end prompt.
class CloseButton : public WindowTest<StateCase> {};

TEST_P(CloseButton, ExitsWithCode0) {
  ASSERT_TRUE(GetParam().reach(session_));
  ASSERT_TRUE(session_.x().supports_delete_window(session_.window()))
      << "WM_PROTOCOLS lacks WM_DELETE_WINDOW: a window manager would kill the client instead";
  EXPECT_TRUE(close_and_expect_exit_0(session_));
}

INSTANTIATE_TEST_SUITE_P(InState, CloseButton,
                         testing::Values(StateCase{"CountPrompt", reach_count_prompt},
                                         StateCase{"Cycle", reach_cycle},
                                         StateCase{"StillPattern", reach_still_pattern},
                                         StateCase{"ManualEntry", reach_manual_entry},
                                         StateCase{"ValuePrompt", reach_value_prompt},
                                         StateCase{"EndPrompt", reach_end_prompt}),
                         state_name);

// The prompts and the patterns the cycle redraws without pause: while the picture stays
// still, the program's process takes next to nothing of a core (a figure, see steps.hpp).
class StillWindow : public WindowTest<StateCase> {};

TEST_P(StillWindow, CostsNoCpuAndTheCloseButtonStillEndsIt) {
  check_a_still_picture_costs_no_cpu(session_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(InState, StillWindow, testing::ValuesIn(kStillStates), state_name);

TEST(WindowWithoutDisplay, ReportsOnStderrAndExits1) {
  struct Case {
    const char* name;
    std::optional<std::string> display;
  };
  const Case cases[] = {{"DISPLAY unset", std::nullopt},
                        {"no server on DISPLAY", unused_display()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.display);
    const std::optional<int> code = program.wait_for_exit(10s);
    ASSERT_TRUE(code) << "the program did not exit";
    EXPECT_EQ(*code, 1);
    const std::string err = program.stderr_text();
    EXPECT_NE(err.find("could not be opened"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "want exactly one line:\n" << err;
  }
}

}  // namespace
}  // namespace e2e
