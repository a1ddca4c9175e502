#pragma once
// Reading a screen back as the window shows it: text cells and pixel rows from the
// published pixels. Header-only and word-based, so that the number-entry fuzzer can
// read the screen after every key: a published word holds 8 pixels, lowest byte
// leftmost, which is exactly one pixel row of a text cell.
#include <array>
#include <cstdint>
#include <string>

#include "core/framebuffer.hpp"
#include "core/text_console.hpp"
#include "core/vga_font.hpp"

namespace screen_reading {

using screen::Framebuffer;
using screen::PaletteIndex;
using screen::TextPosition;

static_assert(screen::kCellWidth == Framebuffer::kPixelsPerWord, "one word per cell row");
static_assert(screen::kWidth % Framebuffer::kPixelsPerWord == 0, "rows start on a word");

// The full block of code page 437: a blank cell inverted, i.e. the block cursor.
inline constexpr char kBlock = '\xdb';

inline constexpr int kWordsPerRow = screen::kWidth / Framebuffer::kPixelsPerWord;

// Eight pixels of one colour, as a published word.
constexpr std::uint64_t flat_word(PaletteIndex colour) {
  return std::uint64_t{colour} * 0x0101010101010101u;
}

// One row of a glyph as a published word: set bits colour 15, the rest 0.
constexpr std::uint64_t glyph_word(std::uint8_t bits) {
  std::uint64_t word = 0;
  for (int b = 0; b < screen::kCellWidth; ++b) {
    if (bits & (0x80 >> b)) word |= std::uint64_t{15} << (8 * b);
  }
  return word;
}

// The published word holding pixel row `pixel_row` (0..15) of cell `at`.
constexpr int cell_word(TextPosition at, int pixel_row) {
  const int y = (at.row - 1) * screen::kCellHeight + pixel_row;
  return y * kWordsPerRow + (at.column - 1);
}

using CellWords = std::array<std::uint64_t, screen::kCellHeight>;

// The reads are flattened: the fuzzer builds the screen code with coverage hooks, and
// inlined here the reads stay out of them.
[[gnu::flatten]] inline CellWords cell_words(const Framebuffer& fb, TextPosition at) {
  CellWords words;
  for (int r = 0; r < screen::kCellHeight; ++r) {
    words[static_cast<std::size_t>(r)] = fb.published_word(cell_word(at, r));
  }
  return words;
}

inline bool words_show(const CellWords& words, unsigned char c) {
  for (int r = 0; r < screen::kCellHeight; ++r) {
    if (words[static_cast<std::size_t>(r)] != glyph_word(screen::glyph_row(c, r))) return false;
  }
  return true;
}

// True when cell `at` shows character c: glyph bits colour 15, the rest 0.
[[gnu::flatten]] inline bool cell_shows(const Framebuffer& fb, TextPosition at, unsigned char c) {
  for (int r = 0; r < screen::kCellHeight; ++r) {
    if (fb.published_word(cell_word(at, r)) != glyph_word(screen::glyph_row(c, r))) return false;
  }
  return true;
}

// True when every pixel of cell `at` is `colour`.
[[gnu::flatten]] inline bool cell_is(const Framebuffer& fb, TextPosition at, PaletteIndex colour) {
  for (int r = 0; r < screen::kCellHeight; ++r) {
    if (fb.published_word(cell_word(at, r)) != flat_word(colour)) return false;
  }
  return true;
}

// The character a cell shows, printable ASCII preferred, then the block cursor;
// '?' when the cell holds no such glyph (graphics, another colour).
inline char cell_char(const Framebuffer& fb, TextPosition at) {
  const CellWords words = cell_words(fb, at);
  for (int c = 32; c < 127; ++c) {
    if (words_show(words, static_cast<unsigned char>(c))) return static_cast<char>(c);
  }
  if (words_show(words, static_cast<unsigned char>(kBlock))) return kBlock;
  return '?';
}

// A text row as shown, trailing blanks removed.
inline std::string row_text(const Framebuffer& fb, int row) {
  std::string text;
  for (int column = 1; column <= screen::kTextColumns; ++column) {
    text += cell_char(fb, {row, column});
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// True when every pixel of pixel rows [first, last] is `colour`.
[[gnu::flatten]] inline bool rows_are(const Framebuffer& fb, int first, int last,
                                      PaletteIndex colour) {
  for (int w = first * kWordsPerRow; w < (last + 1) * kWordsPerRow; ++w) {
    if (fb.published_word(w) != flat_word(colour)) return false;
  }
  return true;
}

}  // namespace screen_reading
