#pragma once
// The window's toplevel role, given one of two ways: an xdg_toplevel of our own with the
// compositor's decorations (xdg-decoration), or, where the compositor draws none or
// leaves them to the client, a libdecor frame that draws a title bar with a close
// button in the client.
#include <memory>

#include "identity.hpp"

struct wl_display;
struct wl_surface;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace screen::wayland {

// What the toplevel tells the window, on the main thread during dispatch.
class ToplevelEvents {
 public:
  virtual ~ToplevelEvents() = default;
  // A configure was acknowledged: the surface must be committed now, with the pixels.
  virtual void configured() = 0;
  // The user closed the window.
  virtual void close_requested() = 0;
  // The compositor will not draw the decorations asked of it: the window must draw its
  // own, as a libdecor frame on a fresh surface. Never sent by a libdecor frame, which
  // follows the compositor's answers itself.
  virtual void client_decorations_asked() = 0;
};

class Toplevel {
 public:
  virtual ~Toplevel() = default;
  // The content's size in the compositor's logical units, from the next commit on: 640 x
  // 480 but where a fractional scale sizes the window through a viewport.
  virtual void set_content_size(int width, int height) = 0;
};

// The fixed 640 x 480 window "Untitled" on `surface`, with the app id of `identity` (which
// must outlive it): asking for server-side decorations when `decorations` is given, else
// drawn by libdecor.
std::unique_ptr<Toplevel> make_toplevel(wl_display* display, wl_surface* surface,
                                        xdg_wm_base* shell, zxdg_decoration_manager_v1* decorations,
                                        const Identity& identity, ToplevelEvents& events);
// The same window drawn by libdecor, or undecorated where libdecor cannot start. On a
// surface that has never had a role.
std::unique_ptr<Toplevel> make_client_decorated_toplevel(wl_display* display, wl_surface* surface,
                                                         xdg_wm_base* shell,
                                                         const Identity& identity,
                                                         ToplevelEvents& events);

}  // namespace screen::wayland
