#include "weston_session.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "wayland_config.hpp"

namespace e2e {
namespace {

// No animations (a window fades in otherwise), no panel, a plain desktop.
constexpr char kWestonIni[] =
    "[shell]\n"
    "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n"
    "panel-position=none\nbackground-color=0xff404040\n";
constexpr const char* kWestonSocket = "wayland-e2e";

// For a look at a failure: the output as it was, in the test's working directory.
void save_ppm(const RgbImage& image) {
  std::ofstream out("weston-output.ppm", std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const std::uint32_t pixel : image.pixels) {
    out.put(static_cast<char>(pixel >> 16)).put(static_cast<char>(pixel >> 8));
    out.put(static_cast<char>(pixel));
  }
}

// weston's output: the one viewable window on the display (named only by _NET_WM_NAME).
std::optional<::Window> wait_for_output(XConnection& x) {
  std::optional<::Window> found;
  wait_until(
      "weston's output window",
      [&] {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x.get(), DefaultRootWindow(x.get()), &root, &parent, &children, &count)) {
          for (unsigned int i = 0; i < count && !found; ++i) {
            if (x.attributes(children[i])) found = children[i];
          }
          XFree(children);
        }
        return found.has_value();
      },
      10s);
  return found;
}

}  // namespace

Weston::Weston(const std::string& display) {
  dir_ = make_private_dir("weston-e2e");
  std::ofstream(dir_ / "weston.ini") << kWestonIni;
  SpawnOptions options;
  options.argv = {kWestonPath,
                  "--backend=x11-backend.so",
                  "--use-pixman",
                  "--socket=" + std::string(kWestonSocket),
                  "--width=" + std::to_string(kOutputWidth),
                  "--height=" + std::to_string(kOutputHeight),
                  "--config=" + (dir_ / "weston.ini").string()};
  options.display = display;
  options.environment = {"XDG_RUNTIME_DIR=" + dir_.string()};
  options.capture_stderr = true;
  server_ = std::make_unique<ChildProcess>(options);
  const testing::AssertionResult started = wait_until(
      "weston's socket", [this] { return std::filesystem::exists(dir_ / kWestonSocket); }, 10s,
      10ms, while_running(*server_, "weston"));
  if (!started) {
    throw std::runtime_error("weston did not start (" + std::string(started.message()) + "):\n" +
                             server_->captured_output());
  }
}

Weston::~Weston() {
  server_->stop(SIGTERM, 2s);  // its own clients (the shell) go with it
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> Weston::client_environment() const {
  return {"XDG_RUNTIME_DIR=" + dir_.string(), std::string("WAYLAND_DISPLAY=") + kWestonSocket};
}

WestonSession::WestonSession(const Keyboard& keyboard, std::vector<std::string> extra_environment)
    : x_(std::make_unique<XConnection>(xvfb_.display())) {
  // The keyboard weston's seat takes from the X server, set before weston reads it.
  if (keyboard.keypad_comma) with_keypad_comma(ProgramCommand{}).prepare(xvfb_.display());
  // The X pointer, in the middle of the screen at first, goes off weston's output before
  // weston starts: a pointer that was ever on the output leaves weston's cursor there,
  // drawn over the window once the desktop under it sets one.
  XWarpPointer(x_->get(), None, DefaultRootWindow(x_->get()), 0, 0, 0, 0, Weston::kOutputWidth + 50,
               Weston::kOutputHeight + 30);
  XSync(x_->get(), False);
  weston_ = std::make_unique<Weston>(xvfb_.display());
  // weston's output window given the X keyboard before the program's window exists:
  // weston may answer a change of X focus with a keyboard leave and no enter.
  const std::optional<::Window> found = wait_for_output(*x_);
  if (!found) throw std::runtime_error("weston shows no output window:\n" + weston_->log());
  output_ = *found;
  xdotool_.run({"windowfocus", "--sync", std::to_string(output_)});
  ProgramCommand command = native_program();
  command.environment = weston_->client_environment();
  command.environment.insert(command.environment.end(), extra_environment.begin(),
                             extra_environment.end());
  program_ = std::make_unique<Program>(std::nullopt, command);  // no X display: Wayland only
}

WestonSession::~WestonSession() {
  program_.reset();  // the program goes before its compositor, so it never sees it go
}

std::optional<Rect> WestonSession::wait_for_picture(const expected::Picture& want,
                                                    std::chrono::milliseconds hang_guard) {
  std::optional<Rect> at;
  wait_until(
      "the picture on weston's output",
      [&] {
        const std::optional<RgbImage> shown = x_->capture(output_);
        if (shown) at = find_picture(*shown, want);
        return at.has_value();
      },
      hang_guard);
  return at;
}

testing::AssertionResult WestonSession::wait_for_window(std::chrono::milliseconds hang_guard) {
  const std::optional<Rect> shown = wait_for_picture(expected::count_prompt(), hang_guard);
  if (!shown) {
    return testing::AssertionFailure() << "the count prompt never showed; " << failure_report();
  }
  content_ = *shown;
  // "7" until it is echoed, then Backspace: the prompt as it was, with the keyboard. On a
  // loaded machine an echo may come after its wait, with a later attempt's beside it: as
  // many Backspaces as sevens show.
  for (int typed = 1; typed <= 5; ++typed) {
    type("7");
    wait_until_window_matches(expected::count_prompt("7"), 2s);
    for (int sevens = typed; sevens >= 1; --sevens) {
      if (wait_until_window_matches(expected::count_prompt(std::string(sevens, '7')), 0ms)) {
        keys(std::vector<std::string>(sevens, "BackSpace"), kTypingDelayMs);
        return wait_until_window_matches(expected::count_prompt(), hang_guard);
      }
    }
    if (!wait_until_window_matches(expected::count_prompt(), 0ms)) break;  // something else
  }
  return testing::AssertionFailure() << "no key reached the window; " << failure_report();
}

testing::AssertionResult WestonSession::window_is(int width, int height, std::string_view) {
  if (content_.width == width && content_.height == height) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the window is " << content_.width << " x "
                                     << content_.height << ", not " << width << " x " << height;
}

std::optional<RgbImage> WestonSession::capture() { return x_->capture(output_, content_); }

testing::AssertionResult WestonSession::wait_until_window_matches(
    const expected::Picture& want, std::chrono::milliseconds hang_guard) {
  return poll_until_shown(want, 1, hang_guard);
}

void WestonSession::close_window() {
  // weston follows the X pointer by its motion: the pointer, off its output, comes onto
  // the close button, 17 pixels from the title bar's right end, in the middle of its 24.
  xdotool_.run({"mousemove", std::to_string(content_.x + content_.width - 17),
                std::to_string(content_.y - 12)});
  xdotool_.run({"click", "1"});
}

std::string WestonSession::failure_report() {
  if (const std::optional<RgbImage> shown = x_->capture(output_)) save_ppm(*shown);
  return "the program's stderr:\n" + program_->stderr_text() + "\nweston's:\n" +
         (weston_ ? weston_->log() : std::string("(gone)"));
}

SessionKind weston_kind(std::vector<std::string> environment) {
  SessionKind kind{"Weston", [environment = std::move(environment)](const Keyboard& keyboard) {
                     return std::make_unique<WestonSession>(keyboard, environment);
                   }};
  // Up, and given the keyboard, within a second here; a loaded machine gets ten.
  kind.window_guard = 10s;
  return kind;
}

}  // namespace e2e
