#pragma once
// The screen runtime as a program sees it: a 640 x 480 screen of 16 palette colours
// with a text cursor, number entry, a key queue and an end prompt.
//
// All operations are called from the program's thread. The program is handed its
// Screen by a host (host.hpp), which shows the pixels and fills the key queue. What a
// screen holds stays behind this face: the program compiles no key queue, no threads.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/palette.hpp"
#include "core/screen_size.hpp"

namespace screen {

inline constexpr int kVgaMode = 12;  // 640 x 480, 16 colours

// Whether print_text ends the row after its text: EndLine::yes moves the cursor to
// column 1 of the next row, EndLine::no leaves it just after the text.
enum class EndLine : bool { no, yes };

class Screen {
 public:
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Mode 12: every pixel 0, default palette, cursor at row 1, column 1. Other modes are ignored.
  void set_screen_mode(int mode);
  void print_text(std::string_view text, EndLine end_line);
  // Reads one number typed at the cursor into `target`, then ends the row.
  void input_number(float& target);
  // The oldest queued key: "" when none, one character, or "\0" + code. Sleeps until a
  // key comes only when none is queued and the pass before drew nothing: the
  // still-picture rule (screen.cpp).
  std::string poll_key();
  // Shows "Press any key to continue" on row 30, waits for a key, exits with code 0.
  [[noreturn]] void end_program();

  // Coordinates and colour are rounded to nearest, halves to even; off-screen plots are ignored.
  void plot_pixel(float x, float y, float colour);
  // Inclusive corners in any order, clamped to the screen; a box wholly off screen is ignored.
  void fill_box(float x1, float y1, float x2, float y2, float colour);
  void clear_screen();
  void fit_text(std::string_view text);

  // Fast path for whole rows of already rounded colours: pixels x0.. of row y, which
  // must lie on screen. Same result as plotting them one by one, left to right.
  void plot_row(int y, int x0, std::span<const PaletteIndex> colours);

  // Grows whenever a pixel changes: the same reading twice means nothing was drawn
  // differently in between, so a frame drawn then with the same colours changed nothing.
  std::uint64_t pixel_generation() const;

 private:
  friend class HostedScreen;  // makes the one Screen of a host and is the host's side of it
  // What the screen holds and the host it calls, owned by its HostedScreen (host.hpp).
  struct Parts;
  explicit Screen(Parts& parts) : parts_(parts) {}

  Parts& parts_;
};

// The decimal text of a number as the screen prints it: " 1", " 640", "-2.5", " 1.5E+07".
std::string format_number(float value);

// A coordinate or colour rounded to the nearest integer, halves to even.
// Branch-free, so loops over many colours vectorise.
inline float round_half_even(float value) {
  // Adding 2^23 leaves no fraction bits, so the FPU's default rounding (to nearest,
  // ties to even) does the work; singles of 2^23 and above are whole already.
  constexpr float kNoFractionBits = 8388608.0f;
  const float magnitude = std::fabs(value);
  const float rounded =
      magnitude < kNoFractionBits ? (magnitude + kNoFractionBits) - kNoFractionBits : magnitude;
  return std::copysign(rounded, value);
}

// `colour` rounded, then AND 15 as a two's-complement integer.
inline PaletteIndex palette_index(float colour) {
  // Singles of 2^31 and above are multiples of 256, so their low four bits are 0 (NaN too).
  const float magnitude = std::fabs(round_half_even(colour));
  const float whole = magnitude < 2147483648.0f ? magnitude : 0.0f;
  const auto bits = static_cast<std::int32_t>(whole);
  return static_cast<PaletteIndex>((std::signbit(colour) ? -bits : bits) & 15);
}

}  // namespace screen
