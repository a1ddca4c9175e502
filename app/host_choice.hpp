#pragma once
// Where the desktop program shows its screen.
#include "host.hpp"
#include "identity.hpp"

namespace screen {

// Runs `program` in the native Wayland window where a Wayland compositor answers on
// WAYLAND_DISPLAY, otherwise in the SDL window (X11, Windows) where DISPLAY names an X
// display, otherwise, on Linux, on the whole screen of the text console it was started at;
// each presented as `identity`, which must outlive the process's run. SDL_VIDEODRIVER,
// when set, hands the choice to SDL: SDL_VIDEODRIVER=x11 forces the X11 window. Returns
// the exit code only when none could be opened.
int run_on_desktop(const Identity& identity, const Program& program);

}  // namespace screen
