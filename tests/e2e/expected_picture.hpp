#pragma once
// What the window should show, as 640 x 480 palette indices, and the comparison
// with the window's real pixels through the default palette.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/framebuffer.hpp"
#include "x_display.hpp"

namespace e2e {

class ExpectedPicture {
 public:
  ExpectedPicture();  // all black

  screen::PaletteIndex at(int x, int y) const { return pixels_[screen::Framebuffer::index(x, y)]; }
  void set(int x, int y, screen::PaletteIndex colour) { pixels_[screen::Framebuffer::index(x, y)] = colour; }

  // Columns x1..x2 of rows y1..y2, both ends included, clipped to the screen.
  ExpectedPicture& fill(int x1, int y1, int x2, int y2, screen::PaletteIndex colour);
  // Characters from text cell (row, column), 1-based, with the embedded font: glyph
  // pixels 15, the rest of each cell 0.
  ExpectedPicture& text(int row, int column, std::string_view characters);
  // The block cursor: the cell's colours inverted.
  ExpectedPicture& block_cursor(int row, int column);
  // Clears text row `row` to black.
  ExpectedPicture& clear_text_row(int row);

 private:
  std::vector<screen::PaletteIndex> pixels_;
};

// The palette index the program gives colour i of the automatic fill: 1..15 in rotation.
screen::PaletteIndex auto_colour(int i);
// Palette indices of colours 1..n of the automatic fill.
std::vector<screen::PaletteIndex> auto_colours(int n);

// The colour-pattern frame over a black screen: row 0 black; pixel (x, y) of rows
// 1..400 shows colour ((y - 1) * 641 + x) mod n + 1; the bar of n boxes w = floor(640 /
// count) wide in rows 401..479, box k over columns (k - 1)w .. kw (the later box
// painting the shared column); black right of the bar. n = colours.size() = floor(count).
ExpectedPicture pattern_picture(std::span<const screen::PaletteIndex> colours, float count);

// The first prompt on a fresh screen, with `typed` echoed and the block cursor after it.
ExpectedPicture count_prompt_picture(std::string_view typed = "");

// The manual entry at colour 1's value prompt on a cleared screen: row 1 holds the count
// prompt with `count` typed, row 2 "Color 1    ? " with `typed` echoed and the block
// cursor after it (typing starts in column 14).
ExpectedPicture first_value_prompt_picture(std::string_view count, std::string_view typed = "");

// `shown` with the end prompt over it: text row 30 cleared, "Press any key to continue"
// from column 1.
ExpectedPicture end_prompt_picture(ExpectedPicture shown);

// Empty when the window shows exactly `expected`; otherwise a readable account of the
// difference: the number of wrong pixels, their bounding box and the first few.
std::string describe_difference(const ExpectedPicture& expected, const RgbImage& window);

}  // namespace e2e
