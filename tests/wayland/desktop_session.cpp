#include "desktop_session.hpp"

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <stdexcept>

#include "wayland_config.hpp"

namespace e2e {
namespace {

constexpr char kDesktopSocket[] = "wayland-desktop";
// The compositor's output window inside the 1280 x 1024 Xvfb.
constexpr int kOutputWidth = 1024, kOutputHeight = 768;

// Whether the kwin at `kwin` (a copy of the one installed) takes `option`: kwin 6 dropped
// some of kwin 5's, and refuses an option it does not know.
bool kwin_takes(const std::filesystem::path& kwin, const std::string& option) {
  static const std::string help = [&] {
    SpawnOptions options;
    options.argv = {kwin.string(), "--help"};
    std::string output;
    run_tool(options, kToolGuard, &output);
    return output;
  }();
  return help.find(option + " ") != std::string::npos;
}

}  // namespace

std::optional<std::string> desktop_missing(Desktop desktop) {
  if (*kDbusDaemonPath == '\0') return "no dbus-daemon (Debian package dbus-daemon)";
  if (desktop == Desktop::gnome && *kMutterPath == '\0') {
    return "no GNOME compositor: mutter (Debian package mutter) is not installed";
  }
  if (desktop == Desktop::kde && *kKwinPath == '\0') {
    return "no KDE compositor: kwin_wayland (Debian package kwin-wayland) is not installed";
  }
  if (desktop == Desktop::kde && !std::filesystem::exists(kBreezeDecorationPath)) {
    return "no title bar for kwin: its Breeze decoration (Debian package breeze) is not installed";
  }
  return std::nullopt;
}

DesktopSession::DesktopSession(Desktop desktop, const DesktopSetup& setup)
    : desktop_(desktop),
      xvfb_(ScreenSize{static_cast<int>(1280 * setup.scale), static_cast<int>(1024 * setup.scale)}),
      dir_(make_private_dir("desktop-e2e")),
      scale_(setup.scale),
      pixel_scale_(static_cast<int>(std::lround(setup.scale))) {
  if (desktop == Desktop::gnome && setup.scale != 1.0) {
    throw std::logic_error("the nested mutter here has no scale of its own");
  }
  // A session bus of the compositor's own, a process of its own, so that the compositor
  // is the harness's child and can be killed alone.
  const std::filesystem::path bus = dir_ / "bus";
  SpawnOptions bus_options;
  bus_options.argv = {kDbusDaemonPath, "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + bus.string()};
  bus_options.capture_stderr = true;
  bus_ = std::make_unique<ChildProcess>(bus_options);
  // Up in milliseconds; a loaded machine gets the compositor's own guard.
  constexpr auto kStartGuard = 20s;
  const testing::AssertionResult bus_up = wait_until(
      "the session bus's socket", [&] { return std::filesystem::exists(bus); }, kStartGuard, 5ms,
      while_running(*bus_, "dbus-daemon"));
  if (!bus_up) {
    throw std::runtime_error("no session bus (" + std::string(bus_up.message()) + "):\n" +
                             bus_->captured_output());
  }

  SpawnOptions options;
  options.display = xvfb_.display();
  options.environment = {"XDG_RUNTIME_DIR=" + dir_.string(), "HOME=" + dir_.string(),
                         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string()};
  // No key repeat: on a loaded machine a key's release may reach the window after the
  // repeat delay, and a key typed once would show again. mutter reads GNOME's settings
  // (here from a key file of the session's own), kwin its kcminputrc.
  const std::filesystem::path config = dir_ / "config";
  std::filesystem::create_directories(config / "glib-2.0" / "settings");
  std::ofstream(config / "glib-2.0" / "settings" / "keyfile")
      << "[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n";
  std::ofstream(config / "kcminputrc") << "[Keyboard]\nKeyRepeat=nothing\n";
  options.environment.push_back("XDG_CONFIG_HOME=" + config.string());
  options.environment.emplace_back("GSETTINGS_BACKEND=keyfile");
  options.environment.insert(options.environment.end(), setup.compositor_environment.begin(),
                             setup.compositor_environment.end());
  options.capture_stderr = true;
  options.capture_stdout = true;
  // The keys come through the X server, whose keymap keeps US with the keypad's comma
  // where the layout has one (as for the X11 window). Nested mutter takes that keymap;
  // kwin builds its own from XKB_DEFAULT_LAYOUT, which then names the layout.
  options.environment.push_back(std::string("XKB_DEFAULT_LAYOUT=") + setup.keyboard.layout);
  if (setup.keyboard.keypad_comma) set_keypad_comma(xvfb_.display());
  const std::string width = std::to_string(kOutputWidth), height = std::to_string(kOutputHeight);
  if (desktop == Desktop::gnome) {
    options.argv = {std::string(kMutterPath), "--nested", "--wayland", "--no-x11",
                    std::string("--wayland-display=") + kDesktopSocket};
    options.environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + width + "x" + height);
  } else {
    // kwin's binary carries a file capability that a container's bounding set may lack,
    // and then cannot start; a copy (still named kwin_wayland) carries none.
    const std::filesystem::path bin = dir_ / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(kKwinPath, bin / "kwin_wayland");
    options.argv = {(bin / "kwin_wayland").string(),
                    "--x11-display",
                    xvfb_.display(),
                    "--socket",
                    kDesktopSocket,
                    "--width",
                    width,
                    "--height",
                    height,
                    "--scale",
                    std::to_string(setup.scale),
                    "--no-lockscreen"};
    if (kwin_takes(bin / "kwin_wayland", "--no-kactivities"))
      options.argv.emplace_back("--no-kactivities");
    options.environment.emplace_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS=1");
  }
  compositor_ = std::make_unique<ChildProcess>(options);

  // Its socket, then its output window (the one window on the display), given the
  // keyboard before the program's window exists. The compositor may replace the window it
  // shows first: it is looked for again until the focus holds.
  const testing::AssertionResult up = wait_until(
      "the compositor's socket and an output window of its that takes the keyboard",
      [this] { return std::filesystem::exists(dir_ / kDesktopSocket) && find_output(); },
      kStartGuard, 10ms, while_running(*compositor_, "the compositor"));
  if (!up) {
    const std::string output = compositor_->captured_output();
    compositor_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    throw std::runtime_error("the compositor did not start (" + std::string(up.message()) + "):\n" +
                             output);
  }
  // The pointer off the output, where the compositor would draw its cursor over the window.
  xdotool_.run({"mousemove", std::to_string(static_cast<int>(kOutputWidth * scale_) + 100),
                std::to_string(static_cast<int>(kOutputHeight * scale_) + 100)});

  ProgramCommand command = native_program();
  command.environment = {"XDG_RUNTIME_DIR=" + dir_.string(),
                         std::string("WAYLAND_DISPLAY=") + kDesktopSocket};
  command.environment.insert(command.environment.end(), setup.environment.begin(),
                             setup.environment.end());
  program_ = std::make_unique<Program>(std::nullopt, command);  // no X display: Wayland only
}

DesktopSession::~DesktopSession() {
  // The program goes before its compositor, so it never sees it go.
  program_.reset();
  if (compositor_) compositor_->stop(SIGTERM, 2s);
  compositor_.reset();
  bus_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool DesktopSession::find_output() {
  output_ = 0;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x_.get(), DefaultRootWindow(x_.get()), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && output_ == 0; ++i) {
      if (x_.attributes(children[i])) output_ = children[i];
    }
    XFree(children);
  }
  return output_ != 0 && xdotool_.try_run({"windowfocus", "--sync", std::to_string(output_)});
}

testing::AssertionResult DesktopSession::wait_for_window(std::chrono::milliseconds hang_guard) {
  testing::AssertionResult shown = wait_until(
      "the count prompt on the compositor's output",
      [this] {
        const std::optional<RgbImage> output = x_.capture(output_);
        if (!output) {
          find_output();  // the compositor put another output window in its place
          return false;
        }
        content_ = find_picture(*output, expected::count_prompt(), pixel_scale_);
        return content_.has_value();
      },
      hang_guard);
  if (!shown) shown << "; " << program_->status();
  return shown;
}

testing::AssertionResult DesktopSession::window_is(int width, int height, std::string_view) {
  if (!content_ || content_->width != width * pixel_scale_ ||
      content_->height != height * pixel_scale_) {
    return testing::AssertionFailure() << "no content of " << width << " x " << height;
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult DesktopSession::wait_until_window_matches(
    const expected::Picture& want, std::chrono::milliseconds hang_guard) {
  if (!content_) return testing::AssertionFailure() << "the window was never found";
  return poll_until_shown(want, pixel_scale_, hang_guard);
}

void DesktopSession::close_window() {
  if (!content_) return;
  // The middle of the last button on the right of the title bar above the content:
  // libdecor's bar is 24 logical pixels high, Breeze's about 34.
  const int right = static_cast<int>((desktop_ == Desktop::gnome ? 17 : 18) * scale_);
  const int up = static_cast<int>((desktop_ == Desktop::gnome ? 12 : 19) * scale_);
  xdotool_.run({"mousemove", "--window", std::to_string(output_),
                std::to_string(content_->x + content_->width - right),
                std::to_string(content_->y - up), "click", "1"});
}

SessionKind desktop_kind(Desktop desktop, DesktopSetup setup) {
  SessionKind kind{desktop_name(desktop),
                   [desktop, setup = std::move(setup)](const Keyboard& keyboard) {
                     DesktopSetup on_keyboard = setup;
                     on_keyboard.keyboard = keyboard;
                     return std::make_unique<DesktopSession>(desktop, on_keyboard);
                   }};
  // A compositor nested in its own X server starts slower than sway (a second or two on
  // a loaded machine, more under the sanitizers), and its title bar takes a click through
  // the X server, the compositor and its decoration.
  kind.window_guard = 20s;
  kind.close_guard = 2s;
  kind.missing = [desktop] { return desktop_missing(desktop); };
  return kind;
}

SessionKind gnome_kind() { return desktop_kind(Desktop::gnome); }
SessionKind kde_kind() { return desktop_kind(Desktop::kde); }

}  // namespace e2e
