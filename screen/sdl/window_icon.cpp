/*
 * Wraps the built-in icon in a temporary SDL surface to set it on a window.
 */
#include "window_icon.hpp"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "icon.hpp"

namespace screen {

void set_window_icon(SDL_Window* window) {
  using colour_pattern::icon::kWindowIcon;
  using colour_pattern::icon::kWindowIconSide;
  // SDL takes writable pixels; it copies them into the window's icon.
  std::array<std::uint32_t, kWindowIcon.size()> pixels = kWindowIcon;
  // The surface borrows `pixels` without copying; declared after the array, it is freed first.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSide, kWindowIconSide, 32,
                                         kWindowIconSide * 4, SDL_PIXELFORMAT_ARGB8888),
      &SDL_FreeSurface);
  // A null surface leaves the window unchanged, and start-up goes on.
  if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace screen
