/*
 * Starts a program with chosen arguments, environment and descriptors, and follows it until it has
 * been reaped. The constructor prepares everything and spawns; after that, wait_for_exit is the
 * one place that calls waitpid, and it stores the result in exit_code_. The stop and signal
 * methods look at that field before they use the pid, because a reaped pid may be given to another
 * process. Captured output goes through a temporary file that lives as long as the object, so it
 * can be read while the child still runs.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

extern char** environ;

namespace e2e {
namespace {

// The child sees no display but the one it is given: a Wayland session or a video
// driver chosen in the caller's environment would take the window elsewhere.
std::vector<std::string> child_environment(const SpawnOptions& options) {
  // The equals sign is part of each prefix, so DISPLAY= does not also remove a variable whose name
  // merely begins with DISPLAY.
  constexpr std::string_view kDisplayVariables[] = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (std::ranges::any_of(kDisplayVariables,
                            [&](std::string_view v) { return variable.starts_with(v); })) {
      continue;
    }
    env.emplace_back(variable);
  }
  if (options.display) env.push_back("DISPLAY=" + *options.display);
  for (const std::string& entry : options.environment) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("not NAME=value: " + entry);
    const std::string_view name = std::string_view(entry).substr(0, equals + 1);
    // Dropping the earlier entry keeps one value per name, so an entry here overrides the
    // inherited one, options.display, and any earlier entry of the same name.
    std::erase_if(env, [&](const std::string& inherited) { return inherited.starts_with(name); });
    env.push_back(entry);
  }
  return env;
}

// The pointers lead into the strings' own storage, so the vector passed in must stay alive and
// unchanged while they are used. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::filesystem::path make_output_file() {
  std::string name = (std::filesystem::temp_directory_path() / "e2e-output-XXXXXX").string();
  // mkstemp creates the file and writes the final name over the X's in place. Only the name is
  // kept, as the child opens the file itself.
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
  close(fd);
  return name;
}

// posix_spawn's file actions, released however the spawn ends.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

ChildProcess::ChildProcess(const SpawnOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("ChildProcess: empty argv");
  FileActions actions;
  // The child carries out these actions in the order they are added. Reading from /dev/null gives
  // end of file at once, so a child that reads its input cannot hang on it.
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const bool capture = options.capture_stderr || options.capture_stdout;
  if (capture) output_file_ = make_output_file();
  const std::string output = capture ? output_file_.string() : std::string("/dev/null");
  posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO,
                                   options.capture_stderr ? output.c_str() : "/dev/null",
                                   O_WRONLY | O_APPEND, 0);
  if (options.capture_stdout) {
    posix_spawn_file_actions_adddup2(actions.get(), STDERR_FILENO, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // dup2 clears close-on-exec, so the descriptor survives into the child as fd 3.
  if (options.pass_fd_as_3)
    posix_spawn_file_actions_adddup2(actions.get(), *options.pass_fd_as_3, 3);

  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> argv_c = c_strings(argv), env_c = c_strings(env);
  started_ = std::chrono::steady_clock::now();
  // posix_spawn returns the error number instead of setting errno, and takes argv[0] as a path
  // without searching PATH.
  const int error =
      posix_spawn(&pid_, argv_c[0], actions.get(), nullptr, argv_c.data(), env_c.data());
  if (error != 0) {
    // The destructor does not run when the constructor throws, so the file is removed here.
    if (!output_file_.empty()) std::filesystem::remove(output_file_);
    throw std::system_error(error, std::generic_category(), "posix_spawn " + options.argv[0]);
  }
}

ChildProcess::~ChildProcess() {
  stop(SIGKILL, 2s);
  if (!output_file_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(output_file_, ignored);
  }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  // Looked at every millisecond: fine enough to time an exit to the millisecond.
  wait_until(
      "the process's exit",
      [this] {
        // A second waitpid on a reaped child would fail, so later calls answer from the stored
        // code.
        if (exit_code_) return true;
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
          // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
          exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (reaped < 0 && errno != EINTR) {
          throw std::system_error(errno, std::generic_category(), "waitpid");
        }
        return exit_code_.has_value();
      },
      timeout, 1ms);
  return exit_code_;
}

void ChildProcess::stop(int signal, std::chrono::milliseconds grace) noexcept {
  if (exit_code_) return;
  try {
    kill(pid_, signal);
    if (!wait_for_exit(grace)) {
      // SIGKILL cannot be caught or ignored, so the long wait that follows is only there to reap
      // the child.
      kill(pid_, SIGKILL);
      wait_for_exit(std::chrono::hours(1));
    }
  } catch (...) {  // waitpid failed: the child is gone or beyond reach
  }
}

void ChildProcess::signal(int signal) {
  // A child that has ended but is not yet reaped still holds its pid, so the signal cannot reach
  // another process.
  if (!exit_code_) kill(pid_, signal);
}

std::string ChildProcess::captured_output() const {
  if (output_file_.empty()) return {};
  std::ifstream in(output_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Hopeless while_running(ChildProcess& process, std::string what) {
  // The process is held by reference and must outlive the returned function. Each call polls
  // without waiting and reaps the child if it has ended.
  return [&process, what = std::move(what)]() -> std::optional<std::string> {
    const std::optional<int> code = process.wait_for_exit(0ms);
    if (!code) return std::nullopt;
    return what + " exited with code " + std::to_string(*code);
  };
}

int run_tool(const SpawnOptions& options, std::chrono::milliseconds hang_guard,
             std::string* output) {
  SpawnOptions captured = options;
  if (output != nullptr) captured.capture_stderr = captured.capture_stdout = true;
  ChildProcess tool(captured);
  const std::optional<int> code = tool.wait_for_exit(hang_guard);
  // Read before the return, since the destructor of tool deletes the file. That destructor also
  // kills a tool that outlasted hang_guard, for which the code is empty and -1 is returned.
  if (output != nullptr) *output = tool.captured_output();
  return code.value_or(-1);
}

std::filesystem::path make_private_dir(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so name is the real folder afterwards. Nothing here removes
  // the folder again.
  if (mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  }
  return name;
}

}  // namespace e2e
