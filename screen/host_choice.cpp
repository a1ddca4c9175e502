/*
 * Tries run_in_wayland_window first unless SDL_VIDEODRIVER is set and not empty; when that returns
 * no value, run_in_window takes over.
 */
#include "host_choice.hpp"

#include <cstdlib>

#include "desktop/window.hpp"
#include "wayland/wayland_window.hpp"

namespace screen {

int run_on_desktop(const Program& program) {
  const char* sdl_driver = std::getenv("SDL_VIDEODRIVER");
  if (sdl_driver == nullptr || *sdl_driver == '\0') {
    if (const std::optional<int> failed = run_in_wayland_window(program)) return *failed;
  }
  return run_in_window(program);
}

}  // namespace screen
