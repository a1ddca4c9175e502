#pragma once
// A window's pixels as a test reads them back, and how they compare with the expected
// picture.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/palette.hpp"
#include "expected_screen.hpp"
#include "unshared_work.hpp"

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

// Where in `output` (a compositor's whole output) the picture `want` shows, each pixel a
// block of `scale` device pixels each way, if it does: a row through the prompt's letters
// finds the candidates, the whole picture decides. The row is matched pixel by pixel at
// every position of the output: std::equal's memcmp would be checked over its whole
// length by the sanitizers, at each of them.
inline std::optional<Rect> find_picture(const RgbImage& output, const expected::Picture& want,
                                        int scale = 1) {
  constexpr int kRow = 5;
  const int w = screen::kWidth * scale, h = screen::kHeight * scale;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) row[x] = screen::kDefaultPalette[want.at(x / scale, kRow)];
  // The output and the row are this thread's alone.
  const unshared::UnsharedWork unshared;
  for (int y = 0; y + h <= output.height; ++y) {
    for (int x = 0; x + w <= output.width; ++x) {
      const auto start = output.pixels.begin() + (y + kRow * scale) * output.width + x;
      if (std::mismatch(row.begin(), row.end(), start).first != row.end()) continue;
      RgbImage window{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
      for (int r = 0; r < h; ++r) {
        const auto from = output.pixels.begin() + (y + r) * output.width + x;
        std::copy(from, from + w, window.pixels.begin() + r * w);
      }
      if (window_difference(want, window, scale).empty()) return Rect{x, y, w, h};
    }
  }
  return std::nullopt;
}

}  // namespace e2e
