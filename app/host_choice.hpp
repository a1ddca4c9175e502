#pragma once
// Which window the desktop program opens.
#include "host.hpp"
#include "identity.hpp"

namespace screen {

// Runs `program` in the native Wayland window where a Wayland compositor answers on
// WAYLAND_DISPLAY, otherwise in the SDL window (X11, Windows), either presented as
// `identity`, which must outlive the process's run. SDL_VIDEODRIVER, when set, hands the
// choice to SDL: SDL_VIDEODRIVER=x11 forces the X11 window. Returns the exit code only
// when no window could be opened.
int run_on_desktop(const Identity& identity, const Program& program);

}  // namespace screen
