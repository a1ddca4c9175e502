// The Windows build of the program, run under Wine in a private Xvfb: every scenario of
// window_scenarios.cpp, with the same real key presses and the same expected pictures as
// the Linux program's, and the message box of a window that cannot be opened. Wine keeps one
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
// (the wine loader, its preloader, wineserver) with the prefix in its environment. The
// CPU figures count the program's own Wine process (the loader that runs the .exe, all
// its threads) and report these beside it.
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

// Wine's DPI for the programs it starts from now on (its registry's LogPixels): every
// monitor of its own at that scale. Set on the display the program will use, since Wine
// readies its desktop there.
void set_wine_dpi(const std::optional<std::string>& display, int dpi) {
  SpawnOptions options;
  options.argv = {E2E_WINE_PATH, "reg",
                  "add",         R"(HKCU\Control Panel\Desktop)",
                  "/v",          "LogPixels",
                  "/t",          "REG_DWORD",
                  "/d",          std::to_string(dpi),
                  "/f"};
  options.environment = wine_environment();
  options.display = display;
  std::string output;
  if (const int code = run_tool(options, 60s, &output); code != 0) {
    throw std::runtime_error("wine reg exited with " + std::to_string(code) + ":\n" + output);
  }
}

// Wine's server ended and started again on `display`: its desktop then takes the monitor's
// size from that display. A desktop readied without one (as `./dev.sh windows test` does)
// keeps a 1024 x 768 monitor, on which a window for 200 % does not fit.
void restart_wine(const std::optional<std::string>& display) {
  for (const char* how : {"-k", "-w"}) {  // end it, and wait until it has
    SpawnOptions options;
    options.argv = {E2E_WINESERVER_PATH, how};
    options.environment = wine_environment();
    run_tool(options, 60s);  // fails where no server runs: then there is none to end
  }
  start_wine(display);
}

// Wine's DPI as its registry has it now; nothing where it has none.
std::optional<int> wine_dpi(const std::optional<std::string>& display) {
  SpawnOptions options;
  options.argv = {E2E_WINE_PATH, "reg",      "query", R"(HKCU\Control Panel\Desktop)",
                  "/v",          "LogPixels"};
  options.environment = wine_environment();
  options.display = display;
  std::string output;
  if (run_tool(options, 60s, &output) != 0) return std::nullopt;
  const std::size_t hex = output.find("0x");
  if (hex == std::string::npos) return std::nullopt;
  return static_cast<int>(std::stoul(output.substr(hex + 2), nullptr, 16));
}

// Wine at `dpi` on `display`. Wine 10 (Debian 13) reads the DPI when its server starts,
// Wine 8 (Debian 12) at each program's start: a new DPI takes a new server.
void ready_wine_at(const std::optional<std::string>& display, int dpi) {
  start_wine(display);
  if (wine_dpi(display) == dpi) return;
  set_wine_dpi(display, dpi);
  restart_wine(display);
}

// The .exe under Wine at `dpi`: 96, 100 %, unless a test asks for another. Every start
// says its DPI, so one test's setting never reaches the next.
ProgramCommand wine_program(std::vector<std::string> environment = {}, int dpi = 96) {
  ProgramCommand command{
      {E2E_WINE_PATH, E2E_WINE_PROGRAM_PATH},
      wine_environment(),
      [dpi](const std::optional<std::string>& display) { ready_wine_at(display, dpi); },
      wine_companions};
  command.environment.insert(command.environment.end(), environment.begin(), environment.end());
  return command;
}

// Every Wine test's X screen: room for the window at 200 %, and the same for all, since
// Wine's server, kept from one test to the next, places windows on the screen it saw
// first.
constexpr ScreenSize kWineScreen{2048, 1536};

// The Windows build under Wine, in a private Xvfb. Wine starts its window within a second
// here; a loaded machine gets ten.
SessionKind wine_kind(const ProgramCommand& command = wine_program()) {
  SessionKind kind = x11_kind(command, kWineScreen);
  kind.name = "Wine";
  kind.window_guard = 10s;
  kind.close_guard = kCloseGuard;
  // Wine's X11 driver, in the program's process, ends it itself with its own line ("X
  // connection to :N broken") when the display goes: the program never sees it.
  kind.display_not_lost_because = "Wine's X11 driver ends the process itself on a lost display";
  // Keys typed at a frozen program wait in Windows' own message queue, which hands them
  // over as the window takes them: all 39 of a burst reach the entry, none is lost.
  kind.full_queue_unseen_because =
      "Windows' message queue holds keys typed ahead and hands them over one by one";
  return kind;
}

// A window that cannot be opened (SDL asked for its invisible dummy driver) stops the
// start: the reason goes to stderr and into a message box, and the program waits for
// the user to dismiss the box before it exits with 1.
TEST(WineStartFailure, ShowsAMessageBoxAndExits1) {
  const SessionKind kind = wine_kind(wine_program({"SDL_VIDEODRIVER=dummy"}));
  const auto session = start_session<ProgramSession>(kind);
  ASSERT_TRUE(session->wait_for_window_named("colour_pattern", kind.window_guard));
  EXPECT_TRUE(session->program().running()) << "the message box must wait for the user";
  session->key("Return");
  const std::optional<int> code = session->program().wait_for_exit(5s);
  ASSERT_TRUE(code) << "the program did not exit once the message box was dismissed";
  EXPECT_EQ(*code, 1);
  EXPECT_NE(session->program().stderr_text().find("colour_pattern: the window could not be opened"),
            std::string::npos)
      << session->program().stderr_text();
}

// Per-monitor DPI aware, the window takes round(scale) device pixels per pixel each way
// (125 %: 1, 150 % and 200 %: 2) and draws each pixel as a whole block of them, never
// smoothed; the pattern's one-pixel stripes show any smear.
struct DpiCase {
  const char* name;
  int dpi;
  int scale;
};

void PrintTo(const DpiCase& c, std::ostream* os) { *os << c.name; }

class WineDpi : public testing::TestWithParam<DpiCase> {};

TEST_P(WineDpi, TheWindowTakesWholeBlocksOfDevicePixels) {
  const DpiCase& c = GetParam();
  ProgramCommand command = wine_program({}, c.dpi);
  command.prepare = [dpi = c.dpi](const std::optional<std::string>& display) {
    set_wine_dpi(display, dpi);
    restart_wine(display);
  };
  const SessionKind kind = wine_kind(command);
  const auto session = start_session<ProgramSession>(kind);
  ASSERT_TRUE(session->wait_for_window(kind.window_guard));
  EXPECT_TRUE(session->window_is(640 * c.scale, 480 * c.scale, "Untitled"));
  session->read_at_scale(c.scale);
  EXPECT_TRUE(wait_for_count_prompt(*session));
  ASSERT_TRUE(enter_count(*session, "7", 7.0f));
  EXPECT_TRUE(close_and_expect_exit_0(*session, "close_to_exit_ms", kind.close_guard));
}

INSTANTIATE_TEST_SUITE_P(
    Scalings, WineDpi,
    testing::Values(DpiCase{"Percent100", 96, 1}, DpiCase{"Percent125", 120, 1},
                    DpiCase{"Percent150", 144, 2}, DpiCase{"Percent200", 192, 2}),
    [](const testing::TestParamInfo<DpiCase>& param) { return std::string(param.param.name); });

}  // namespace

const std::vector<SessionKind>& session_kinds() {
  static const std::vector<SessionKind> kinds = {wine_kind()};
  return kinds;
}

}  // namespace e2e
