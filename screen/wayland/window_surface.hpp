#pragma once
// The window's surface with what the compositor says of its scale: the outputs it is
// on, its preferred buffer scale, its fractional scale; and the buffer scale or viewport
// that makes each window pixel a whole block of device pixels.
#include <optional>
#include <vector>

#include "globals.hpp"
#include "window_scale.hpp"

namespace screen::wayland {

class WindowSurface {
 public:
  explicit WindowSurface(const Globals& globals);
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  wl_surface* get() const { return surface_.get(); }

  // The scale the window should be drawn at, from everything said so far.
  WindowScale scale() const;
  // Sizes the surface for buffers drawn at `scale`, with the next commit; nothing when
  // that is how it is sized already.
  void size_for(const WindowScale& scale);

 private:
  static WindowSurface& self(void* data) { return *static_cast<WindowSurface*>(data); }
  template <typename Listener>
  static constexpr Listener surface_listener();

  const Globals& globals_;
  Owned<wl_surface> surface_;
  // These two go before their surface.
  Owned<wp_fractional_scale_v1> fractional_;
  Owned<wp_viewport> viewport_;
  std::vector<const wl_output*> entered_;
  std::optional<int> fractional_120ths_;
  std::optional<int> preferred_buffer_scale_;
  WindowScale sized_for_;  // a new surface: buffer scale 1, no viewport
};

// The wl_compositor version to ask for: 6 where this libwayland knows the surface's
// preferred buffer scale, else 4 (damage in buffer coordinates).
std::uint32_t wanted_compositor_version();

}  // namespace screen::wayland
