#pragma once
// One run of the real colour_pattern binary as a native client of a desktop's own
// compositor, GNOME's mutter or KDE's kwin, nested in a private Xvfb: the compositor's
// output is an X window the harness reads (the window's pixels) and types into
// (xdotool: the compositor hands the keys to its focused window); the close button is
// clicked there too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "window_driver.hpp"
#include "x_display.hpp"
#include "xdotool.hpp"
#include "xvfb.hpp"

namespace e2e {

enum class Desktop { gnome, kde };

// Why `desktop`'s compositor cannot run here (a missing program, in one line), or
// nullopt where it can.
std::optional<std::string> desktop_missing(Desktop desktop);

// What a test changes about the compositor and the program before the program starts.
struct DesktopSetup {
  // The output's scale (kwin only): its output window then has this many device pixels
  // per logical one, and the window's pixels are read as blocks of round(scale).
  double scale = 1.0;
  std::vector<std::string> environment;  // added to the program's
  // Added to the compositor's (XDG_DATA_DIRS where it finds desktop entries, say).
  std::vector<std::string> compositor_environment{};
  // The keyboard's layout, the X server's and the compositor's alike.
  Keyboard keyboard = kUsKeyboard;
};

class DesktopSession final : public KeysThroughX {
 public:
  // The compositor on its output window, then the program on the compositor. Throws when
  // the compositor does not start.
  explicit DesktopSession(Desktop desktop, const DesktopSetup& setup = {});
  ~DesktopSession() override;
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // The window once its count prompt shows on the compositor's output; where its
  // content is from then on.
  testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) override;
  // The content's size (the caption is drawn, not told: not checked).
  testing::AssertionResult window_is(int width, int height, std::string_view caption) override;

  testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) override;
  // The window's content as the compositor shows it, once wait_for_window found it.
  std::optional<RgbImage> capture() override {
    if (!content_) return std::nullopt;
    return x_.capture(output_, *content_);
  }

  // A click on the title bar's close button: libdecor's under mutter, Breeze's under kwin.
  void close_window() override;
  Program& program() override { return *program_; }

  // The compositor dies at once, as when a session ends under its clients.
  void lose_display() override { compositor_.reset(); }

  // The compositor's whole output, and where in it the content is once wait_for_window
  // found it (for what the compositor draws around the window: its title bar).
  std::optional<RgbImage> capture_output() { return x_.capture(output_); }
  std::optional<Rect> content() const { return content_; }
  // What the compositor wrote on stderr and stdout so far.
  std::string compositor_output() const {
    return compositor_ ? compositor_->captured_output() : std::string();
  }
  // The compositor's session bus, as DBUS_SESSION_BUS_ADDRESS names it.
  std::string bus_address() const { return "unix:path=" + (dir_ / "bus").string(); }

 private:
  const Xdotool& xdotool() const override { return xdotool_; }
  // The compositor's output window, the one viewable window on the display, given the
  // keyboard; false where there is none yet or it did not take the focus.
  bool find_output();

  Desktop desktop_;
  Xvfb xvfb_;
  Xdotool xdotool_{xvfb_.display()};
  XConnection x_{xvfb_.display()};
  std::filesystem::path dir_;  // the runtime directory, the bus, kwin's copy
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> compositor_;
  ::Window output_ = 0;
  std::unique_ptr<Program> program_;
  double scale_;
  int pixel_scale_;              // device pixels per window pixel, each way
  std::optional<Rect> content_;  // in the output window, in device pixels
};

// The two desktops as kinds of session, where the scenarios of window_scenarios.cpp run
// (skipped, with one line naming what is missing, where the compositor cannot run); a
// desktop changed by `setup`, on the keyboard each start asks for.
SessionKind desktop_kind(Desktop desktop, DesktopSetup setup = {});
SessionKind gnome_kind();
SessionKind kde_kind();

inline const char* desktop_name(Desktop desktop) {
  return desktop == Desktop::gnome ? "Gnome" : "Kde";
}
inline void PrintTo(Desktop desktop, std::ostream* os) { *os << desktop_name(desktop); }

}  // namespace e2e
