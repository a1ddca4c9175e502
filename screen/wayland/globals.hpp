#pragma once
// The Wayland objects the window owns, and the compositor's globals it uses, owned for
// as long as the window runs; the outputs come and go while it does.
#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace screen::wayland {

// wl_output.release exists from version 3 on; before it the proxy is only destroyed.
inline void release_output(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

// wl_keyboard.release exists from version 3 on; before it the proxy is only destroyed.
inline void release_keyboard(wl_keyboard* keyboard) {
  if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard);
  } else {
    wl_keyboard_destroy(keyboard);
  }
}

// How each kind of Wayland object the window keeps is let go of.
struct Release {
  void operator()(wl_display* p) const { wl_display_disconnect(p); }
  void operator()(wl_registry* p) const { wl_registry_destroy(p); }
  void operator()(wl_keyboard* p) const { release_keyboard(p); }
  void operator()(wl_compositor* p) const { wl_compositor_destroy(p); }
  void operator()(wl_shm* p) const { wl_shm_destroy(p); }
  void operator()(wl_seat* p) const { wl_seat_destroy(p); }
  void operator()(wl_output* p) const { release_output(p); }
  void operator()(wl_surface* p) const { wl_surface_destroy(p); }
  void operator()(xdg_wm_base* p) const { xdg_wm_base_destroy(p); }
  void operator()(zxdg_decoration_manager_v1* p) const { zxdg_decoration_manager_v1_destroy(p); }
  void operator()(wp_viewporter* p) const { wp_viewporter_destroy(p); }
  void operator()(wp_viewport* p) const { wp_viewport_destroy(p); }
  void operator()(wp_fractional_scale_manager_v1* p) const {
    wp_fractional_scale_manager_v1_destroy(p);
  }
  void operator()(wp_fractional_scale_v1* p) const { wp_fractional_scale_v1_destroy(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Release>;

// An output (a monitor) with the integer scale it says it has.
struct Output {
  Output(wl_output* output, std::uint32_t registry_name);
  Owned<wl_output> proxy;
  std::uint32_t name;  // the registry's
  int scale = 1;
};

struct Globals {
  Owned<wl_compositor> compositor;
  Owned<wl_shm> shm;
  Owned<xdg_wm_base> shell;
  Owned<wl_seat> seat;
  Owned<zxdg_decoration_manager_v1> decorations;
  Owned<wp_viewporter> viewporter;
  Owned<wp_fractional_scale_manager_v1> fractional_scale;
  std::vector<std::unique_ptr<Output>> outputs;

  // The scale of `output`, 0 for one no longer offered.
  int scale_of(const wl_output* output) const {
    for (const auto& o : outputs) {
      if (o->proxy.get() == output) return o->scale;
    }
    return 0;
  }
};

}  // namespace screen::wayland
