// Windows: the window in real pixels whatever the display scaling, and a start-up
// failure in a message box, since a GUI program's stderr reaches no one there.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "display_quirks.hpp"

namespace screen {

void DisplayQuirks::before_init(const Identity&) {
  // Unaware of the display's DPI, the window would be 640 x 480 logical units that
  // Windows stretches (blurred) at any scaling above 100 %. Per-monitor aware, SDL sizes
  // it in the monitor's own pixels, and the window enlarges its pixels itself, by whole
  // blocks (pixel_scale).
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

int DisplayQuirks::pixel_scale(int display_index) {
  // The monitor's effective DPI, 96 at 100 %; halves round up.
  constexpr float kUnscaledDpi = 96.0f;
  float dpi = kUnscaledDpi;
  if (SDL_GetDisplayDPI(display_index, nullptr, &dpi, nullptr) != 0) return 1;
  return std::max(1, static_cast<int>(std::lround(dpi / kUnscaledDpi)));
}

std::optional<std::string> DisplayQuirks::no_display_reason() { return std::nullopt; }

namespace {

// The message box takes UTF-16; the line (SDL's errors) and the name are UTF-8.
std::wstring wide(std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide_size);
  return out;
}

}  // namespace

void DisplayQuirks::show_start_failure(const Identity& identity, const std::string& line) {
  MessageBoxW(nullptr, wide(line).c_str(), wide(identity.name).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The taskbar groups the window by the program's executable.
void DisplayQuirks::name_window(SDL_Window*, const Identity&) {}

void DisplayQuirks::ask_for_native_events(const char*) {}

void DisplayQuirks::track_modifiers(const SDL_Event&) {}

// Win32 key messages carry the true modifier state; SDL's record holds.
std::uint16_t DisplayQuirks::modifiers(std::uint16_t sdl_mod) const { return sdl_mod; }

}  // namespace screen
