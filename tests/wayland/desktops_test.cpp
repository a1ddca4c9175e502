// The native Wayland window under the compositors of the two big Linux desktops, GNOME's
// mutter and KDE's kwin, each nested in a private Xvfb: the scenarios every window runs
// (steps.hpp), the title bar's close button in every state, and the compositor lost.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "desktop_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

// Where the desktops' title bars are the slowest: a click to the exit.
constexpr auto kCloseGuard = 2s;

// Each suite below is crossed with this list, so a case runs once per desktop: the five states
// make ten instances of each DesktopState test.
constexpr Desktop kDesktops[] = {Desktop::gnome, Desktop::kde};

// Joins the desktop and the case into the instance's suffix, such as Gnome_Seven_q. gtest takes
// only letters, digits and underscores here, and a suffix must be unique within its suite.
template <typename Case>
std::string name_with(const testing::TestParamInfo<std::tuple<Desktop, Case>>& param,
                      const std::string& rest) {
  // The std::string around the underscore makes this a string concatenation; two plain character
  // pointers cannot be added.
  return desktop_name(std::get<0>(param.param)) + std::string("_") + rest;
}

// With NoCase as the single second parameter, the desktop alone already makes the name unique.
std::string desktop_only_name(const testing::TestParamInfo<std::tuple<Desktop, NoCase>>& param) {
  return desktop_name(std::get<0>(param.param));
}

class DesktopWindow : public DesktopTest<> {};

TEST_P(DesktopWindow, OpensWithTheCountPromptAndTakesItsEntry) {
  check_opens_unscaled_with_the_count_prompt(session());
  check_count_entry_echoes_erases_and_drops_keys(session());
}

TEST_P(DesktopWindow, TypedColoursReplaceTheAutomaticOnes) {
  check_typed_colours_replace_the_automatic_ones(session());
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopWindow,
                         testing::Combine(testing::ValuesIn(kDesktops), testing::Values(NoCase{})),
                         desktop_only_name);

class DesktopPattern : public DesktopTest<PatternCase> {};

TEST_P(DesktopPattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session(), test_case());
}

// The case names spell out the number because a suffix such as 2.5_Q has a dot, which gtest
// rejects in a test name.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopPattern,
                         testing::Combine(testing::ValuesIn(kDesktops),
                                          testing::Values(PatternCase{"Seven_q", "7", 7.0f, "q"},
                                                          PatternCase{"TwoAndAHalf_Q", "2.5", 2.5f,
                                                                      "Q"})),
                         [](const testing::TestParamInfo<std::tuple<Desktop, PatternCase>>& param) {
                           return name_with(param, std::get<1>(param.param).name);
                         });

// Each state pairs a name suffix with the function that brings a fresh session there. A row added
// here runs in both tests below, on both desktops.
constexpr StateCase kStates[] = {{"CountPrompt", reach_count_prompt},
                                 {"Cycle", reach_cycle},
                                 {"ManualEntry", reach_manual_entry},
                                 {"ValuePrompt", reach_value_prompt},
                                 {"EndPrompt", reach_end_prompt}};

class DesktopState : public DesktopTest<StateCase> {};

TEST_P(DesktopState, TheCloseButtonExitsWithCode0) {
  // Stops the test if the state is not reached; otherwise the close would be judged in some other
  // state under this one's name.
  ASSERT_TRUE(test_case().reach(session()));
  EXPECT_TRUE(close_and_expect_exit_0(session(), "close_to_exit_ms", kCloseGuard));
}

TEST_P(DesktopState, TheCompositorLostEndsWithOneLineAndCode1) {
  ASSERT_TRUE(test_case().reach(session()));
  // This drops only the compositor's process. The session keeps its Program, so the exit code and
  // stderr can still be read afterwards.
  session().lose_display();
  const std::optional<int> code = session().program().wait_for_exit(5s);
  ASSERT_TRUE(code) << "the program is still running without its compositor";
  EXPECT_EQ(*code, 1);
  // The whole of stderr is compared, so one extra line from the program or a library it loads
  // fails the test too.
  EXPECT_EQ(session().program().stderr_text(),
            "colour_pattern: the connection to the display was lost\n");
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopState,
                         testing::Combine(testing::ValuesIn(kDesktops), testing::ValuesIn(kStates)),
                         [](const testing::TestParamInfo<std::tuple<Desktop, StateCase>>& param) {
                           return name_with(param, std::get<1>(param.param).name);
                         });

}  // namespace
}  // namespace e2e
