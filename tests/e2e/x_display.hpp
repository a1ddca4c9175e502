#pragma once
// The harness's own connection to the private X server: finds the program's window,
// reads its pixels and asks it to close, as a window manager would.
// The harness's waits (and gtest with them) first: Xlib defines macros (None, Bool) that
// clash with gtest's names.
#include "wait.hpp"
//
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rgb_image.hpp"

namespace e2e {

using namespace std::chrono_literals;

struct SizeHints {
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
  bool has_min = false, has_max = false;
};

class XConnection {
 public:
  explicit XConnection(const std::string& display);  // throws if it cannot connect
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* get() const { return display_; }

  // A viewable top-level window named `name` that belongs to process `pid` (windows
  // that do not tell their process are taken too), polled until `hang_guard` passes.
  std::optional<::Window> wait_for_window(const std::string& name, long pid,
                                          std::chrono::milliseconds hang_guard = kHangGuard);

  // The same window from the moment it takes the close button (names itself and lists
  // WM_DELETE_WINDOW), mapped or not yet.
  std::optional<::Window> wait_for_closable_window(
      const std::string& name, long pid, std::chrono::milliseconds hang_guard = kHangGuard);

  // nullopt once the window is gone or not viewable.
  std::optional<XWindowAttributes> attributes(::Window window);
  std::optional<std::string> wm_name(::Window window);
  std::optional<SizeHints> normal_hints(::Window window);
  bool supports_delete_window(::Window window);

  // The window's pixels, decoded with the visual's colour masks; nullopt when the
  // window cannot be read (gone, unmapped).
  std::optional<RgbImage> capture(::Window window);
  // Only `area` of the window (it must lie inside it): a few text cells read this way
  // cost a fraction of the whole window, so a change is seen soon after it is shown.
  std::optional<RgbImage> capture(::Window window, Rect area);

  // No window manager runs: gives the window the keyboard as one would on a click. The
  // window must be viewable.
  void focus(::Window window);

  // One key by keysym name ("5", "q", "Return", "BackSpace"), pressed and released
  // through XTEST on this connection and flushed before it returns, so the caller can
  // time from here. No Shift is pressed: the name must be a key's unshifted symbol.
  // Throws std::invalid_argument for a name the keyboard has no key for.
  void press_key(std::string_view keysym);

  // The ClientMessage a window manager sends when the user clicks the close button.
  void send_delete_window(::Window window);

 private:
  // `area` of a window whose attributes were just read.
  std::optional<RgbImage> capture(::Window window, const XWindowAttributes& attrs, Rect area);

  // A top-level window named `name` of process `pid` for which `usable` holds, polled
  // every `poll` until `hang_guard` passes.
  template <typename Usable>
  std::optional<::Window> poll_for_window(const std::string& name, long pid,
                                          std::chrono::milliseconds hang_guard,
                                          std::chrono::milliseconds poll, Usable usable);

  Display* display_ = nullptr;
};

}  // namespace e2e
