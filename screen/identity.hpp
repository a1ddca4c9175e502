#pragma once
// Who the program is, as a desktop host presents it: what its lines on stderr begin with,
// the ids a desktop matches its window to a desktop entry by, and the window's icon. The
// runtime names no program of its own; the entry point hands this to the host it starts.
#include <cstdint>
#include <span>
#include <string_view>

namespace screen {

// A square icon, `side` pixels each way: side * side pixels 0xAARRGGBB, row by row from
// the top. An empty one (side 0) leaves the window system's own.
struct IconPixels {
  int side = 0;
  std::span<const std::uint32_t> pixels;
};

struct Identity {
  // What each of the runtime's lines on stderr begins with ("<name>: ..."), and the name
  // of its files (the window's shared memory).
  std::string_view name;
  // The Wayland window's xdg app id: the desktop entry's file name without ".desktop".
  std::string_view app_id;
  // The X11 window's WM_CLASS, as the desktop entry's StartupWMClass names it.
  std::string_view x11_class;
  IconPixels icon;
};

}  // namespace screen
