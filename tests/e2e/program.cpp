#include "program.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "e2e_config.hpp"

namespace e2e {
namespace {
// Every thread of `pid` is in the stopped state ("T" in its stat line, after the name).
bool all_threads_stopped(pid_t pid) {
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || line.compare(name_end, 3, ") T") != 0) return false;
  }
  return !error;
}

// A program under the build's emulator takes several times as long for each step (qemu-user
// translates its code as it first runs it, on a machine shared with the tests): the hang
// guards of its waits are as many times longer, as Wine's are.
constexpr int kEmulatedGuardFactor = 4;
std::chrono::milliseconds program_guard(std::chrono::milliseconds guard) {
  return kProgramEmulator.size() == 0 ? guard : guard * kEmulatedGuardFactor;
}

// A binary this build made, as every start of one is made: the one home for what each
// such start needs before the binary's path (the build's emulator for a cross-built one).
ProgramCommand built_program(const char* path) {
  std::vector<std::string> argv(kProgramEmulator.begin(), kProgramEmulator.end());
  argv.emplace_back(path);
  return ProgramCommand{std::move(argv), {}, {}, {}};
}
}  // namespace

ProgramCommand native_program() { return built_program(kProgramPath); }

ProgramCommand identity_probe_program() {
  if (*kIdentityProbePath == '\0') {
    throw std::logic_error("this build made no identity probe (it comes with the Wayland tests)");
  }
  return built_program(kIdentityProbePath);
}

void set_keypad_comma(const std::string& display) {
  SpawnOptions options;
  // The keypad's decimal key (<KPDL>) keeps its keycode and gets KP_Separator, the
  // comma, as its Num Lock level.
  options.argv = {"/bin/sh", "-c",
                  "xkbcomp -xkb \"$DISPLAY\" - 2>/dev/null | "
                  "sed '/key <KPDL>/s/KP_Decimal/KP_Separator/' | "
                  "xkbcomp - \"$DISPLAY\" 2>/dev/null"};
  options.display = display;
  std::string output;
  if (run_tool(options, kToolGuard, &output) != 0) {
    throw std::runtime_error("the keypad's comma could not be set:\n" + output);
  }
}

ProgramCommand with_keypad_comma(ProgramCommand command) {
  // The capture takes the old hook before the assignment replaces it, so hooks chain: the keymap
  // first, then whatever the command already had to prepare.
  command.prepare = [then = std::move(command.prepare)](const std::optional<std::string>& display) {
    if (!display) throw std::logic_error("the keypad's comma needs an X display");
    set_keypad_comma(*display);
    if (then) then(display);
  };
  return command;
}

Program::Program(std::optional<std::string> display, const ProgramCommand& command)
    : companions_(command.companions) {
  // This must come before `display` is moved into the options below; if it throws, no process has
  // been started.
  if (command.prepare) command.prepare(display);
  SpawnOptions options;
  options.argv = command.argv;
  options.environment = command.environment;
  options.display = std::move(display);
  options.capture_stderr = true;
  process_ = std::make_unique<ChildProcess>(options);
}

Program::~Program() {
  if (reported_sanitizer_error())
    ADD_FAILURE() << "the program reported a sanitizer error:\n" << stderr_text();
}

testing::AssertionResult Program::suspend(std::chrono::milliseconds hang_guard) {
  process_->signal(SIGSTOP);
  return wait_until(
      "every thread of the program to stop", [this] { return all_threads_stopped(pid()); },
      hang_guard, 1ms);
}

std::string Program::status() {
  const std::optional<int> exited = wait_for_exit(0ms);
  return "the program " +
         (exited ? "exited with code " + std::to_string(*exited)
                 : std::string("is still running")) +
         "; its stderr:\n" + stderr_text();
}

bool Program::reported_sanitizer_error() const {
  const std::string text = stderr_text();
  // UBSan's lines read "file:line:column: runtime error: ..." and need not contain the word
  // "Sanitizer", so both are sought.
  return text.find("Sanitizer") != std::string::npos ||
         text.find("runtime error:") != std::string::npos;
}

testing::AssertionResult Program::wait_for_exit_code(int expected,
                                                     std::chrono::milliseconds hang_guard) {
  const std::optional<int> code = wait_for_exit(program_guard(hang_guard));
  if (!code) return testing::AssertionFailure() << "the program is still running";
  if (*code != expected || reported_sanitizer_error()) {
    return testing::AssertionFailure() << "the program exited with code " << *code << ", stderr:\n"
                                       << stderr_text();
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e
