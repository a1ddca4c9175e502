#pragma once
// What the screen says, for those who cannot see it: the text console's rows read back
// from the published pixels, as a reader of the screen would, so that the page can give
// them to assistive technology. Pure, so it runs natively as well as in a page.
#include <array>
#include <cstdint>
#include <string>

#include "core/framebuffer.hpp"

namespace screen {

struct ScreenText {
  // The 30 rows, each ending in '\n', trailing blanks removed. A cell shows a character
  // when it holds that glyph in white on black, or inverted (under the block cursor);
  // any other cell (blank, graphics) reads as a blank.
  std::string rows;
  bool graphics = false;  // some cell holds more than a glyph: a picture is shown
  friend bool operator==(const ScreenText&, const ScreenText&) = default;
};

// Reads printable ASCII; builds its table of glyphs once.
class ScreenTextReader {
 public:
  ScreenTextReader();
  ScreenText read(const Framebuffer& pixels) const;

 private:
  struct Glyph {
    std::uint64_t top, bottom;  // the cell's 16 rows of 8 bits, 8 rows in each
    char c;
  };
  std::array<Glyph, 95> glyphs_{};  // the printable characters, from the space on
};

}  // namespace screen
