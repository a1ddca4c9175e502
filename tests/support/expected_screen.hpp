#pragma once
// What the screen must show, as 640 x 480 palette indices: built from fills and text
// cells, or from the closed form of a frame, and compared with what is shown, either the
// headless screen's published pixels or the window's 0x00RRGGBB pixels through the
// default palette.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/framebuffer.hpp"
#include "program_state.hpp"

namespace expected {

using screen::PaletteIndex;

class Picture {
 public:
  Picture();  // all black
  // What the screen shows now: its published pixels.
  static Picture published(const screen::Framebuffer& fb);
  Picture& copy_published(const screen::Framebuffer& fb);

  PaletteIndex at(int x, int y) const { return pixels_[screen::Framebuffer::index(x, y)]; }
  void set(int x, int y, PaletteIndex colour) {
    pixels_[screen::Framebuffer::index(x, y)] = colour;
  }
  // Row-major, as the framebuffer lays them out.
  std::span<const PaletteIndex> pixels() const { return pixels_; }

  // Columns x1..x2 of rows y1..y2, both ends included, clipped to the screen.
  Picture& fill(int x1, int y1, int x2, int y2, PaletteIndex colour);
  // Characters from text cell (row, column), 1-based, in the console font: glyph pixels
  // 15, the rest of each cell 0.
  Picture& text(int row, int column, std::string_view characters);
  // The block cursor: the cell's colours inverted.
  Picture& block_cursor(int row, int column);
  // Text row `row` black.
  Picture& clear_text_row(int row);

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::vector<PaletteIndex> pixels_;
};

// Palette indices of colours 1..n of the automatic fill: 1..15 in rotation.
std::vector<PaletteIndex> auto_colours(int n);
// Entries 1..floor(count) of `table` as drawn: rounded, halves to even, then AND 15.
std::vector<PaletteIndex> drawn_colours(const colour_pattern::ColourTable& table, float count);

// The frame of colours 1..n (n = colours.size() = floor(count), count in [1, 640]) drawn
// over `before`. Pixel (x, y) of rows 1..400 shows colour ((y - 1) * 641 + x) mod n + 1;
// rows 401..479 hold n boxes w = floor(640 / count) wide, box k over columns (k - 1)w .. kw,
// the later box painting the column two share. Row 0 and the bar rows right of the last
// box keep what `before` shows there.
Picture frame(std::span<const PaletteIndex> colours, float count, Picture before = {});
Picture frame(const colour_pattern::ColourTable& table, float count, Picture before = {});
// The frame of the automatic colours for colour count `count`.
Picture auto_frame(float count, Picture before = {});

// The count prompt on a cleared screen, with `typed` echoed and the block cursor after it.
Picture count_prompt(std::string_view typed = "");
// The manual entry at colour 1's value prompt on a cleared screen: row 1 holds the count
// prompt with `count` typed, row 2 "Color 1    ? " with `typed` echoed and the block
// cursor after it (typing starts in column 14).
Picture first_value_prompt(std::string_view count, std::string_view typed = "");
// `shown` with the end prompt over it: text row 30 cleared, "Press any key to continue"
// from column 1.
Picture end_prompt(Picture shown);

// A window's pixels as 0x00RRGGBB, row-major, read at `scale` device pixels per window
// pixel along each side: each window pixel is a scale x scale block of them.
struct XrgbView {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> pixels;
  int scale = 1;
};

// Empty when what is shown is exactly `want`; otherwise a readable account of the
// difference: how many pixels are wrong, their bounding box and the first few, each with
// the palette index wanted and the colour shown (for a window read at a scale, the first
// device pixel of the block that is not the wanted colour).
std::string difference(const Picture& want, const screen::Framebuffer& screen);
std::string difference(const Picture& want, const XrgbView& window);
// Whether `area`, the part of a window whose top left pixel is (left, top), shows exactly
// what `want` has there: a few text cells read back cost a fraction of the whole window.
bool shows_in(const Picture& want, int left, int top, const XrgbView& area);

}  // namespace expected
