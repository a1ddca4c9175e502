#pragma once
// A Linux VM in qemu (TCG) booted from Debian's kernel with the program in its initramfs,
// started at the VM's text console with no display server: its keys typed through QMP's
// send-key (the VM's PS/2 keyboard, read by the program through evdev), its screen read
// through QMP's screendump, and its init's reports (exit status, CPU ticks) and the
// program's stderr read from the serial line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"
#include "expected_screen.hpp"
#include "rgb_image.hpp"
#include "wait.hpp"

namespace console_vm {

using namespace std::chrono_literals;

// How long a step in the VM may take before it counts as hung: the harness's guard six
// times over, since TCG emulates every instruction and a loaded machine runs several VMs
// at once; a boot, three times that.
inline constexpr std::chrono::milliseconds kStepGuard = 6 * e2e::kHangGuard;
inline constexpr std::chrono::milliseconds kBootGuard = 3 * kStepGuard;

// The VM's display: its device, the mode its monitor prefers, and where the picture must
// show on it.
struct VmDisplay {
  const char* device;  // "VGA" (the kernel's bochs driver) or "virtio-gpu-pci"
  int width;
  int height;
  int scale;  // device pixels per pixel, along each side
  int left;
  int top;
};

// A screendump: the display's whole mode, 0x00RRGGBB, row-major.
using Screen = e2e::RgbImage;

// Empty when `shown` is the display's whole mode with exactly `want` at the display's
// place and scale and black all around; else what differs.
std::string screen_difference(const expected::Picture& want, const Screen& shown,
                              const VmDisplay& display);

// The QMP key names, joined by "-", of a key the window tests name by its keysym,
// modifiers joined by "+": "ctrl+1" is "ctrl-1", "Q" "shift-q", "Return" "ret". The
// keypad's decimal key is "kp_decimal" whether the layout puts a point or a comma on it.
std::string qmp_keys(std::string_view keysym);

class ConsoleVm {
 public:
  // Boots the VM (`keymap`: the console's XKBLAYOUT, none: the default) and waits for
  // the program to be started on console `console` (1 is the one shown): as an ordinary
  // user logged in there, in the groups video and input, where `as_user`; else as root.
  ConsoleVm(const VmDisplay& display, const char* keymap, bool as_user, int console = 1);
  ~ConsoleVm();
  ConsoleVm(const ConsoleVm&) = delete;
  ConsoleVm& operator=(const ConsoleVm&) = delete;

  // Characters as typed on a US keyboard's keys, Shift where a letter's case needs it.
  void type(std::string_view text);
  // Keys by QMP's names, pressed together and let go ("ret", "ctrl-alt-f2", "kp_decimal").
  void key(std::string_view keys);
  // Keys one after the other, queued in qemu at once: they come faster than the program
  // takes them.
  void keys_at_once(const std::vector<std::string>& keys);

  std::optional<Screen> capture();
  // Empty when the display shows exactly `want` now (screen_difference), else what differs.
  std::string difference_from(const expected::Picture& want);
  testing::AssertionResult wait_until_shown(const expected::Picture& want,
                                            std::chrono::milliseconds guard = kStepGuard);
  // Waits until the screen no longer shows `picture` (another console is up).
  testing::AssertionResult wait_until_not_shown(const expected::Picture& picture,
                                                std::chrono::milliseconds guard = kStepGuard);

  // A command to the VM's init ("cpu", "chvt 2", "term", "unbind") over the serial line.
  void command(std::string_view line);
  // Waits for the next line from the VM's init that holds "vm: " + `prefix`; its rest
  // goes to `rest` where given.
  testing::AssertionResult wait_for_report(std::string_view prefix, std::string* rest = nullptr,
                                           std::chrono::milliseconds guard = kStepGuard);
  // The program's exit status, as the VM's init reports it, is `expected`.
  testing::AssertionResult wait_for_exit_code(int expected);
  // Everything the serial line carried so far: the program's stderr among the reports.
  std::string serial_text() const;

  // The share of one core the program's process took over `span` (its clock ticks
  // against the VM's uptime).
  std::optional<double> cpu_percent(std::chrono::milliseconds span);

  const VmDisplay& display() const { return display_; }
  // The program's runs so far, for a caller that starts it again ("again").
  int runs() const { return runs_; }
  void count_run() { ++runs_; }

 private:
  // Sends one QMP command (its JSON) and returns the answer's line; events are skipped.
  std::string qmp(const std::string& command);
  // Reads what the serial line brings within `timeout` into its lines.
  void read_serial(std::chrono::milliseconds timeout);
  // Ends a wait on the VM at once where qemu has exited or closed the serial line.
  e2e::Hopeless while_the_vm_runs();

  VmDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<e2e::ChildProcess> qemu_;
  int qmp_fd_ = -1;
  int serial_fd_ = -1;
  std::string qmp_pending_;
  std::string serial_pending_;
  std::string serial_all_;
  bool serial_closed_ = false;
  std::vector<std::string> lines_;
  std::size_t next_line_ = 0;
  int runs_ = 0;
};

}  // namespace console_vm
