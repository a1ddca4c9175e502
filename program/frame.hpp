#pragma once
// One frame of the picture: the stripe pattern in pixel rows 1..400, where
// consecutive plots step through the colour list, and the palette bar in rows 401..479.
#include <cstdint>

#include "program_state.hpp"
#include "screen.hpp"

namespace colour_pattern {

inline constexpr int kStripeTop = 1;
inline constexpr int kStripeBottom = 400;
inline constexpr int kPlotsPerRow = 641;  // columns 0..640; column 640 is off screen
inline constexpr int kBarTop = 401;
inline constexpr int kBarBottom = 480;  // one below the screen; clamped to 479

// draw_stripes, then draw_palette_bar.
void draw_frame(screen::Screen& screen, const ColourTable& table, float colour_count);
// The stripe pattern, rows kStripeTop..kStripeBottom: one whole row per plot_row.
void draw_stripes(screen::Screen& screen, const ColourTable& table, float colour_count);
// The palette bar, rows kBarTop..479: one box per entry of the cycle; none for a count
// below 1.
void draw_palette_bar(screen::Screen& screen, const ColourTable& table, float colour_count);

// The main cycle's frames: draw_frame, except that a frame is skipped when it would
// change no pixel, because its table and count are the last ones drawn on this screen
// and no pixel has changed since. A still picture redrawn then costs a compare of the
// table instead of a read of every row.
class FrameDrawer {
 public:
  void draw(screen::Screen& screen, const ColourTable& table, float colour_count);

 private:
  const screen::Screen* drawn_on_ = nullptr;
  std::uint64_t generation_ = 0;  // the screen's pixel generation after that frame
  ColourTable table_{};
  float colour_count_ = 0;
};

}  // namespace colour_pattern
