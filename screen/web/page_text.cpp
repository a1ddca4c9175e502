/*
 * Turns published pixels back into text by matching whole cells against the font. The constructor
 * packs each printable glyph into two 64-bit halves; read() packs each screen cell the same way
 * through cell_row_bits() and looks the pair up, so both packings must keep one bit order. A cell
 * that matches no glyph, plain or inverted, reads as a blank and marks the whole screen as
 * graphics.
 */
#include "web/page_text.hpp"

#include <algorithm>
#include <cstddef>

#include "core/text_console.hpp"
#include "core/vga_font.hpp"

namespace screen {

namespace {

constexpr PaletteIndex kInk = 15;

// One row of a cell, 8 published pixels, as glyph bits (the leftmost pixel the high
// bit); false when a pixel is neither ink nor paper.
bool cell_row_bits(std::uint64_t word, std::uint8_t& bits) {
  // The leftmost pixel sits in the word's low byte but goes to the high bit: a word of 0x0F gives
  // bits 0x80.
  bits = 0;
  for (int b = 0; b < kCellWidth; ++b) {
    const auto pixel = static_cast<PaletteIndex>(word >> (8 * b));
    if (pixel == kInk) {
      bits = static_cast<std::uint8_t>(bits | (0x80 >> b));
    } else if (pixel != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

ScreenTextReader::ScreenTextReader() {
  for (int c = 32; c < 127; ++c) {
    Glyph& glyph = glyphs_[static_cast<std::size_t>(c - 32)];
    glyph = {0, 0, static_cast<char>(c)};
    for (int r = 0; r < kCellHeight; ++r) {
      std::uint64_t& half = r < 8 ? glyph.top : glyph.bottom;
      // Row r fills byte r % 8 of its half, so row 9 becomes bits 8 to 15 of the bottom.
      half |= std::uint64_t{glyph_row(static_cast<unsigned char>(c), r)} << (8 * (r % 8));
    }
  }
}

ScreenText ScreenTextReader::read(const Framebuffer& pixels) const {
  ScreenText text;
  text.rows.reserve(kTextRows * (kTextColumns + 1));
  constexpr int kWordsPerRow = kWidth / Framebuffer::kPixelsPerWord;
  for (int row = 0; row < kTextRows; ++row) {
    const std::size_t start = text.rows.size();
    for (int column = 0; column < kTextColumns; ++column) {
      std::uint64_t top = 0, bottom = 0;
      bool glyph = true;
      for (int r = 0; r < kCellHeight && glyph; ++r) {
        std::uint8_t bits = 0;
        glyph = cell_row_bits(
            pixels.published_word((row * kCellHeight + r) * kWordsPerRow + column), bits);
        (r < 8 ? top : bottom) |= std::uint64_t{bits} << (8 * (r % 8));
      }
      char c = ' ';
      if (glyph) {
        const auto shows = [&](std::uint64_t t, std::uint64_t b) {
          const Glyph* found = std::find_if(glyphs_.begin(), glyphs_.end(), [&](const Glyph& g) {
            return g.top == t && g.bottom == b;
          });
          if (found != glyphs_.end()) c = found->c;
          return found != glyphs_.end();
        };
        if (!shows(top, bottom) && !shows(~top, ~bottom)) text.graphics = true;
      } else {
        text.graphics = true;
      }
      text.rows += c;
    }
    // The search also sees earlier rows: on a blank row it stops at the newline before `start`, or
    // finds nothing in the first row, and either way the row is cut back to empty.
    const std::size_t end = text.rows.find_last_not_of(' ');
    text.rows.resize(end == std::string::npos || end < start ? start : end + 1);
    text.rows += '\n';
  }
  return text;
}

}  // namespace screen
