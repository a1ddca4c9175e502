// The floor of the key figures after stillness: a plain program that waits for its next
// key. One thread, asleep in SDL_WaitEvent; the still pattern for 7 colours on show; "q"
// shows the end prompt over it, drawn from pixels made in advance, and the next key ends
// it. Whatever a key then costs (the X server, the wake-up of a sleeping thread on this
// machine, the copy to the window) no program that sleeps while its picture is still can
// undercut.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/palette.hpp"
#include "core/screen_size.hpp"
#include "core/vga_font.hpp"
#include "expected_screen.hpp"

namespace {

// The picture's pixels in the window surface's own format.
std::vector<std::uint32_t> pixels_of(const expected::Picture& picture,
                                     const SDL_PixelFormat* format) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screen::kWidth) * screen::kHeight);
  for (int y = 0; y < screen::kHeight; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) {
      const std::uint32_t rgb = screen::kDefaultPalette[picture.at(x, y)];
      pixels[static_cast<std::size_t>(y) * screen::kWidth + x] =
          SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                     static_cast<Uint8>(rgb));
    }
  }
  return pixels;
}

// Rows `first` to `last` of `pixels` into the window; only they are sent to the X server.
void show(SDL_Window* window, SDL_Surface* surface, const std::vector<std::uint32_t>& pixels,
          int first = 0, int last = screen::kHeight - 1) {
  SDL_LockSurface(surface);
  for (int y = first; y <= last; ++y) {
    std::memcpy(
        static_cast<char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
        pixels.data() + static_cast<std::size_t>(y) * screen::kWidth,
        screen::kWidth * sizeof(std::uint32_t));
  }
  SDL_UnlockSurface(surface);
  const SDL_Rect rows{0, first, screen::kWidth, last - first + 1};
  SDL_UpdateWindowSurfaceRects(window, &rows, 1);
}

}  // namespace

int main() {
  // The window surface in plain memory, as the program has it: no renderer, and so no
  // window made again for one after it was found.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("Untitled", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen::kWidth,
                       screen::kHeight, 0);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return 1;
  const expected::Picture pattern = expected::auto_frame(7.0f);
  const std::vector<std::uint32_t> still = pixels_of(pattern, surface->format);
  const std::vector<std::uint32_t> end_prompt =
      pixels_of(expected::end_prompt(pattern), surface->format);
  show(window, surface, still);

  bool ending = false;
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT: return 0;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
          show(window, surface, ending ? end_prompt : still);
        break;
      case SDL_TEXTINPUT:
        if (ending) return 0;
        if (std::strcmp(event.text.text, "q") == 0) {
          // Only the bottom text row changes.
          show(window, surface, end_prompt, screen::kHeight - screen::kCellHeight,
               screen::kHeight - 1);
          ending = true;
        }
        break;
      default: break;
    }
  }
  return 1;
}
