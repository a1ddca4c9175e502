// Display systems whose SDL driver needs no help: SDL's own modifier state holds.

#include "display_quirks.hpp"

namespace screen {

void DisplayQuirks::before_init(const Identity&) {}

std::optional<std::string> DisplayQuirks::no_display_reason() { return std::nullopt; }

void DisplayQuirks::show_start_failure(const Identity&, const std::string&) {}

void DisplayQuirks::name_window(SDL_Window*, const Identity&) {}

void DisplayQuirks::ask_for_native_events(const char*) {}

void DisplayQuirks::track_modifiers(const SDL_Event&) {}

std::uint16_t DisplayQuirks::modifiers(std::uint16_t sdl_mod) const { return sdl_mod; }

int DisplayQuirks::pixel_scale(int) { return 1; }

}  // namespace screen
