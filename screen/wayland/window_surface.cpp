/*
 * Gathers what the compositor says about a surface's scale and turns it into requests that size
 * the surface. The listener callbacks only store values while events are dispatched; nothing is
 * redrawn or sent from them. scale() works out a WindowScale from the stored values each time it
 * is called, and size_for() sends the buffer scale or viewport for it. Those requests are pending
 * state, so the buffer committed next must be drawn at the same WindowScale.
 */
#include "window_surface.hpp"

#include <algorithm>
#include <cstdint>

namespace screen::wayland {
namespace {

// libwayland 1.22 added the surface's preferred buffer scale and transform to its
// listener; older headers have only enter and leave.
template <typename Listener>
constexpr bool kKnowsPreferredScale = requires(Listener l) {
  l.preferred_buffer_scale;
};

}  // namespace

// The listener fills what this libwayland's header offers.
template <typename Listener>
constexpr Listener WindowSurface::surface_listener() {
  Listener listener{};
  listener.enter = [](void* data, wl_surface*, wl_output* output) {
    self(data).entered_.push_back(output);
  };
  listener.leave = [](void* data, wl_surface*, wl_output* output) {
    std::erase(self(data).entered_, output);
  };
  // Depends on the template parameter, so with older headers this branch is dropped instead of
  // failing to compile.
  if constexpr (kKnowsPreferredScale<Listener>) {
    listener.preferred_buffer_scale = [](void* data, wl_surface*, std::int32_t factor) {
      self(data).preferred_buffer_scale_ = factor;
    };
    listener.preferred_buffer_transform = [](void*, wl_surface*, std::uint32_t) {};
  }
  return listener;
}

// libwayland keeps both pointers, so the listener is static and the Output must stay at its
// address while its proxy lives. The empty handlers are needed because libwayland aborts on an
// event whose handler is null.
Output::Output(wl_output* output, std::uint32_t registry_name)
    : proxy(output), name(registry_name) {
  static constexpr wl_output_listener kListener = {
      .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {},
      .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
      .done = [](void*, wl_output*) {},
      .scale = [](void* data, wl_output*,
                  std::int32_t factor) { static_cast<Output*>(data)->scale = factor; },
      .name = [](void*, wl_output*, const char*) {},
      .description = [](void*, wl_output*, const char*) {}};
  wl_output_add_listener(output, &kListener, this);
}

std::uint32_t wanted_compositor_version() {
  return kKnowsPreferredScale<wl_surface_listener> ? 6 : 4;
}

// Keeps a reference to `globals`, which must outlive this object.
WindowSurface::WindowSurface(const Globals& globals)
    : globals_(globals), surface_(wl_compositor_create_surface(globals.compositor.get())) {
  static constexpr wl_surface_listener kListener = surface_listener<wl_surface_listener>();
  wl_surface_add_listener(surface_.get(), &kListener, this);
  // A fractional scale is of use only with a viewport to set the logical size, so without both the
  // integer scales decide.
  if (globals.fractional_scale && globals.viewporter) {
    static constexpr wp_fractional_scale_v1_listener kFractionalListener = {
        .preferred_scale = [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
          self(data).fractional_120ths_ = static_cast<int>(scale);
        }};
    fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
        globals.fractional_scale.get(), surface_.get()));
    wp_fractional_scale_v1_add_listener(fractional_.get(), &kFractionalListener, this);
  }
}

WindowScale WindowSurface::scale() const {
  ScaleHints hints;
  hints.fractional_120ths = fractional_120ths_;
  hints.preferred_buffer_scale = preferred_buffer_scale_;
  hints.has_viewporter = globals_.viewporter != nullptr;
  hints.has_buffer_scale =
      wl_surface_get_version(surface_.get()) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
  // Before the surface is on any output, the largest scale of them all: on a desktop of
  // one monitor the first picture is then already drawn at its scale.
  for (const wl_output* output : entered_) {
    hints.output_scale = std::max(hints.output_scale, globals_.scale_of(output));
  }
  if (entered_.empty()) {
    for (const auto& output : globals_.outputs) {
      hints.output_scale = std::max(hints.output_scale, output->scale);
    }
  }
  // For example, a fractional scale of 180 gives factor 2, a logical size of 854 x 640 and a
  // buffer of 1281 x 960, one black column included.
  return choose_scale(hints);
}

void WindowSurface::size_for(const WindowScale& scale) {
  if (scale == sized_for_) return;
  const bool can_scale =
      wl_surface_get_version(surface_.get()) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
  if (scale.viewport) {
    // Created once and kept, since a second viewport for the same surface is a protocol error.
    if (!viewport_) {
      viewport_.reset(wp_viewporter_get_viewport(globals_.viewporter.get(), surface_.get()));
    }
    wp_viewport_set_destination(viewport_.get(), scale.logical_width, scale.logical_height);
    if (can_scale) wl_surface_set_buffer_scale(surface_.get(), 1);
  } else {
    // -1, -1 unsets the destination, so the surface's size follows the buffer and its scale again.
    if (viewport_) wp_viewport_set_destination(viewport_.get(), -1, -1);
    if (can_scale) wl_surface_set_buffer_scale(surface_.get(), scale.factor);
  }
  sized_for_ = scale;
}

}  // namespace screen::wayland
