/*
 * Builds the pictures the window should show, as palette indices, and compares them with captured
 * pixels. The drawing methods write into one pixel buffer and return the picture, so calls chain
 * and later ones paint over earlier ones. The prompt and pattern functions assemble whole frames
 * from these steps. The comparison turns each expected index into RGB through the default palette
 * and gathers the differences into a text, which is empty on a match.
 */
#include "expected_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screen.hpp"
#include "core/text_console.hpp"
#include "core/vga_font.hpp"

namespace e2e {

using screen::kCellHeight;
using screen::kCellWidth;
using screen::kHeight;
using screen::kWidth;
using screen::PaletteIndex;

ExpectedPicture::ExpectedPicture() : pixels_(screen::kPixelCount, 0) {}

ExpectedPicture& ExpectedPicture::fill(int x1, int y1, int x2, int y2, PaletteIndex colour) {
  for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y) {
    for (int x = std::max(x1, 0); x <= std::min(x2, kWidth - 1); ++x) set(x, y, colour);
  }
  return *this;
}

ExpectedPicture& ExpectedPicture::text(int row, int column, std::string_view characters) {
  for (const char c : characters) {
    const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
    for (int r = 0; r < kCellHeight; ++r) {
      const std::uint8_t bits = screen::glyph_row(static_cast<unsigned char>(c), r);
      // The highest bit is the leftmost pixel of the cell. Background pixels are written too, so
      // text replaces what was under it. Unlike fill(), nothing here clips or wraps: a caller has
      // to split text that passes the last column.
      for (int b = 0; b < kCellWidth; ++b) set(x0 + b, y0 + r, (bits & (0x80 >> b)) != 0 ? 15 : 0);
    }
    ++column;
  }
  return *this;
}

ExpectedPicture& ExpectedPicture::block_cursor(int row, int column) {
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  for (int y = y0; y < y0 + kCellHeight; ++y) {
    // 15 - index swaps 0 and 15. It works on the pixels already there, so the cursor must be drawn
    // after the text beneath it, and drawing it twice restores the cell.
    for (int x = x0; x < x0 + kCellWidth; ++x) set(x, y, static_cast<PaletteIndex>(15 - at(x, y)));
  }
  return *this;
}

ExpectedPicture& ExpectedPicture::clear_text_row(int row) {
  return fill(0, (row - 1) * kCellHeight, kWidth - 1, row * kCellHeight - 1, 0);
}

// Colour 15 gives index 15 and colour 16 starts again at 1, so black is left out of the rotation.
PaletteIndex auto_colour(int i) { return static_cast<PaletteIndex>((i - 1) % 15 + 1); }

std::vector<PaletteIndex> auto_colours(int n) {
  std::vector<PaletteIndex> colours;
  for (int i = 1; i <= n; ++i) colours.push_back(auto_colour(i));
  return colours;
}

ExpectedPicture pattern_picture(std::span<const PaletteIndex> colours, float count) {
  constexpr int kStripeRows = 400, kPositionsPerRow = 641, kBarTop = 401;
  ExpectedPicture picture;
  const long n = static_cast<long>(colours.size());
  for (int y = 1; y <= kStripeRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Each row advances the count by 641 while only 640 pixels show, which shifts the stripes
      // from row to row. With n = 7, row 1 ends on entry 639 % 7 = 2 and row 2 starts on 641 % 7 =
      // 4, skipping entry 3. `colours` must not be empty, or this divides by zero.
      const long entry = ((y - 1L) * kPositionsPerRow + x) % n;  // 0-based: colour entry + 1
      picture.set(x, y, colours[static_cast<std::size_t>(entry)]);
    }
  }
  // The width comes from the unrounded count: 2.5 gives 256, where its two colours alone would
  // give 320. A count above 640 gives 0, so every box falls on column 0 and the last colour stays
  // there.
  const int w = static_cast<int>(std::floor(640.0 / static_cast<double>(count)));
  for (int k = 1; k <= static_cast<int>(n); ++k) {
    // Box k ends on the column where box k + 1 begins, so the ascending order decides that
    // column's colour. With a count of 2 the last box would end at column 640, and fill() clips it
    // to 639.
    picture.fill((k - 1) * w, kBarTop, k * w, kHeight - 1, colours[static_cast<std::size_t>(k - 1)]);
  }
  return picture;
}

ExpectedPicture count_prompt_picture(std::string_view typed) {
  constexpr std::string_view kPrompt = "How Many Colors = ? ";
  ExpectedPicture picture;
  picture.text(1, 1, kPrompt).text(1, static_cast<int>(kPrompt.size()) + 1, typed);
  // The prompt is 20 characters long, so with "12" typed in columns 21 and 22 the cursor stands in
  // column 23.
  picture.block_cursor(1, static_cast<int>(kPrompt.size() + typed.size()) + 1);
  return picture;
}

ExpectedPicture first_value_prompt_picture(std::string_view count, std::string_view typed) {
  constexpr std::string_view kCountPrompt = "How Many Colors = ? ", kLabel = "Color 1    ? ";
  ExpectedPicture picture;
  picture.text(1, 1, kCountPrompt).text(1, static_cast<int>(kCountPrompt.size()) + 1, count);
  picture.text(2, 1, kLabel).text(2, static_cast<int>(kLabel.size()) + 1, typed);
  picture.block_cursor(2, static_cast<int>(kLabel.size() + typed.size()) + 1);
  return picture;
}

// Taken by value, so the caller's picture stays as it was. The whole row is cleared first because
// the text covers only its own cells and the bar would still show to the right of it.
ExpectedPicture end_prompt_picture(ExpectedPicture shown) {
  shown.clear_text_row(screen::kTextRows).text(screen::kTextRows, 1, "Press any key to continue");
  return shown;
}

std::string describe_difference(const ExpectedPicture& expected, const RgbImage& window) {
  char line[160];
  // The size is checked first because the loop below indexes the window by the expected width and
  // height.
  if (window.width != kWidth || window.height != kHeight) {
    std::snprintf(line, sizeof line, "the window is %d x %d, not %d x %d", window.width, window.height,
                  kWidth, kHeight);
    return line;
  }
  constexpr int kListed = 8;
  long wrong = 0;
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  std::string listed;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const PaletteIndex want = expected.at(x, y);
      const std::uint32_t want_rgb = screen::kDefaultPalette[want], got_rgb = window.at(x, y);
      if (got_rgb == want_rgb) continue;
      // The count goes up for each wrong pixel but only the first eight are listed; the bounding
      // box below still takes in the rest.
      if (wrong++ < kListed) {
        const auto shown = std::find(screen::kDefaultPalette.begin(), screen::kDefaultPalette.end(), got_rgb);
        const long shown_index =
            shown == screen::kDefaultPalette.end() ? -1 : shown - screen::kDefaultPalette.begin();
        std::snprintf(line, sizeof line, "  (%d, %d): want index %d (%06X), window shows %06X%s\n", x, y,
                      want, want_rgb, got_rgb,
                      shown_index < 0 ? " (no palette colour)"
                                      : (" (index " + std::to_string(shown_index) + ")").c_str());
        listed += line;
      }
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (wrong == 0) return {};
  // The totals are known only after the loop, so this heading is written last and put in front of
  // the list.
  std::snprintf(line, sizeof line, "%ld pixels differ, within columns %d..%d, rows %d..%d; the first:\n",
                wrong, left, right, top, bottom);
  return line + listed;
}

}  // namespace e2e
