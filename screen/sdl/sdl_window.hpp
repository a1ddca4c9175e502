#pragma once
// The SDL window backend: the calling (main) thread owns the window and its event
// pump; `program` runs on a second thread and reaches the window only through the
// key queue and the pixels.
#include "host.hpp"
#include "identity.hpp"

namespace screen {

// Opens the 640 x 480 window captioned "Untitled", presented as `identity` (its icon, its
// X11 class, the name its lines on stderr begin with), and runs `program` against it.
// Returns the process exit code only when the window cannot be opened (1, with one
// line on stderr); otherwise the process ends inside, through the end prompt or the
// close button, with code 0.
int run_in_sdl_window(const Identity& identity, Program program);

}  // namespace screen
