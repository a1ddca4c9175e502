#pragma once
// The picture a frame must leave, computed from its closed form rather than by
// replaying the drawing loops.
#include <array>
#include <cmath>

#include "core/framebuffer.hpp"
#include "program_state.hpp"
#include "screen.hpp"

namespace picture {

using Pixels = std::array<screen::PaletteIndex, screen::kPixelCount>;

inline screen::PaletteIndex drawn(float table_value) { return screen::palette_index(table_value); }

// Rows 1..400: pixel (x, y) shows entry ((y - 1) * 641 + x) mod n + 1.
// Rows 401..479: n boxes of width floor(640 / count), box k over columns (k-1)w .. kw,
// the later box painting the shared column; `beside_bar` right of them.
inline Pixels expected_frame(const colour_pattern::ColourTable& table, float count,
                             screen::PaletteIndex row_zero = 0, screen::PaletteIndex beside_bar = 0) {
  Pixels p{};
  const int n = static_cast<int>(std::floor(count));
  const int w = static_cast<int>(std::floor(640.0 / count));
  for (int x = 0; x < screen::kWidth; ++x) {
    p[screen::Framebuffer::index(x, 0)] = row_zero;
    for (int y = 1; y <= 400; ++y) {
      const long position = static_cast<long>(y - 1) * 641 + x;
      p[screen::Framebuffer::index(x, y)] = drawn(table[static_cast<std::size_t>(position % n + 1)]);
    }
    int box = x / w + 1;                      // the later of two boxes sharing a column
    if (box > n && x == n * w) box = n;       // the right edge of the last box
    const screen::PaletteIndex bar =
        box <= n ? drawn(table[static_cast<std::size_t>(box)]) : beside_bar;
    for (int y = 401; y < screen::kHeight; ++y) p[screen::Framebuffer::index(x, y)] = bar;
  }
  return p;
}

inline Pixels published(const screen::Framebuffer& fb) {
  Pixels p{};
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x) p[screen::Framebuffer::index(x, y)] = fb.published_at(x, y);
  return p;
}

// Empty when equal; otherwise the first differing pixel and how many differ.
inline std::string difference(const Pixels& got, const Pixels& want) {
  int count = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i] && count++ == 0) first = i;
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ; first at x=" + std::to_string(first % 640) +
         " y=" + std::to_string(first / 640) + ": got " + std::to_string(got[first]) + ", want " +
         std::to_string(want[first]);
}

}  // namespace picture
