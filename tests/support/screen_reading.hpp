#pragma once
// Reading a headless screen back as text, so tests can state what the user sees.
#include <string>

#include "core/framebuffer.hpp"
#include "core/text_console.hpp"
#include "core/vga_font.hpp"

namespace screen_reading {

// The full block of code page 437: a blank cell inverted, i.e. the block cursor.
inline constexpr char kBlock = '\xdb';

// True when cell (row, column) shows character c: glyph bits colour 15, the rest 0.
inline bool cell_shows(const screen::Framebuffer& fb, int row, int column, unsigned char c) {
  const int x0 = (column - 1) * screen::kCellWidth, y0 = (row - 1) * screen::kCellHeight;
  for (int r = 0; r < screen::kCellHeight; ++r) {
    const std::uint8_t bits = screen::glyph_row(c, r);
    for (int b = 0; b < screen::kCellWidth; ++b) {
      const screen::PaletteIndex want = (bits & (0x80 >> b)) ? 15 : 0;
      if (fb.published_at(x0 + b, y0 + r) != want) return false;
    }
  }
  return true;
}

// The character a cell shows, printable ASCII preferred; '\x01'..: other glyphs;
// '?' when the cell holds no glyph at all (graphics).
inline char cell_char(const screen::Framebuffer& fb, int row, int column) {
  for (int c = 32; c < 127; ++c) {
    if (cell_shows(fb, row, column, static_cast<unsigned char>(c))) return static_cast<char>(c);
  }
  if (cell_shows(fb, row, column, static_cast<unsigned char>(kBlock))) return kBlock;
  return '?';
}

// A text row as shown, trailing blanks removed.
inline std::string row_text(const screen::Framebuffer& fb, int row) {
  std::string text;
  for (int column = 1; column <= screen::kTextColumns; ++column) text += cell_char(fb, row, column);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// True when every pixel of pixel rows [first, last] is `colour`.
inline bool rows_are(const screen::Framebuffer& fb, int first, int last, screen::PaletteIndex colour) {
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) {
      if (fb.published_at(x, y) != colour) return false;
    }
  }
  return true;
}

}  // namespace screen_reading
