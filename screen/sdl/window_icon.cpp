/*
 * Wraps a checked square of ARGB pixels in a temporary SDL surface to set the window's icon.
 */
#include "window_icon.hpp"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace screen {

void set_window_icon(SDL_Window* window, const IconPixels& icon) {
  const auto side = static_cast<std::size_t>(icon.side);
  // The sign test matters: -16 converted to size_t still squares to 256.
  if (icon.side <= 0 || icon.pixels.size() != side * side) return;
  // SDL takes writable pixels; it copies them into the window's icon.
  std::vector<std::uint32_t> pixels(icon.pixels.begin(), icon.pixels.end());
  // Borrows the memory of `pixels`, so that vector must outlive it.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon.side, icon.side, 32, icon.side * 4,
                                         SDL_PIXELFORMAT_ARGB8888),
      &SDL_FreeSurface);
  if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace screen
