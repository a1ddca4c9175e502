#pragma once
// The IBM VGA 8x16 font in code page 437 order, embedded at build time.
#include <array>
#include <cstdint>

namespace screen {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kFontGlyphs = 256;

// Glyph c occupies bytes c*16 .. c*16+15, top row first, most significant bit leftmost.
extern const std::array<std::uint8_t, kFontGlyphs * kCellHeight> vga_font_glyphs;

inline std::uint8_t glyph_row(unsigned char c, int row) {
  return vga_font_glyphs[static_cast<std::size_t>(c) * kCellHeight + static_cast<std::size_t>(row)];
}

}  // namespace screen
