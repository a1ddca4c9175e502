// A build-time helper of the page, run under node by make_app.mjs: the program's icon
// for the web app manifest, drawn for each size by the code that draws the desktop
// icons.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "icon.hpp"

extern "C" {

// Pixel (x, y) of the icon `side` pixels square, as 0xAARRGGBB.
EMSCRIPTEN_KEEPALIVE std::uint32_t icon_pixel(int side, int x, int y) {
  return colour_pattern::icon::pixel(side, x, y);
}
}
