#pragma once
// A child process owned by a test: spawned with posix_spawn, killed and reaped when
// the owner goes away, so a failing test never leaves an X server or a window behind.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wait.hpp"

namespace e2e {

using namespace std::chrono_literals;

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the executable's path
  // DISPLAY for the child: nullopt leaves it unset. WAYLAND_DISPLAY and SDL_VIDEODRIVER
  // are never passed on; every other variable is inherited.
  std::optional<std::string> display;
  // NAME=value entries set for the child on top of what it inherits.
  std::vector<std::string> environment;
  bool capture_stderr = false;      // stderr into a temporary file, see captured_output()
  bool capture_stdout = false;      // stdout into the same file
  std::optional<int> pass_fd_as_3;  // this descriptor becomes the child's fd 3
};

class ChildProcess {
 public:
  explicit ChildProcess(const SpawnOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Taken just before the spawn: the moment a user would have started the program.
  std::chrono::steady_clock::time_point started() const { return started_; }

  // The exit code once the child has ended (128 + signal number when a signal ended
  // it), or nullopt when it is still running after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  bool running() { return !wait_for_exit(0ms).has_value(); }

  // Sends `signal`, then reaps the child (SIGKILL after `grace` if it is still there).
  // Never throws: the destructors of the servers' owners call it.
  void stop(int signal, std::chrono::milliseconds grace) noexcept;
  // Sends `signal` and returns at once; nothing once the child has been reaped.
  void signal(int signal);

  // What the child wrote to its captured stderr (and stdout) so far.
  std::string captured_output() const;

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::optional<int> exit_code_;
  std::filesystem::path output_file_;
};

// For a wait on what `process` (named `what`) makes: hopeless once it has exited, as
// it then never will; the failure says with which code.
Hopeless while_running(ChildProcess& process, std::string what);

// How long a quick helper tool (xdotool, grim, swaymsg) may run before it counts as hung.
inline constexpr std::chrono::seconds kToolGuard{10};

// Runs a tool to its end and returns its exit code; a tool that is still running after
// `hang_guard` is killed and reported as -1. Its output goes to `output` when given.
int run_tool(const SpawnOptions& options, std::chrono::milliseconds hang_guard,
             std::string* output = nullptr);

// A new folder for a child's files (a compositor's runtime folder, its configuration):
// `prefix`-XXXXXX in the temporary folder, open to its owner only; throws with the reason
// when it cannot be made.
std::filesystem::path make_private_dir(const std::string& prefix);

}  // namespace e2e
