#pragma once
// One run of the real colour_pattern binary as a native client of its own weston, a
// compositor that draws no decorations, so that libdecor draws the window's title bar.
// weston runs on its X11 backend in a private Xvfb: its output is an X window the
// harness reads back, types at (weston's seat takes the X keyboard) and clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"
#include "program.hpp"
#include "rgb_image.hpp"
#include "window_driver.hpp"
#include "x_display.hpp"
#include "xdotool.hpp"
#include "xvfb.hpp"

namespace e2e {

// weston on an X display, with a runtime directory of its own.
class Weston {
 public:
  static constexpr int kOutputWidth = 900, kOutputHeight = 700;  // inside the 1024 x 768 Xvfb
  static constexpr std::uint32_t kDesktop = 0x404040;

  explicit Weston(const std::string& display);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  pid_t pid() const { return server_->pid(); }
  std::string log() const { return server_->captured_output(); }
  std::vector<std::string> client_environment() const;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> server_;
};

class WestonSession final : public KeysThroughX {
 public:
  // `extra_environment` goes to the program on top of weston's.
  explicit WestonSession(const Keyboard& keyboard = kUsKeyboard,
                         std::vector<std::string> extra_environment = {});
  ~WestonSession() override;
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  // Finds the window by its count prompt on weston's output, then types until a key
  // reaches it: weston gives a new window the keyboard a moment after it shows it, and a
  // key typed before then reaches no window.
  testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) override;
  // The window's size on the output; its title is text libdecor's plugin draws, not read.
  testing::AssertionResult window_is(int width, int height, std::string_view caption) override;

  // The window's 640 x 480 pixels where wait_for_window found them on the output.
  std::optional<RgbImage> capture() override;
  testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) override;

  // The title bar's close button, clicked: the last one on its right.
  void close_window() override;
  // weston ends under the program.
  void lose_display() override { weston_.reset(); }
  Program& program() override { return *program_; }

  // The whole output as weston shows it, and where the window's content is on it.
  std::optional<RgbImage> capture_output() { return x_->capture(output_); }
  const Rect& content() const { return content_; }
  // Where `want` shows on the output, if it does (at least one look within `hang_guard`).
  std::optional<Rect> wait_for_picture(const expected::Picture& want,
                                       std::chrono::milliseconds hang_guard);
  // For a picture that never showed: the output saved in the test's working directory,
  // and what the program and weston said.
  std::string failure_report();

 private:
  const Xdotool& xdotool() const override { return xdotool_; }

  Xvfb xvfb_;
  Xdotool xdotool_{xvfb_.display()};
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<Weston> weston_;
  std::unique_ptr<Program> program_;
  ::Window output_ = 0;
  Rect content_{};
};

// The Linux binary on weston, decorated by libdecor; `environment` added to the program's.
SessionKind weston_kind(std::vector<std::string> environment = {});

}  // namespace e2e
