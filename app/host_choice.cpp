/*
 * Tries the ways to show the screen in a fixed order, moving on when one hands back an empty
 * optional and returning the first value it gets.
 */
#include "host_choice.hpp"

#include <optional>
#include <string>

#include "console/console_screen.hpp"
#include "native/desktop_window.hpp"
#include "native/environment.hpp"
#include "sdl/sdl_window.hpp"
#include "wayland/wayland_window.hpp"

namespace screen {

int run_on_desktop(const Identity& identity, const Program& program) {
  if (!environment_has("SDL_VIDEODRIVER")) {
    // The test is for the presence of a value, not its size, so even a status of 0 would end the
    // search here.
    if (const std::optional<int> failed = run_in_wayland_window(identity, program)) {
      return *failed;
    }
#ifdef __linux__
    // No X display named either: the whole screen of the text console, where there is one.
    if (!environment_has("DISPLAY")) {
      std::string why_not;
      if (const std::optional<int> failed = run_on_console(identity.name, program, why_not)) {
        return *failed;
      }
      // Without DISPLAY, Linux stops here and reaches SDL only if SDL_VIDEODRIVER is set.
      return report_open_failure(
          identity.name,
          "no display (no Wayland compositor, DISPLAY is not set, no console screen: " + why_not +
              ")");
    }
#endif
  }
  return run_in_sdl_window(identity, program);
}

}  // namespace screen
