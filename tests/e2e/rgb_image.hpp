#pragma once
// A window's pixels as a test reads them back, and how they compare with the expected
// picture.
#include <cstdint>
#include <string>
#include <vector>

#include "expected_screen.hpp"

namespace e2e {

// A window's pixels as 0x00RRGGBB, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A rectangle of window pixels: left column, top row, width and height.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Empty when the window shows exactly `want`, read at `scale` device pixels per window
// pixel along each side; otherwise a readable account of the difference: the number of
// wrong pixels, their bounding box and the first few.
inline std::string window_difference(const expected::Picture& want, const RgbImage& window,
                                     int scale = 1) {
  return expected::difference(
      want, expected::XrgbView{window.width, window.height, window.pixels, scale});
}

}  // namespace e2e
