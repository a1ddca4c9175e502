#pragma once
// The screen runtime as the colour-pattern program sees it: a 640 x 480 screen of
// 16 palette colours with a text cursor, number entry, a key queue and an end prompt.
//
// All operations are called from the program's thread. A ScreenHost (the SDL window
// or the headless test host) shows the pixels and fills the key queue.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/framebuffer.hpp"
#include "core/key_queue.hpp"
#include "core/text_console.hpp"

namespace screen {

inline constexpr int kVgaMode = 12;  // 640 x 480, 16 colours

// 0xRRGGBB of each palette index in the standard default palette.
inline constexpr std::array<std::uint32_t, 16> kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What the runtime needs from whatever shows the screen and delivers the keys.
// Called on the program's thread, never per pixel.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The program waits for a key: return once the queue holds one.
  virtual void await_key(const KeyQueue& keys) = 0;
  // After every poll_key: a host sharing its thread with the program lets its own
  // events run here.
  virtual void polled() {}
  // The screen changed in answer to a key: show it now rather than at the next refresh.
  virtual void show_now() {}
  // Ends the process; never returns.
  [[noreturn]] virtual void end_process(int exit_code) = 0;
};

class HeadlessScreen;

// Test seam: what the headless host watches besides the host contract. Only the
// headless host can attach one; a real host never sees these calls.
class ScreenWatch {
 public:
  virtual ~ScreenWatch() = default;
  virtual void polled() = 0;    // after every poll_key
  virtual void clearing() = 0;  // just before clear_screen wipes the screen
};

class Screen {
 public:
  explicit Screen(ScreenHost& host) : host_(host) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Mode 12: every pixel 0, default palette, cursor at row 1, column 1. Other modes are ignored.
  void set_screen_mode(int mode);
  void print_text(std::string_view text, bool end_line);
  // Reads one number typed at the cursor into `target`, then ends the row.
  void input_number(float& target);
  // The oldest queued key without waiting: "" when none, one character, or "\0" + code.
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
  void plot_row(int y, int x0, std::span<const PaletteIndex> colours) {
    pixels_.write_row(y, x0, colours);
  }

  // For hosts.
  const Framebuffer& pixels() const { return pixels_; }
  KeyQueue& keys() { return keys_; }
  TextPosition cursor() const { return console_.cursor(); }
  const std::array<std::uint32_t, 16>& palette() const { return kDefaultPalette; }

 private:
  friend class HeadlessScreen;  // attaches the watch, places the cursor

  Key wait_key();

  ScreenHost& host_;
  ScreenWatch* watch_ = nullptr;
  Framebuffer pixels_;
  TextConsole console_{pixels_};
  KeyQueue keys_;
  bool took_key_last_poll_ = false;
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
