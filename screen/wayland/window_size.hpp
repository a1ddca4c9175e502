#pragma once
// What the compositor is told about the window.
#include "core/framebuffer.hpp"

namespace screen::wayland {

inline constexpr int kWindowWidth = kWidth;
inline constexpr int kWindowHeight = kHeight;

}  // namespace screen::wayland
