#include "host_choice.hpp"

#include "native/environment.hpp"
#include "sdl/sdl_window.hpp"
#include "wayland/wayland_window.hpp"

namespace screen {

int run_on_desktop(const Identity& identity, const Program& program) {
  if (!environment_has("SDL_VIDEODRIVER")) {
    if (const std::optional<int> failed = run_in_wayland_window(identity, program)) {
      return *failed;
    }
  }
  return run_in_sdl_window(identity, program);
}

}  // namespace screen
