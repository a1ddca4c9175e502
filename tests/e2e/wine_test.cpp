// The Windows build of the program, run under Wine in a private Xvfb: the same real key
// presses and the same expected pictures as the Linux program's tests. Wine keeps one
// foreground window across all the displays its server serves, so these tests run one
// at a time (CTest resource lock "wine").
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

// The close button to exit 0 takes about 40 ms under Wine.
constexpr auto kCloseGuard = 2s;

std::vector<std::string> wine_environment() {
  return {"WINEPREFIX=" E2E_WINEPREFIX_PATH, "WINEDEBUG=-all",
          // Wine would otherwise offer to download Mono and Gecko into the prefix.
          "WINEDLLOVERRIDES=mscoree,mshtml=d"};
}

// Wine's server and its services, up before the program starts. Its desktop process
// lives on one display and ends with it, and a desktop started without a display fails
// every window after it: so each start readies the desktop on the program's own display.
// Both steps return at once when Wine is already up there; a first start on a new
// prefix takes longer than a window is waited for. A server started here stays 30 s
// after its last client, so the next test finds it.
void start_wine(const std::optional<std::string>& display) {
  struct Step {
    std::vector<std::string> argv;
    std::initializer_list<int> fine;
  };
  constexpr int kAlreadyRunning = 2;  // wineserver's code when one serves the prefix
  const Step steps[] = {{{E2E_WINESERVER_PATH, "-p30"}, {0, kAlreadyRunning}},
                        {{E2E_WINEBOOT_PATH}, {0}}};
  for (const Step& step : steps) {
    SpawnOptions options;
    options.argv = step.argv;
    options.environment = wine_environment();
    options.display = display;
    std::string output;
    const int code = run_tool(options, 120s, &output);
    if (std::find(step.fine.begin(), step.fine.end(), code) == step.fine.end()) {
      throw std::runtime_error(step.argv.front() + " exited with " + std::to_string(code) + ":\n" +
                               output);
    }
  }
}

// Wine's own processes for the tests' prefix beside the program's: its server, and the
// services and the desktop wineboot started. A Wine process runs one of Wine's binaries
// (the wine loader, its preloader, wineserver) with the prefix in its environment.
std::vector<Companion> wine_companions(pid_t program) {
  Companion server{"wineserver", {}}, services{"other_wine_processes", {}};
  const std::string prefix = std::string("WINEPREFIX=") + E2E_WINEPREFIX_PATH;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (pid == program) continue;
    std::error_code unreadable;
    const std::string exe =
        std::filesystem::read_symlink(entry.path() / "exe", unreadable).filename().string();
    if (unreadable || !exe.starts_with("wine")) continue;
    std::ifstream in(entry.path() / "environ");
    const std::string environ((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (environ.find(prefix + '\0') == std::string::npos) continue;
    (exe.starts_with("wineserver") ? server : services).pids.push_back(pid);
  }
  return {server, services};
}

ProgramCommand wine_program(std::vector<std::string> environment = {}) {
  ProgramCommand command{
      {E2E_WINE_PATH, E2E_WINE_PROGRAM_PATH}, wine_environment(), start_wine, wine_companions};
  command.environment.insert(command.environment.end(), environment.begin(), environment.end());
  return command;
}

// The Windows build under Wine, in a private Xvfb.
struct WineSession {
  using Session = ProgramSession;
  static ProgramSession start() { return ProgramSession(wine_program()); }
  // Wine starts its window within a second here; a loaded machine gets ten.
  static constexpr std::chrono::milliseconds kWindowGuard = 10s;
};

template <typename Case = NoCase>
using WineWindowTest = SessionTest<WineSession, Case>;

class WineWindow : public WineWindowTest<> {};

TEST_F(WineWindow, OpensUnscaledWithTheCountPromptAndEchoesTyping) {
  check_opens_unscaled_with_the_count_prompt(session_);
  check_count_entry_echoes_erases_and_drops_keys(session_);
}

class WineNumberKeys : public testing::TestWithParam<KeypadCase> {};

TEST_P(WineNumberKeys, CtrlDigitsTypeNothingAndTheKeypadTypesAPoint) {
  const KeypadCase& c = GetParam();
  ProgramSession session(c.comma ? with_keypad_comma(wine_program()) : wine_program());
  ASSERT_TRUE(session.wait_for_window(WineSession::kWindowGuard));
  check_ctrl_digits_and_the_keypad_point(session, c.keysym);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WineNumberKeys, testing::ValuesIn(kKeypadCases), keypad_name);

class WinePattern : public WineWindowTest<PatternCase> {};

TEST_P(WinePattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Counts, WinePattern,
                         testing::Values(PatternCase{"Seven_q", "7", 7.0f, "q"},
                                         PatternCase{"TwoAndAHalf_Q", "2.5", 2.5f, "Q"},
                                         PatternCase{"AboveTheLimit_q", "641", 640.0f, "q"}),
                         pattern_name);

TEST_F(WineWindow, TypedColoursReplaceTheAutomaticOnes) {
  check_typed_colours_replace_the_automatic_ones(session_);
}

class WineCloseButton : public WineWindowTest<StateCase> {};

TEST_P(WineCloseButton, ExitsWithCode0) {
  ASSERT_TRUE(GetParam().reach(session_));
  EXPECT_TRUE(close_and_expect_exit_0(session_, "close_to_exit_ms", kCloseGuard));
}

INSTANTIATE_TEST_SUITE_P(InState, WineCloseButton,
                         testing::Values(StateCase{"CountPrompt", reach_count_prompt},
                                         StateCase{"Cycle", reach_cycle},
                                         StateCase{"StillPattern", reach_still_pattern},
                                         StateCase{"EndPrompt", reach_end_prompt}),
                         state_name);

// The figure is the program's own Wine process (the loader that runs the .exe, all its
// threads); Wine's server and its other processes are reported beside it.
class WineStillWindow : public WineWindowTest<StateCase> {};

TEST_P(WineStillWindow, CostsNoCpuAndTheCloseButtonStillEndsIt) {
  check_a_still_picture_costs_no_cpu(session_, GetParam(), kCloseGuard);
}

INSTANTIATE_TEST_SUITE_P(InState, WineStillWindow, testing::ValuesIn(kStillStates), state_name);

// A window that cannot be opened (SDL asked for its invisible dummy driver) stops the
// start: the reason goes to stderr and into a message box, and the program waits for
// the user to dismiss the box before it exits with 1.
TEST(WineStartFailure, ShowsAMessageBoxAndExits1) {
  ProgramSession session(wine_program({"SDL_VIDEODRIVER=dummy"}));
  ASSERT_TRUE(session.wait_for_window_named("colour_pattern", WineSession::kWindowGuard));
  EXPECT_TRUE(session.program().running()) << "the message box must wait for the user";
  session.key("Return");
  const std::optional<int> code = session.program().wait_for_exit(5s);
  ASSERT_TRUE(code) << "the program did not exit once the message box was dismissed";
  EXPECT_EQ(*code, 1);
  EXPECT_NE(session.program().stderr_text().find("colour_pattern: the window could not be opened"),
            std::string::npos)
      << session.program().stderr_text();
}

}  // namespace
}  // namespace e2e
