#include "frame.hpp"

#include <algorithm>
#include <cmath>

namespace colour_pattern {

namespace {

using screen::PaletteIndex;

// Entries the cycle visits: 1..floor(count). A count below 1 keeps restarting at
// entry 1, so it behaves as 1.
int cycle_length(float colour_count) {
  if (!(colour_count >= 1.0f)) return 1;
  return static_cast<int>(std::floor(std::min(colour_count, kMaxColours)));
}

// Box width from the unrounded count, in double as the bar is defined.
float box_width(float colour_count) {
  return static_cast<float>(std::floor(640.0 / static_cast<double>(colour_count)));
}

}  // namespace

void draw_frame(screen::Screen& screen, const ColourTable& table, float colour_count) {
  draw_stripes(screen, table, colour_count);
  draw_palette_bar(screen, table, colour_count);
}

void draw_stripes_plot_by_plot(screen::Screen& screen, const ColourTable& table,
                               float colour_count) {
  float cycle_pos = 0.0f;
  for (float y = kStripeTop; y <= kStripeBottom; y += 1.0f) {
    for (float x = 0.0f; x <= kPlotsPerRow - 1; x += 1.0f) {
      cycle_pos += 1.0f;
      if (cycle_pos > colour_count) cycle_pos = 1.0f;
      const float pixel_colour = entry(table, cycle_pos);
      screen.plot_pixel(x, y, screen::round_half_even(pixel_colour));
    }
  }
}

void draw_stripes(screen::Screen& screen, const ColourTable& table, float colour_count) {
  // Pixel (x, y) shows entry ((y - 1) * 641 + x) mod n + 1: each row is a window
  // into the colour list repeated, starting 641 mod n entries after the row above.
  const int n = cycle_length(colour_count);
  std::array<PaletteIndex, screen::kWidth + 640> repeated;
  for (int j = 0; j < static_cast<int>(repeated.size()); ++j) {
    repeated[static_cast<std::size_t>(j)] =
        screen::palette_index(table[static_cast<std::size_t>(j % n + 1)]);
  }
  int start = 0;
  for (int y = kStripeTop; y <= kStripeBottom; ++y) {
    screen.plot_row(y, 0, std::span<const PaletteIndex>(&repeated[static_cast<std::size_t>(start)],
                                                        screen::kWidth));
    start = (start + kPlotsPerRow) % n;
  }
}

void draw_palette_bar_box_by_box(screen::Screen& screen, const ColourTable& table,
                                 float colour_count) {
  float bar_left = 0.0f;
  const float last = colour_count;
  for (float k = 1.0f; k <= last; k += 1.0f) {
    const float w = box_width(colour_count);
    screen.fill_box(bar_left, kBarTop, bar_left + w, kBarBottom,
                    screen::round_half_even(entry(table, k)));
    bar_left += w;
  }
}

void draw_palette_bar(screen::Screen& screen, const ColourTable& table, float colour_count) {
  // Every visible bar row is the same: lay the boxes out on one row, later boxes
  // painting the column they share with the one before, then copy it down.
  std::array<PaletteIndex, screen::kWidth> row{};
  int painted = 0;  // columns 0..painted-1 are covered by some box
  const float w = box_width(colour_count);
  const float last = colour_count;
  float bar_left = 0.0f;
  for (float k = 1.0f; k <= last && bar_left <= screen::kWidth - 1; k += 1.0f) {
    const int left = static_cast<int>(bar_left);
    const int right = static_cast<int>(std::min(bar_left + w, float(screen::kWidth - 1)));
    std::fill(&row[static_cast<std::size_t>(left)], &row[static_cast<std::size_t>(right)] + 1,
              screen::palette_index(entry(table, k)));
    painted = right + 1;
    bar_left += w;
  }
  if (painted == 0) return;
  const std::span<const PaletteIndex> boxes(row.data(), static_cast<std::size_t>(painted));
  for (int y = kBarTop; y < screen::kHeight; ++y) screen.plot_row(y, 0, boxes);
}

}  // namespace colour_pattern
