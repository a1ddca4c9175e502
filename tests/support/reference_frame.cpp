/*
 * Draws a whole frame one plot and one box at a time on a private headless screen, which first
 * takes over the preceding picture, then hands back what that screen has published.
 */
#include "reference_frame.hpp"

#include <cmath>

#include "frame.hpp"
#include "unshared_work.hpp"

namespace reference {

namespace {

void draw_stripes_plot_by_plot(screen::Screen& screen, const colour_pattern::ColourTable& table,
                               float colour_count) {
  // Runs on from row to row without a reset, so a row starts at the entry after the one that ended
  // the row above.
  float cycle_pos = 0.0f;
  for (float y = colour_pattern::kStripeTop; y <= colour_pattern::kStripeBottom; y += 1.0f) {
    for (float x = 0.0f; x <= colour_pattern::kPlotsPerRow - 1; x += 1.0f) {
      cycle_pos += 1.0f;
      // The step comes before this test, so entry 0 is never read: a count of 3 gives 1, 2, 3, 1,
      // and 2.5 gives 1, 2, 1.
      if (cycle_pos > colour_count) cycle_pos = 1.0f;
      const float pixel_colour = colour_pattern::entry(table, cycle_pos);
      screen.plot_pixel(x, y, screen::round_half_even(pixel_colour));
    }
  }
}

void draw_palette_bar_box_by_box(screen::Screen& screen, const colour_pattern::ColourTable& table,
                                 float colour_count) {
  float bar_left = 0.0f;
  const float last = colour_count;
  for (float k = 1.0f; k <= last; k += 1.0f) {
    // Box width from the unrounded count, in double.
    const float w = static_cast<float>(std::floor(640.0 / static_cast<double>(colour_count)));
    screen.fill_box(bar_left, colour_pattern::kBarTop, bar_left + w, colour_pattern::kBarBottom,
                    screen::round_half_even(colour_pattern::entry(table, k)));
    // The next box starts on this one's right edge and repaints that column. For a count of 7 the
    // width is 91 and the last box ends at 637, leaving the columns beyond it as they were.
    bar_left += w;
  }
}

}  // namespace

void draw_frame_plot_by_plot(screen::Screen& screen, const colour_pattern::ColourTable& table,
                             float colour_count) {
  draw_stripes_plot_by_plot(screen, table, colour_count);
  draw_palette_bar_box_by_box(screen, table, colour_count);
}

const expected::Picture& LiteralFrames::draw(const colour_pattern::ColourTable& table,
                                             float colour_count, const expected::Picture& before) {
  // The screen is this object's alone and the test's oracle, not what it tests.
  const unshared::UnsharedWork unshared;
  screen::Screen& screen = headless_.screen();
  const std::span<const screen::PaletteIndex> previous = before.pixels();
  for (int y = 0; y < screen::kHeight; ++y) {
    // Pixels the drawing does not reach must come from `before`, not from the last call's frame,
    // which this screen still holds.
    screen.plot_row(y, 0, previous.subspan(screen::Framebuffer::index(0, y), screen::kWidth));
  }
  draw_frame_plot_by_plot(screen, table, colour_count);
  return shown_.copy_published(headless_.pixels());
}

}  // namespace reference
