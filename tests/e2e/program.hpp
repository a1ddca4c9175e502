#pragma once
// The real colour_pattern binary as a test starts it: the command (the Linux binary, the
// Windows build through Wine, or the build's second program on the screen runtime), the
// process, its exit code and its stderr.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace e2e {

using namespace std::chrono_literals;

// Processes beside the program's own that serve it (Wine's server, say): the CPU figures
// report them beside the program's.
struct Companion {
  std::string what;
  std::vector<pid_t> pids;
};

// How the program under test is started: the Linux binary by default, or the Windows
// build through Wine.
struct ProgramCommand {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=value on top of the test's own
  // Run just before each start with the program's DISPLAY (Wine readies its services
  // on it); throws when the program cannot be started.
  std::function<void(const std::optional<std::string>& display)> prepare;
  // The companions of the running program whose process is `program`; none when unset.
  std::function<std::vector<Companion>(pid_t program)> companions;
};

// The Linux binary this build made.
ProgramCommand native_program();
// The build's second program on the screen runtime (tests/wayland/identity_probe.cpp):
// the same prompts under the tests' identity.
ProgramCommand identity_probe_program();

// `command` on a display whose keyboard has the keypad's decimal key typing a comma with
// Num Lock on, as German and many other layouts have it: the X server's keymap is
// changed before the program starts.
ProgramCommand with_keypad_comma(ProgramCommand command);
// The same change to the keymap of the X server on `display`, for a client already there.
void set_keypad_comma(const std::string& display);

// The real binary, started with posix_spawn; killed when the owner goes away.
class Program {
 public:
  // `display`: DISPLAY for the program; nullopt starts it with no DISPLAY at all.
  explicit Program(std::optional<std::string> display,
                   const ProgramCommand& command = native_program());
  // The one check for a sanitizer report of every run of the program, in every kind of
  // session: fails the test if its stderr holds one, also where the test never waited
  // for the program to exit. Then the program is killed if it still runs.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return process_->pid(); }
  std::chrono::steady_clock::time_point started() const { return process_->started(); }
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
    return process_->wait_for_exit(timeout);
  }
  bool running() { return process_->running(); }
  // Freezes every thread of the program, as a loaded machine may for a while, and returns
  // once all of them have stopped: keys typed meanwhile wait for the window thread and
  // reach it in one batch on resume().
  testing::AssertionResult suspend(std::chrono::milliseconds hang_guard = kHangGuard);
  void resume() { process_->signal(SIGCONT); }
  std::string stderr_text() const { return process_->captured_output(); }
  std::vector<Companion> companions() const {
    return companions_ ? companions_(pid()) : std::vector<Companion>{};
  }
  // For a failure to tell: whether the program still runs or with which code it exited,
  // and its stderr.
  std::string status();
  // A sanitizer report on the program's stderr.
  bool reported_sanitizer_error() const;
  // The exit code is `expected` and stderr holds no sanitizer report (the program ends
  // through _Exit, which skips the sanitizers' own exit-code checks); a failure once the
  // program is still running after `hang_guard`.
  testing::AssertionResult wait_for_exit_code(int expected, std::chrono::milliseconds hang_guard);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::function<std::vector<Companion>(pid_t)> companions_;
};

}  // namespace e2e
