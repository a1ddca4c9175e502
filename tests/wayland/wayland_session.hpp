#pragma once
// One run of the real colour_pattern binary as a native client of its own headless
// sway, driven as a user would: keys from a keyboard on the compositor's seat, the
// close request as the compositor sends it (swaymsg kill), and the window's pixels
// read back from the compositor's output (grim).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "sway.hpp"
#include "virtual_keyboard.hpp"
#include "virtual_pointer.hpp"
#include "window_driver.hpp"

namespace e2e {

// Where the window's pixels are on the compositor's output.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What a test changes about the compositor and the program before the program starts.
struct SwaySetup {
  std::string sway_config;               // lines added to sway's configuration
  std::vector<std::string> environment;  // added to the program's
  // sway's output scale: device pixels per window pixel, along each side, in the
  // pictures read back.
  int output_scale = 1;
  bool pointer = false;  // a mouse on the seat, for click()
  // The program started on the compositor: the Linux binary, unless a test runs another.
  ProgramCommand program = native_program();
};

class WaylandSession final : public WindowDriver {
 public:
  // How the program reaches the compositor: natively, or as an X11 client of sway's
  // XWayland (for comparing the two; the tests use the native window).
  enum class Client { native, through_xwayland };

  // `layout`: the keyboard layout of the compositor's keyboard ("us", "de").
  explicit WaylandSession(const std::string& layout = "us", Client client = Client::native,
                          const SwaySetup& setup = {});
  ~WaylandSession() override;
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // Finds the program's window in the compositor's tree; sway gives a new window the
  // keyboard focus.
  testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) override;
  // The window's size and title as the compositor has them.
  testing::AssertionResult window_is(int width, int height, std::string_view caption) override;
  // The view in the compositor's tree, as found by wait_for_window.
  const nlohmann::json& view() const { return view_; }

  void type(std::string_view text, int delay_ms = kTypingDelayMs) override {
    keyboard_->type(text, delay_ms);
  }
  void key(std::string_view keysym) override { keyboard_->keys({std::string(keysym)}, 0); }
  void keys(const std::vector<std::string>& keysyms, int delay_ms = 0) override {
    keyboard_->keys(keysyms, delay_ms);
  }
  VirtualKeyboard& keyboard() { return *keyboard_; }
  // A left click at (x, y) of the layout; the session's Setup must have asked for a pointer.
  void click(int x, int y);

  // Where the window is on the compositor's layout, in its logical units.
  const ScreenRect& window_rect() const { return rect_; }
  // The window's pixels as the compositor shows them, 0x00RRGGBB, at the output's device
  // resolution; or those of `area` of the layout.
  std::optional<RgbImage> capture() override { return capture(rect_); }
  std::optional<RgbImage> capture(const ScreenRect& area);
  int output_scale() const { return output_scale_; }
  // sway's output changes to `scale`, its layout keeping its size; from now on pictures
  // are read at that scale.
  testing::AssertionResult set_output_scale(int scale);
  testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) override;

  // The compositor asks the window to close (xdg_toplevel.close), as its close button,
  // window menu or shortcut does.
  void close_window() override;
  // The compositor dies at once, as when a session ends under its clients.
  void lose_display() override { sway_->kill_now(); }
  Program& program() override { return *program_; }

  Sway& sway() { return *sway_; }

 private:
  // Where the window is now; false while the compositor shows none of the program's.
  bool locate_window();

  std::unique_ptr<Sway> sway_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<VirtualKeyboard> keyboard_;
  std::unique_ptr<VirtualPointer> pointer_;
  int output_scale_;
  nlohmann::json view_;
  ScreenRect rect_;
  std::filesystem::path capture_file_;
};

// The Linux binary on a private headless sway changed by `setup`, the compositor's
// keyboard on the layout asked for; natively unless `client` says otherwise.
SessionKind sway_kind(SwaySetup setup = {},
                      WaylandSession::Client client = WaylandSession::Client::native);

}  // namespace e2e
