#pragma once
// What the compositor is told about the window.
#include "core/framebuffer.hpp"

namespace screen::wayland {

// Matches the desktop entry's StartupWMClass: the desktop finds the entry's name and
// icon through it, as no Wayland protocol here carries a window icon.
inline constexpr char kAppId[] = "colour_pattern";
inline constexpr int kWindowWidth = kWidth;
inline constexpr int kWindowHeight = kHeight;

}  // namespace screen::wayland
