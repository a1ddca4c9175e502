/*
 * Draws text into the framebuffer one character cell at a time. Printing goes through draw_cell
 * and new_line and moves the cursor as it goes, while the cell operations take an explicit
 * position and leave the cursor alone.
 */
#include "text_console.hpp"

#include <array>

#include "vga_font.hpp"

namespace screen {

namespace {
constexpr PaletteIndex kInk = 15;
constexpr PaletteIndex kPaper = 0;

// Cells count from 1: column 80 starts at pixel 632, row 30 at pixel 464.
int pixel_x(int column) { return (column - 1) * kCellWidth; }
int pixel_y(int row) { return (row - 1) * kCellHeight; }
}  // namespace

void TextConsole::print(std::string_view text, bool end_line) {
  for (char ch : text) {
    // Wrapping waits for the next character, so a text ending in column 80 leaves the cursor at 81
    // and scrolls nothing yet.
    if (cursor_.column > kTextColumns) new_line();
    draw_cell(cursor_, static_cast<unsigned char>(ch));
    ++cursor_.column;
  }
  if (end_line) new_line();
}

void TextConsole::fit(std::string_view text) {
  // 80 cells at column 1, 0 at column 81.
  const auto left = static_cast<std::size_t>(kTextColumns + 1 - cursor_.column);
  if (cursor_.column != 1 && text.size() > left) new_line();
}

void TextConsole::new_line() {
  cursor_.column = 1;
  if (cursor_.row < kScrollRows) {
    ++cursor_.row;
  } else {
    scroll_up();
  }
}

void TextConsole::scroll_up() {
  // Pixel rows 16..463 move up by one cell, graphics included; row 29 is cleared.
  pixels_.move_rows(kCellHeight, 0, (kScrollRows - 1) * kCellHeight);
  clear_row(kScrollRows);
}

void TextConsole::draw_cell(TextPosition at, unsigned char c) {
  const int x0 = pixel_x(at.column);
  const int y0 = pixel_y(at.row);
  std::array<PaletteIndex, kCellWidth> line{};
  for (int r = 0; r < kCellHeight; ++r) {
    const std::uint8_t bits = glyph_row(c, r);
    for (int b = 0; b < kCellWidth; ++b) {
      line[static_cast<std::size_t>(b)] = (bits & (0x80 >> b)) ? kInk : kPaper;
    }
    pixels_.write_row(y0 + r, x0, line);
  }
}

void TextConsole::invert_cell(TextPosition at) {
  const int x0 = pixel_x(at.column);
  const int y0 = pixel_y(at.row);
  for (int y = y0; y < y0 + kCellHeight; ++y) {
    for (int x = x0; x < x0 + kCellWidth; ++x) {
      // Inverting twice restores the cell, since 15 - (15 - c) is c; no copy of the pixels is
      // needed.
      pixels_.set(x, y, static_cast<PaletteIndex>(15 - pixels_.at(x, y)));
    }
  }
}

void TextConsole::clear_row(int row) {
  pixels_.fill(0, pixel_y(row), kWidth - 1, pixel_y(row) + kCellHeight - 1, kPaper);
}

}  // namespace screen
