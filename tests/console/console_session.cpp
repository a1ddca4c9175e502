/*
 * Drives a program inside a virtual machine: keys go in through the VM, and results come back as
 * captured screens and as reports such as "started" and "exit". Sessions share one VM and take
 * turns, so the constructor starts a new run after the first, and the destructor ends the run and
 * waits for text mode. The exit status is cached once reported, and the running check, the exit
 * check and the destructor all go through it. console_kind boots a VM for a keyboard layout on
 * first use and hands it to the sessions.
 */
#include "console_session.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>

namespace console_vm {

// Throws when the restart is not reported; the destructor then does not run, as the object was
// never completed.
ConsoleSession::ConsoleSession(std::shared_ptr<ConsoleVm> vm) : vm_(std::move(vm)) {
  // The boot started the first run; each later session starts its own.
  if (vm_->runs() > 0) {
    vm_->command("again");
    if (testing::AssertionResult started = vm_->wait_for_report("started"); !started)
      throw std::runtime_error("the VM did not start the program again: " +
                               std::string(started.message()));
  }
  // Counted only after a successful start, so a failed restart leaves the count as it was.
  vm_->count_run();
}

// A destructor must not let an exception out, or the whole test binary would terminate; errors
// therefore become test failures here.
ConsoleSession::~ConsoleSession() {
  try {
    // A zero wait only asks whether the exit has been reported already; a program still running is
    // killed and then given the full guard to report.
    if (!exit_status(0ms)) {
      vm_->command("kill");
      exit_status(kStepGuard);
    }
    // The next run finds the console as a user would: back in text mode.
    EXPECT_TRUE(vm_->wait_for_report("text written"));
  } catch (const std::exception& error) {  // qemu gone: the next session says so
    ADD_FAILURE() << "the run could not be ended: " << error.what();
  }
}

// The window counts as ready when the count prompt is on the screen. The caller's guard can
// lengthen the wait but never make it shorter than kStepGuard.
testing::AssertionResult ConsoleSession::wait_for_window(std::chrono::milliseconds hang_guard) {
  return vm_->wait_until_shown(expected::count_prompt(), std::max(hang_guard, kStepGuard));
}

// Two sizes are checked: the captured mode against the VM's display, and the caller's width and
// height against the program's fixed screen size, not against the capture. The last argument is
// ignored.
testing::AssertionResult ConsoleSession::window_is(int width, int height, std::string_view) {
  const std::optional<Screen> shown = vm_->capture();
  if (!shown) return testing::AssertionFailure() << "the screen could not be read";
  const VmDisplay& display = vm_->display();
  if (shown->width != display.width || shown->height != display.height) {
    return testing::AssertionFailure()
           << "the mode is " << shown->width << " x " << shown->height << ", not the display's "
           << display.width << " x " << display.height;
  }
  if (width != screen::kWidth || height != screen::kHeight) {
    return testing::AssertionFailure() << "the program's screen is " << screen::kWidth << " x "
                                       << screen::kHeight << ", not " << width << " x " << height;
  }
  return testing::AssertionSuccess();
}

void ConsoleSession::type(std::string_view text, int delay_ms) {
  std::vector<std::string> keys;
  keys.reserve(text.size());
  // Each byte becomes a key name of one character, which keys() then translates.
  for (const char c : text) keys.emplace_back(1, c);
  this->keys(keys, delay_ms);
}

void ConsoleSession::key(std::string_view keysym) { vm_->key(qmp_keys(keysym)); }

void ConsoleSession::keys(const std::vector<std::string>& keysyms, int delay_ms) {
  std::vector<std::string> keys;
  keys.reserve(keysyms.size());
  // All names are translated before the first key is sent, so a translation that throws leaves
  // nothing half typed.
  for (const std::string& k : keysyms) keys.push_back(qmp_keys(k));
  // Without a delay the whole list goes to the VM in one call; otherwise each key is followed by a
  // pause, the last one included.
  if (delay_ms == 0) {
    vm_->keys_at_once(keys);
    return;
  }
  for (const std::string& k : keys) {
    vm_->key(k);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  }
}

// Gives the picture at the program's own size, or nothing when the screen cannot be read or is in
// another mode, such as text mode, whose size differs from the display's.
std::optional<e2e::RgbImage> ConsoleSession::capture() {
  const std::optional<Screen> shown = vm_->capture();
  const VmDisplay& display = vm_->display();
  if (!shown || shown->width != display.width || shown->height != display.height)
    return std::nullopt;
  e2e::RgbImage picture{screen::kWidth, screen::kHeight,
                        std::vector<std::uint32_t>(std::size_t{screen::kWidth} * screen::kHeight)};
  for (int y = 0; y < screen::kHeight; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) {
      // Takes the top left pixel of each enlarged block. With left 10 and scale 2, program column
      // 3 is read from screen column 16.
      picture.pixels[static_cast<std::size_t>(y) * screen::kWidth + x] =
          shown->at(display.left + x * display.scale, display.top + y * display.scale);
    }
  }
  return picture;
}

testing::AssertionResult ConsoleSession::wait_until_window_matches(
    const expected::Picture& want, std::chrono::milliseconds hang_guard) {
  // A guard long enough for TCG: it only matters where the picture never comes.
  return vm_->wait_until_shown(want, std::max(hang_guard, kStepGuard));
}

// This operation and the next two have no counterpart here; logic_error marks a test that calls
// them as misusing this kind of session.
void ConsoleSession::close_window() { throw std::logic_error("the console has no close button"); }

void ConsoleSession::lose_display() {
  throw std::logic_error("the console session keeps its display");
}

e2e::Program& ConsoleSession::program() {
  throw std::logic_error("the program runs inside the VM: its process is not the test's");
}

// Waits up to the guard for the exit report and returns nothing if none comes. Once known, the
// status is returned at once without asking the VM again. A report that is not a number makes stoi
// throw.
std::optional<int> ConsoleSession::exit_status(std::chrono::milliseconds guard) {
  if (!exit_status_) {
    std::string status;
    if (vm_->wait_for_report("exit", &status, guard)) exit_status_ = std::stoi(status);
  }
  return exit_status_;
}

// Running means that no exit has been reported yet; the call does not wait.
bool ConsoleSession::program_running() { return !exit_status(0ms); }

testing::AssertionResult ConsoleSession::wait_for_exit_code(int expected,
                                                            std::chrono::milliseconds hang_guard) {
  const std::optional<int> code = exit_status(std::max(hang_guard, kStepGuard));
  if (!code) return testing::AssertionFailure() << "the program is still running";
  // The VM's serial text goes into the failure message, since the program's own output is
  // otherwise out of the test's sight.
  if (*code != expected) {
    return testing::AssertionFailure()
           << "the program exited with code " << *code << "; the serial line:\n"
           << vm_->serial_text();
  }
  return testing::AssertionSuccess();
}

e2e::SessionKind console_kind(const VmDisplay& display) {
  // The display is captured by value because the function outlives this call and the caller's
  // reference.
  e2e::SessionKind kind{"Console", [display](const e2e::Keyboard& keyboard) {
                          // One boot for each keyboard, kept until the binary ends.
                          static std::map<std::string, std::shared_ptr<ConsoleVm>> booted;
                          // A reference to the map's slot, so the assignment below stores the VM
                          // for later sessions. If the boot throws, the slot stays null and the
                          // next session tries again.
                          std::shared_ptr<ConsoleVm>& vm = booted[keyboard.layout];
                          if (!vm) {
                            const bool us = std::string_view(keyboard.layout) == "us";
                            vm = std::make_shared<ConsoleVm>(display,
                                                             us ? nullptr : keyboard.layout, false);
                          }
                          // The map keeps its own share of the VM, so the end of a session does
                          // not shut it down.
                          return std::make_unique<ConsoleSession>(vm);
                        }};
  kind.window_guard = kStepGuard;
  kind.display_not_lost_because =
      "the console's screen lost is a boot of its own (console_vm_test.cpp)";
  kind.full_queue_unseen_because =
      "the program runs inside the VM, where the test cannot freeze it; keys typed ahead are a "
      "boot of their own (console_vm_test.cpp)";
  kind.no_close_button_because =
      "the console has no close button; the program's CPU at a still picture is a boot's own "
      "(console_vm_test.cpp)";
  return kind;
}

}  // namespace console_vm
