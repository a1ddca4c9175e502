#pragma once
// One run of the real colour_pattern binary in its own private X server, driven as a
// user would: real key events through XTEST, the close button as a window manager
// sends it, and the window's pixels read back from the server. The Windows build under
// Wine runs through the same session, with a command of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "program.hpp"
#include "window_driver.hpp"
#include "x_display.hpp"
#include "xdotool.hpp"
#include "xvfb.hpp"

namespace e2e {

class ProgramSession final : public KeysThroughX {
 public:
  // A private server (its screen `screen` large) and the program on it.
  explicit ProgramSession(const ProgramCommand& command = native_program(), ScreenSize screen = {});
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Finds the program's window and gives it the keyboard focus.
  testing::AssertionResult wait_for_window(
      std::chrono::milliseconds hang_guard = kHangGuard) override {
    return wait_for_window_named("Untitled", hang_guard);
  }
  // The same for a window of the program with another caption (a message box).
  testing::AssertionResult wait_for_window_named(const std::string& name,
                                                 std::chrono::milliseconds hang_guard = kHangGuard);
  // Finds the window as soon as it takes the close button, shown or not, without focus.
  testing::AssertionResult wait_for_closable_window(
      std::chrono::milliseconds hang_guard = kHangGuard);
  ::Window window() const { return window_; }
  XConnection& x() { return *x_; }
  // The window's attributes and WM_NAME.
  testing::AssertionResult window_is(int width, int height, std::string_view caption) override;

  testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) override;
  // From now on the window is read at `scale` device pixels per pixel along each side
  // (a window enlarged for a HiDPI monitor).
  void read_at_scale(int scale) { scale_ = scale; }

  // The window's pixels as the server has them, or nothing if it cannot be read.
  std::optional<RgbImage> capture() override { return x_->capture(window_); }

  // WM_DELETE_WINDOW, as a window manager sends it.
  void close_window() override { x_->send_delete_window(window_); }
  Program& program() override { return *program_; }

  // The display goes away under the running program. The harness's own connection is
  // closed first, since Xlib ends any client whose server vanishes, the test process
  // included; x() and the window checks go with it.
  void lose_display() override {
    x_.reset();
    xvfb_.kill_now();
  }

 private:
  const Xdotool& xdotool() const override { return xdotool_; }

  Xvfb xvfb_;
  Xdotool xdotool_{xvfb_.display()};
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<Program> program_;
  ::Window window_ = 0;
  int scale_ = 1;
};

// `command` (the Linux binary this build made, unless a test says otherwise) in a private
// Xvfb with a screen of `screen`.
SessionKind x11_kind(ProgramCommand command = native_program(), ScreenSize screen = {});

}  // namespace e2e
