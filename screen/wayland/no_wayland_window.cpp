// Builds without the Wayland development packages, and for other systems: no native
// Wayland window, so the SDL window is always the one.
#include "wayland_window.hpp"

namespace screen {

std::optional<int> run_in_wayland_window(const Identity&, const Program&) { return std::nullopt; }

}  // namespace screen
