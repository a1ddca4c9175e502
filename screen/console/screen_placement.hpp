#pragma once
// Where the 640 x 480 picture goes on a display mode: centred, each pixel a square block
// of the largest whole size that fits, black around. Pure.
#include <algorithm>
#include <optional>

#include "core/screen_size.hpp"

namespace screen {

struct ScreenPlacement {
  int scale;  // device pixels per pixel along each side
  int left;   // the picture's first device column and row
  int top;
  friend bool operator==(const ScreenPlacement&, const ScreenPlacement&) = default;
};

// Nothing for a mode smaller than the picture: it would not show whole.
constexpr std::optional<ScreenPlacement> place_screen(int mode_width, int mode_height) {
  const int scale = std::min(mode_width / kWidth, mode_height / kHeight);
  if (scale < 1) return std::nullopt;
  return ScreenPlacement{scale, (mode_width - kWidth * scale) / 2,
                         (mode_height - kHeight * scale) / 2};
}

}  // namespace screen
