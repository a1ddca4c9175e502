#pragma once
// What one display system needs from the window beyond SDL itself, kept out of the
// window code. Builds for an X11 desktop compile x11_quirks.cpp, Windows builds
// windows_quirks.cpp; every other build compiles the no-op no_display_quirks.cpp.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "identity.hpp"

namespace screen {

class DisplayQuirks {
 public:
  // Before SDL_Init: process-wide handlers and the video driver to ask for. The
  // identity outlives the process's run: the handlers may sign their lines with it.
  static void before_init(const Identity& identity);
  // Why no window could be shown, when the display system can tell.
  static std::optional<std::string> no_display_reason();
  // The line that stops start-up, already on stderr, shown where this display system's
  // users look when stderr goes nowhere, under the program's name. Returns once the
  // user has seen it.
  static void show_start_failure(const Identity& identity, const std::string& line);
  // Before the window is first shown: what the display system matches it to the
  // program's desktop entry by, beyond SDL's own (X11: the WM_CLASS).
  static void name_window(SDL_Window* window, const Identity& identity);

  // After SDL_Init, with the driver SDL picked: asks for the native events that
  // track_modifiers reads.
  void ask_for_native_events(const char* driver);
  // Every event, before it is handled: keeps the modifier state that the display
  // system's own key events carry, for modifiers().
  void track_modifiers(const SDL_Event& event);
  // The modifiers of a key-down as the display system reports them.
  std::uint16_t modifiers(std::uint16_t sdl_mod) const;

  // Device pixels per window pixel along each side on display `display_index`: round(its
  // scale) where the display system scales windows to the monitor (Windows: 1 at 125 %,
  // 2 at 150 % and 200 %), else 1.
  static int pixel_scale(int display_index);

 private:
  std::optional<unsigned int> native_key_state_;  // modifier state of the latest key press
};

}  // namespace screen
