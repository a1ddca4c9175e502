#pragma once
// The text layer over the framebuffer: 80 columns x 30 rows of 8x16 cells.
// Printing scrolls within rows 1..29; row 30 is only written when addressed directly.
#include <string_view>

#include "framebuffer.hpp"

namespace screen {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kScrollRows = 29;  // last row that printing reaches

struct TextPosition {
  int row = 1;     // 1..30
  int column = 1;  // 1..81; 81 means the row is full and the next character wraps
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

class TextConsole {
 public:
  explicit TextConsole(Framebuffer& pixels) : pixels_(pixels) {}

  TextPosition cursor() const { return cursor_; }
  void locate(TextPosition at) { cursor_ = at; }
  void home() { cursor_ = {}; }

  // Prints the characters (code page 437 bytes) at the cursor, wrapping after column 80.
  void print(std::string_view text, bool end_line);
  // Moves to column 1 of the next row first when `text` does not fit on this one.
  void fit(std::string_view text);
  // Column 1 of the next row, scrolling rows 2..29 up when the cursor is on row 29.
  void new_line();

  void draw_cell(TextPosition at, unsigned char c);
  void invert_cell(TextPosition at);  // colour c becomes 15 - c in all 128 pixels
  void clear_row(int row);

 private:
  void scroll_up();

  Framebuffer& pixels_;
  TextPosition cursor_;
};

}  // namespace screen
