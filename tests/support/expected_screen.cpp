/*
 * Builds the picture a screen should show, as palette indices in memory, and tells how a shown
 * picture departs from it. Drawing calls change a Picture in place and return it, so they chain,
 * and later calls paint over earlier ones. The frame functions all end in the one that takes a
 * list of colours. Both difference() overloads reduce what is shown to one colour per pixel and
 * leave the scan and the wording to describe().
 */
#include "expected_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/palette.hpp"
#include "core/text_console.hpp"
#include "core/vga_font.hpp"
#include "screen.hpp"
#include "unshared_work.hpp"

namespace expected {

using screen::kCellHeight;
using screen::kCellWidth;
using screen::kHeight;
using screen::kWidth;

Picture::Picture() : pixels_(screen::kPixelCount, 0) {}

Picture Picture::published(const screen::Framebuffer& fb) {
  Picture picture;
  picture.copy_published(fb);
  return picture;
}

Picture& Picture::copy_published(const screen::Framebuffer& fb) {
  for (int w = 0; w < screen::Framebuffer::kWordCount; ++w) {
    const std::uint64_t word = fb.published_word(w);
    // A word carries eight one-byte indices, so word 80 lands at byte 640, the start of row 1.
    std::memcpy(&pixels_[static_cast<std::size_t>(w) * sizeof word], &word, sizeof word);
  }
  return *this;
}

Picture& Picture::fill(int x1, int y1, int x2, int y2, PaletteIndex colour) {
  const int left = std::max(x1, 0), right = std::min(x2, kWidth - 1);
  // A box wholly left or right of the screen has nothing to paint, and without this return fill_n
  // would start outside the row. For a box wholly above or below, the loop does not run.
  if (left > right) return *this;
  for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y) {
    std::fill_n(&pixels_[screen::Framebuffer::index(left, y)], right - left + 1, colour);
  }
  return *this;
}

// Nothing wraps or clips here: set() takes the coordinates as they come, so the text must fit in
// its row.
Picture& Picture::text(int row, int column, std::string_view characters) {
  for (const char c : characters) {
    const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
    for (int r = 0; r < kCellHeight; ++r) {
      const std::uint8_t bits = screen::glyph_row(static_cast<unsigned char>(c), r);
      // The highest bit is the leftmost pixel. Clear bits are written as 0 too, so new text hides
      // what the cell held.
      for (int b = 0; b < kCellWidth; ++b) set(x0 + b, y0 + r, (bits & (0x80 >> b)) != 0 ? 15 : 0);
    }
    ++column;
  }
  return *this;
}

// 15 - index turns glyph pixels from 15 to 0 and the ground from 0 to 15. It works on what is
// already there, so it must follow the text, and a second call on the same cell undoes the first.
Picture& Picture::block_cursor(int row, int column) {
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  for (int y = y0; y < y0 + kCellHeight; ++y) {
    for (int x = x0; x < x0 + kCellWidth; ++x) set(x, y, static_cast<PaletteIndex>(15 - at(x, y)));
  }
  return *this;
}

Picture& Picture::clear_text_row(int row) {
  return fill(0, (row - 1) * kCellHeight, kWidth - 1, row * kCellHeight - 1, 0);
}

// Colour 15 gives 14 % 15 + 1 = 15 and colour 16 gives 1 again, so index 0 never comes up.
std::vector<PaletteIndex> auto_colours(int n) {
  std::vector<PaletteIndex> colours;
  for (int i = 1; i <= n; ++i) colours.push_back(static_cast<PaletteIndex>((i - 1) % 15 + 1));
  return colours;
}

// Entry 0 of the table is skipped; a count of 3.7 takes entries 1 to 3.
std::vector<PaletteIndex> drawn_colours(const colour_pattern::ColourTable& table, float count) {
  std::vector<PaletteIndex> colours;
  for (int i = 1; i <= static_cast<int>(std::floor(count)); ++i) {
    colours.push_back(screen::palette_index(table[static_cast<std::size_t>(i)]));
  }
  return colours;
}

// `colours` must not be empty, since its size is the divisor for the stripes.
Picture frame(std::span<const PaletteIndex> colours, float count, Picture before) {
  constexpr int kStripeRows = 400, kPositionsPerRow = 641, kBarTop = 401;
  const long n = static_cast<long>(colours.size());
  for (int y = 1; y <= kStripeRows; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // A row counts 641 positions though 640 are drawn, which shifts the pattern from row to row:
      // with 3 colours, row 2 starts at entry 641 % 3 = 2, the third colour.
      const long entry = ((y - 1L) * kPositionsPerRow + x) % n;  // 0-based: colour entry + 1
      before.set(x, y, colours[static_cast<std::size_t>(entry)]);
    }
  }
  // The width comes from the unrounded count: 2.5 gives w = 256 and two boxes, over columns 0..256
  // and 256..512, so columns from 513 on keep `before`.
  const int w = static_cast<int>(std::floor(640.0 / static_cast<double>(count)));
  for (int k = 1; k <= static_cast<int>(n); ++k) {
    before.fill((k - 1) * w, kBarTop, k * w, kHeight - 1, colours[static_cast<std::size_t>(k - 1)]);
  }
  return before;
}

Picture frame(const colour_pattern::ColourTable& table, float count, Picture before) {
  return frame(drawn_colours(table, count), count, std::move(before));
}

Picture auto_frame(float count, Picture before) {
  return frame(auto_colours(static_cast<int>(std::floor(count))), count, std::move(before));
}

// The prompt is 20 characters long, so typing starts in column 21, and after "12" the cursor
// stands in column 23.
Picture count_prompt(std::string_view typed) {
  constexpr std::string_view kPrompt = "How Many Colors = ? ";
  Picture picture;
  picture.text(1, 1, kPrompt).text(1, static_cast<int>(kPrompt.size()) + 1, typed);
  picture.block_cursor(1, static_cast<int>(kPrompt.size() + typed.size()) + 1);
  return picture;
}

// The cursor has moved on to row 2, so row 1 is drawn without one.
Picture first_value_prompt(std::string_view count, std::string_view typed) {
  constexpr std::string_view kCountPrompt = "How Many Colors = ? ", kLabel = "Color 1    ? ";
  Picture picture;
  picture.text(1, 1, kCountPrompt).text(1, static_cast<int>(kCountPrompt.size()) + 1, count);
  picture.text(2, 1, kLabel).text(2, static_cast<int>(kLabel.size()) + 1, typed);
  picture.block_cursor(2, static_cast<int>(kLabel.size() + typed.size()) + 1);
  return picture;
}

// The row is cleared first because the prompt covers just 25 cells and would leave older text to
// its right.
Picture end_prompt(Picture shown) {
  shown.clear_text_row(screen::kTextRows).text(screen::kTextRows, 1, "Press any key to continue");
  return shown;
}

namespace {

// The account of every pixel where `shown_rgb(x, y)` is not the wanted index's colour;
// `what` names the thing shown ("screen", "window").
template <typename ShownRgb>
std::string describe(const Picture& want, const char* what, ShownRgb shown_rgb) {
  constexpr int kListed = 8;
  const auto& palette = screen::kDefaultPalette;
  char line[160];
  long wrong = 0;
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  std::string listed;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const PaletteIndex wanted = want.at(x, y);
      const std::uint32_t want_rgb = palette[wanted], got_rgb = shown_rgb(x, y);
      if (got_rgb == want_rgb) continue;
      // Each wrong pixel is counted, but the list stops at eight to stay readable when the whole
      // screen differs.
      if (wrong++ < kListed) {
        const auto found = std::find(palette.begin(), palette.end(), got_rgb);
        const std::string index = found == palette.end()
                                      ? " (no palette colour)"
                                      : " (index " + std::to_string(found - palette.begin()) + ")";
        std::snprintf(line, sizeof line, "  (%d, %d): want index %d (%06X), %s shows %06X%s\n", x,
                      y, wanted, want_rgb, what, got_rgb, index.c_str());
        listed += line;
      }
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (wrong == 0) return {};
  std::snprintf(line, sizeof line,
                "%ld pixels differ, within columns %d..%d, rows %d..%d; the first:\n", wrong, left,
                right, top, bottom);
  return line + listed;
}

}  // namespace

std::string difference(const Picture& want, const screen::Framebuffer& screen) {
  // Word by word first: the usual answer is "the same", and it costs one read per 8 pixels.
  const std::span<const PaletteIndex> wanted = want.pixels();
  bool same = true;
  for (int w = 0; w < screen::Framebuffer::kWordCount && same; ++w) {
    std::uint64_t word;
    std::memcpy(&word, &wanted[static_cast<std::size_t>(w) * sizeof word], sizeof word);
    same = screen.published_word(w) == word;
  }
  if (same) return {};
  // The account reads the pixels afresh, so if the screen was redrawn after the loop above, it
  // tells of the newer picture.
  const Picture shown = Picture::published(screen);
  return describe(want, "screen", [&](int x, int y) {
    // An index the palette lacks shows as a value no colour has.
    const PaletteIndex index = shown.at(x, y);
    // The added bit lies above the 24 bits of a colour, so index 32 is reported as 1000020.
    return index < screen::kDefaultPalette.size() ? screen::kDefaultPalette[index]
                                                  : 0x1000000u | index;
  });
}

std::string difference(const Picture& want, const XrgbView& window) {
  const int scale = window.scale;
  const int width = kWidth * scale, height = kHeight * scale;
  // The lambda below indexes by these sizes, so they are checked before a pixel is read: scale 2
  // needs 1280 x 960 and 1,228,800 pixels.
  if (scale < 1 || window.width != width || window.height != height ||
      window.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    char line[160];
    std::snprintf(line, sizeof line, "the window is %d x %d, not %d x %d", window.width,
                  window.height, width, height);
    return line;
  }
  // Both pictures are the caller's own: ThreadSanitizer need not watch the comparison,
  // which an end-to-end test repeats while it waits for the window.
  const unshared::UnsharedWork unshared;
  return describe(want, "window", [&](int x, int y) {
    // A block shows its pixel only when every device pixel in it does: one smoothed
    // pixel at a block's edge is a difference.
    const std::uint32_t wanted = screen::kDefaultPalette[want.at(x, y)];
    for (int dy = 0; dy < scale; ++dy) {
      const std::size_t row =
          static_cast<std::size_t>(y * scale + dy) * static_cast<std::size_t>(width);
      for (int dx = 0; dx < scale; ++dx) {
        const std::uint32_t shown = window.pixels[row + static_cast<std::size_t>(x * scale + dx)];
        if (shown != wanted) return shown;
      }
    }
    return wanted;
  });
}

bool shows_in(const Picture& want, int left, int top, const XrgbView& area) {
  // Negative sizes are refused before the product, where they would turn into huge unsigned
  // numbers. An area that touches the right or bottom edge passes, and one without pixels counts
  // as shown. `scale` is not used: the area is read at one pixel per window pixel.
  if (left < 0 || top < 0 || area.width < 0 || area.height < 0 || left + area.width > kWidth ||
      top + area.height > kHeight ||
      area.pixels.size() != static_cast<std::size_t>(area.width) * area.height) {
    return false;
  }
  const unshared::UnsharedWork unshared;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      if (area.pixels[static_cast<std::size_t>(y) * area.width + x] !=
          screen::kDefaultPalette[want.at(left + x, top + y)])
        return false;
    }
  }
  return true;
}

}  // namespace expected
