#pragma once
// The program at the VM's text console as a session of the window tests' one fixture:
// the shared scenarios of window_scenarios.cpp type at it through QMP and read its
// pixels back from the screendump, the 640 x 480 picture taken from its whole-pixel
// blocks centred on the mode. One boot serves every session of a test binary on the
// same display and keyboard: a session is one run of the program in the booted VM, whose
// init starts it anew once the run before has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_vm.hpp"
#include "window_driver.hpp"

namespace console_vm {

class ConsoleSession final : public e2e::WindowDriver {
 public:
  // A run of the program in `vm`: the one its boot started, or else a new one.
  explicit ConsoleSession(std::shared_ptr<ConsoleVm> vm);
  // Ends the run where the test left it running, and waits for the console to be back.
  ~ConsoleSession() override;
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // The console has no window to find: the program's first picture, the count prompt,
  // shows once it reads the keyboards.
  testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) override;
  // The program's screen is the whole display, uncaptioned: `width` x `height` pixels are
  // the program's, drawn on the display's mode.
  testing::AssertionResult window_is(int width, int height, std::string_view caption) override;

  // Keysym names as the harness gives them, typed as the keys of the VM's keyboard.
  void type(std::string_view text, int delay_ms = e2e::kTypingDelayMs) override;
  void key(std::string_view keysym) override;
  void keys(const std::vector<std::string>& keysyms, int delay_ms = 0) override;

  // The 640 x 480 picture, a pixel from each of its blocks on the mode.
  std::optional<e2e::RgbImage> capture() override;
  // The whole mode: the picture's blocks at their place, black around.
  testing::AssertionResult wait_until_window_matches(const expected::Picture& want,
                                                     std::chrono::milliseconds hang_guard) override;

  // Neither a close button nor a display to take away, and the program's process is
  // the VM's: its kind leaves those scenarios out.
  void close_window() override;
  void lose_display() override;
  e2e::Program& program() override;

  bool program_running() override;
  testing::AssertionResult wait_for_exit_code(int expected,
                                              std::chrono::milliseconds hang_guard) override;

 private:
  // The exit status the VM's init reported for this run, looked for within `guard`.
  std::optional<int> exit_status(std::chrono::milliseconds guard);

  std::shared_ptr<ConsoleVm> vm_;
  std::optional<int> exit_status_;
};

// Sessions on `display` (its device, mode and where the picture shows), one boot for
// each keyboard, kept for the test binary's life.
e2e::SessionKind console_kind(const VmDisplay& display);

}  // namespace console_vm
