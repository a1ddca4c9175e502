// The native Wayland window under a headless sway without XWayland: the scenarios
// every window runs (steps.hpp), what the compositor knows of the window, key repeat,
// typing ahead, the close request in every state, the compositor going away, and the
// choice between the native window and the X11 one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expected_screen.hpp"
#include "steps.hpp"
#include "typed_ahead.hpp"
#include "wayland_session.hpp"

namespace e2e {
namespace {

// ---- The scenarios every window runs -------------------------------------------------

class WaylandWindow : public WaylandTest<> {};

// A native xdg-shell client with the desktop entry's app id, floated at its fixed size
// by the tiling compositor.
TEST_F(WaylandWindow, OpensNativelyFloatingAtItsSizeWithTheCountPrompt) {
  check_opens_unscaled_with_the_count_prompt(session_);
  const nlohmann::json& view = session_.view();
  EXPECT_EQ(view.value("shell", ""), "xdg_shell");
  EXPECT_EQ(view.value("app_id", ""), "colour_pattern");
  EXPECT_EQ(view.value("type", ""), "floating_con") << "min = max size makes sway float it";
}

TEST_F(WaylandWindow, CountEntryEchoesErasesAndDropsKeys) {
  check_count_entry_echoes_erases_and_drops_keys(session_);
}

// The compositor's keymap is the virtual keyboard's: a German one has the keypad's comma.
class WaylandNumberKeys : public testing::TestWithParam<KeypadCase> {};

TEST_P(WaylandNumberKeys, CtrlDigitsTypeNothingAndTheKeypadTypesAPoint) {
  const KeypadCase& c = GetParam();
  WaylandSession session(c.comma ? "de" : "us");
  ASSERT_TRUE(session.wait_for_window(SwaySession::kWindowGuard));
  check_ctrl_digits_and_the_keypad_point(session, c.keysym);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaylandNumberKeys, testing::ValuesIn(kKeypadCases), keypad_name);

class WaylandPattern : public WaylandTest<PatternCase> {};

TEST_P(WaylandPattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Counts, WaylandPattern,
                         testing::Values(PatternCase{"Seven_q", "7", 7.0f, "q"},
                                         PatternCase{"TwoAndAHalf_Q", "2.5", 2.5f, "Q"}),
                         pattern_name);

TEST_F(WaylandWindow, TypedColoursReplaceTheAutomaticOnes) {
  check_typed_colours_replace_the_automatic_ones(session_);
}

// A held key repeats at the compositor's rate after its delay (sway: 25 per second
// after 600 ms), and stops with its release.
TEST_F(WaylandWindow, AHeldKeyRepeatsUntilReleased) {
  ASSERT_TRUE(session_.wait_until_window_matches(expected::count_prompt()));
  session_.keyboard().hold("1");
  std::this_thread::sleep_for(900ms);
  session_.keyboard().release("1");
  // The entry takes a whole number of up to 39 digits, so every repeat shows.
  std::optional<int> shown;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<RgbImage> window = session_.capture()) {
      for (int n = 1; n <= 39 && !shown; ++n) {
        if (window_difference(expected::count_prompt(std::string(n, '1')), *window).empty())
          shown = n;
      }
    }
  }
  ASSERT_TRUE(shown) << "the prompt never showed only ones";
  testing::Test::RecordProperty("ones_after_900_ms", *shown);
  // One press, then about (900 - 600) / 40 repeats: a margin for a loaded machine.
  EXPECT_GE(*shown, 3);
  EXPECT_LE(*shown, 12);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(session_.wait_until_window_matches(expected::count_prompt(std::string(*shown, '1'))))
      << "the key went on repeating after its release";
}

// ---- The close request and the compositor lost, in every state ----------------------

constexpr StateCase kStates[] = {
    {"CountPrompt", reach_count_prompt},   {"Cycle", reach_cycle},
    {"StillPattern", reach_still_pattern}, {"ManualEntry", reach_manual_entry},
    {"ValuePrompt", reach_value_prompt},   {"EndPrompt", reach_end_prompt}};

class WaylandState : public WaylandTest<StateCase> {};

// The compositor's close request (what its title bar's button or a window menu sends)
// ends the program with 0 whatever it is doing.
TEST_P(WaylandState, TheCloseRequestExitsWithCode0) {
  ASSERT_TRUE(GetParam().reach(session_));
  EXPECT_TRUE(close_and_expect_exit_0(session_));
}

// The compositor goes away: not a signal and not a hang, one line and exit code 1.
TEST_P(WaylandState, TheCompositorLostEndsWithOneLineAndCode1) {
  ASSERT_TRUE(GetParam().reach(session_));
  session_.sway().kill_now();
  const std::optional<int> code = session_.program().wait_for_exit(5s);
  ASSERT_TRUE(code) << "the program is still running without its compositor";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(session_.program().stderr_text(),
            "colour_pattern: the connection to the display was lost\n");
}

INSTANTIATE_TEST_SUITE_P(InState, WaylandState, testing::ValuesIn(kStates), state_name);

// ---- A still picture costs nothing ---------------------------------------------------

class WaylandStillWindow : public WaylandTest<StateCase> {};

TEST_P(WaylandStillWindow, CostsNoCpuAndTheCloseRequestStillEndsIt) {
  check_a_still_picture_costs_no_cpu(session_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(InState, WaylandStillWindow, testing::ValuesIn(kStillStates), state_name);

// ---- Keys typed ahead -----------------------------------------------------------------

// Keys typed ahead while the program is frozen in the cycle (typed_ahead.hpp).
TEST_F(WaylandWindow, AFrozenProgramKeepsAQueueFullOfTheKeysTypedMeanwhile) {
  ASSERT_TRUE(enter_count(session_, "7", 7.0f));
  check_a_frozen_program_keeps_a_full_queue(session_);
  session_.close_window();
  EXPECT_TRUE(session_.wait_for_exit_code(0));
}

// ---- Which window ------------------------------------------------------------------

// Where no compositor answers on WAYLAND_DISPLAY, or SDL_VIDEODRIVER=x11 asks for it, the
// program opens its X11 window instead, and shows the count prompt there.
TEST(HostChoice, TheX11WindowWhereNoCompositorAnswersOrX11IsAskedFor) {
  const Sway sway;
  struct Case {
    const char* what;
    std::vector<std::string> environment;
  } cases[] = {{"WAYLAND_DISPLAY names no compositor",
                {"XDG_RUNTIME_DIR=" + sway.runtime_dir().string(), "WAYLAND_DISPLAY=wayland-none"}},
               {"SDL_VIDEODRIVER=x11 beside a compositor", [&] {
                  std::vector<std::string> env = sway.client_environment();
                  env.emplace_back("SDL_VIDEODRIVER=x11");
                  return env;
                }()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCommand command = native_program();
    command.environment = c.environment;
    ProgramSession session(command);
    ASSERT_TRUE(session.wait_for_window());
    EXPECT_TRUE(session.wait_until_window_matches(expected::count_prompt()));
    const std::optional<nlohmann::json> tree = sway.tree();
    ASSERT_TRUE(tree);
    EXPECT_FALSE(find_view(*tree, session.program().pid())) << "a window in the compositor too";
  }
}

}  // namespace
}  // namespace e2e
