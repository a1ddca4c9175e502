/*
 * Ties a private X server, a connection to it and the program under test into one session. A wait
 * has to find the program's window first, since it stores the handle that the size check, capture
 * and closing then work on. The waits report failure as an assertion result with the program's
 * stderr.
 */
#include "program_session.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "e2e_config.hpp"

namespace e2e {

// Members are built in the order the class declares them, so the server exists before its display
// name is used. Destruction runs in reverse: the program goes first and the server last, after the
// harness's connection.
ProgramSession::ProgramSession(const ProgramCommand& command, ScreenSize screen)
    : xvfb_(screen),
      x_(std::make_unique<XConnection>(xvfb_.display())),
      program_(std::make_unique<Program>(xvfb_.display(), command)) {}

testing::AssertionResult ProgramSession::wait_for_window_named(
    const std::string& name, std::chrono::milliseconds hang_guard) {
  const std::optional<::Window> found = x_->wait_for_window(name, program_->pid(), hang_guard);
  if (!found) {
    return testing::AssertionFailure() << "no viewable window \"" << name
                                       << "\" of the program appeared; " << program_->status();
  }
  // Later checks and captures now refer to this window, also when it is a message box. On failure
  // the previous handle stays.
  window_ = *found;
  xdotool_.run({"windowfocus", "--sync", std::to_string(window_)});
  return testing::AssertionSuccess();
}

testing::AssertionResult ProgramSession::wait_for_closable_window(
    std::chrono::milliseconds hang_guard) {
  const std::optional<::Window> found =
      x_->wait_for_closable_window("Untitled", program_->pid(), hang_guard);
  if (!found) {
    return testing::AssertionFailure()
           << "no window \"Untitled\" of the program took WM_DELETE_WINDOW; its stderr:\n"
           << program_->stderr_text();
  }
  window_ = *found;
  return testing::AssertionSuccess();
}

testing::AssertionResult ProgramSession::window_is(int width, int height,
                                                   std::string_view caption) {
  const std::optional<XWindowAttributes> attrs = x_->attributes(window_);
  if (!attrs) return testing::AssertionFailure() << "the window is gone or not viewable";
  const std::optional<std::string> name = x_->wm_name(window_);
  // A missing name never equals the caption, not even an empty one.
  if (attrs->width == width && attrs->height == height && name == caption)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the window is " << attrs->width << " x " << attrs->height << " and named "
         << (name ? '"' + *name + '"' : std::string("nothing")) << "; want " << width << " x "
         << height << " named \"" << caption << '"';
}

testing::AssertionResult ProgramSession::wait_until_window_matches(
    const expected::Picture& want, std::chrono::milliseconds hang_guard) {
  // scale_ is 1 until read_at_scale() changes it, so an enlarged window needs that call first.
  return poll_until_shown(want, scale_, hang_guard);
}

SessionKind x11_kind(ProgramCommand command, ScreenSize screen) {
  // The command and screen size are held by value, so each call can start a fresh session. The
  // keypad change is applied to a copy and does not carry over to the next one.
  return {"X11", [command = std::move(command), screen](const Keyboard& keyboard) {
            return std::make_unique<ProgramSession>(
                keyboard.keypad_comma ? with_keypad_comma(command) : command, screen);
          }};
}

}  // namespace e2e
