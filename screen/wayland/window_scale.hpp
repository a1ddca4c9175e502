#pragma once
// How the window's 640 x 480 pixels meet the output's device pixels: each one a whole
// block of `factor` x `factor` device pixels, factor = round(the output's scale), never
// smoothed. The compositor says the scale three ways, the finest first: a fractional
// scale (wp_fractional_scale_v1, in 120ths; the window then gives its size in logical
// units through a viewport), the surface's preferred buffer scale (wl_surface 6), or the
// integer scales of the outputs the surface is on.
#include <algorithm>
#include <optional>

#include "window_size.hpp"

namespace screen::wayland {

struct WindowScale {
  int factor = 1;  // device pixels per window pixel, along each side
  // The surface's size in the compositor's logical units.
  int logical_width = kWindowWidth;
  int logical_height = kWindowHeight;
  // Sized through a viewport (buffer scale 1), or by the buffer scale `factor`.
  bool viewport = false;
  // The buffer: the window's pixels at `factor` from its top left corner, and through a
  // viewport as many device pixels as the logical size covers, the rest black.
  int buffer_width = kWindowWidth;
  int buffer_height = kWindowHeight;

  friend bool operator==(const WindowScale&, const WindowScale&) = default;
};

// What the compositor has said so far. `output_scale`: the largest integer scale of the
// outputs the surface is on, 0 while it is on none.
struct ScaleHints {
  std::optional<int> fractional_120ths;  // only heeded with a viewporter
  std::optional<int> preferred_buffer_scale;
  int output_scale = 0;
  bool has_viewporter = false;
  bool has_buffer_scale = true;  // wl_surface 3
};

// The logical length of a side of `device_pixels` at `scale` (in 120ths): the first that
// covers them in a whole number of device pixels, so that the compositor maps buffer
// pixels to device pixels one to one; else, past a few units, the first that covers them.
constexpr int covering_length(int device_pixels, int scale) {
  const int first = (device_pixels * 120 + scale - 1) / scale;
  for (int length = first; length < first + 8; ++length) {
    if (length * scale % 120 == 0) return length;
  }
  return first;
}

constexpr WindowScale choose_scale(const ScaleHints& hints) {
  if (hints.fractional_120ths && *hints.fractional_120ths > 0 && hints.has_viewporter) {
    const int scale = *hints.fractional_120ths;
    // Halves round up: 150 % gives blocks of 2.
    const int factor = std::max(1, (scale + 60) / 120);
    const int width = covering_length(kWindowWidth * factor, scale);
    const int height = covering_length(kWindowHeight * factor, scale);
    // The device pixels the logical size covers, halves rounded up as the protocol has it.
    const auto device = [&](int length) { return (length * scale + 60) / 120; };
    return {factor, width, height, true, device(width), device(height)};
  }
  if (!hints.has_buffer_scale) return {};
  const int factor = std::max(1, hints.preferred_buffer_scale.value_or(hints.output_scale));
  return {factor, kWindowWidth,          kWindowHeight,
          false,  kWindowWidth * factor, kWindowHeight * factor};
}

}  // namespace screen::wayland
