#pragma once
// The program's icon at any size: its picture, slanted stripes of the palette's colours
// above a bar of one box per colour, drawn for each size rather than scaled down from
// the screen. Small icons (below 48 pixels) fill the square with few colours, stripes
// two pixels wide and a tall bar, so that at 16 and 32 pixels they still read as stripes
// and boxes; larger ones show the whole 4:3 screen, letterboxed, with one-pixel stripes
// of seven colours as the program draws them after "7".
//
// Everything here is constexpr: a host embeds an icon at build time and reads no file.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/palette.hpp"

namespace colour_pattern::icon {

// Where the picture sits in the square and how it is drawn at one size.
struct Layout {
  int colours;    // palette indices 1 .. colours, in stripes and boxes
  int band;       // width of one colour's stripe, in pixels
  int left, top;  // the picture's rectangle, its frame included
  int width, height;
  int frame;    // black border around the picture, in pixels
  int bar_top;  // first row of the bar, below a black line in small icons
};

constexpr Layout layout(int side) {
  Layout l{};
  const bool small = side < 48;
  l.colours = side <= 16 ? 4 : small ? 6 : 7;
  l.band = small ? 2 : 1;
  l.frame = small ? 1 : std::max(1, side / 64);
  l.left = 0;
  l.width = side;
  l.height = small ? side : side * 3 / 4;
  l.top = (side - l.height) / 2;
  const int inner = l.height - 2 * l.frame;
  // The screen's bar is a sixth of its height; small icons give it more to stay legible.
  const int bar = small ? inner * 3 / 8 : inner / 6;
  l.bar_top = l.top + l.frame + inner - bar;
  return l;
}

// 0xAARRGGBB of pixel (x, y) of the icon `side` pixels square; alpha is 0 or 255.
constexpr std::uint32_t pixel(int side, int x, int y) {
  const Layout l = layout(side);
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  if (y < l.top || y >= l.top + l.height || x < l.left || x >= l.left + l.width) return 0;
  const int ix = x - l.left - l.frame;
  const int inner_width = l.width - 2 * l.frame;
  const bool in_frame =
      ix < 0 || ix >= inner_width || y < l.top + l.frame || y >= l.top + l.height - l.frame;
  if (in_frame) return kOpaque | screen::kDefaultPalette[0];
  const bool small = side < 48;
  if (small && y == l.bar_top - 1) return kOpaque | screen::kDefaultPalette[0];
  int entry = 0;
  if (y >= l.bar_top) {
    entry = ix * l.colours / inner_width;  // box k covers [k w / n, (k + 1) w / n)
  } else {
    // Constant along x + y: stripes rising to the right, as on the screen.
    entry = ((ix + y - l.top - l.frame) / l.band) % l.colours;
  }
  return kOpaque | screen::kDefaultPalette[static_cast<std::size_t>(entry + 1)];
}

// Every pixel, row by row from the top.
inline std::vector<std::uint32_t> pixels(int side) {
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) out.push_back(pixel(side, x, y));
  }
  return out;
}

// The window's icon, computed by the compiler.
inline constexpr int kWindowIconSide = 32;
inline constexpr auto kWindowIcon = [] {
  std::array<std::uint32_t, kWindowIconSide * kWindowIconSide> out{};
  for (int y = 0; y < kWindowIconSide; ++y) {
    for (int x = 0; x < kWindowIconSide; ++x) {
      out[static_cast<std::size_t>(y * kWindowIconSide + x)] = pixel(kWindowIconSide, x, y);
    }
  }
  return out;
}();

}  // namespace colour_pattern::icon
