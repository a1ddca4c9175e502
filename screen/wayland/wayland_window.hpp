#pragma once
// The native Wayland window: the calling (main) thread owns the connection, the
// surface and the keyboard; the program runs on a second thread and meets the window
// only in the key queue and the published pixels.
#include <optional>

#include "host.hpp"
#include "identity.hpp"

namespace screen {

// Opens the 640 x 480 window "Untitled" on the compositor WAYLAND_DISPLAY names, with
// the app id of `identity` (whose name begins its lines on stderr), and runs `program`
// in it; `identity` must outlive the process's run. nullopt, at once, when no compositor answers
// there (the caller then tries another host); 1, with one line on stderr, when the compositor
// cannot show the window. Otherwise the process ends inside: 0 after the end prompt or the close
// button, 1 with one line on stderr when the compositor goes away.
std::optional<int> run_in_wayland_window(const Identity& identity, const Program& program);

}  // namespace screen
