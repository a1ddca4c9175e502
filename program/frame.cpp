#include "frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Palette indices of entries 1..n, rounded once per frame: slot j holds entry j + 1.
struct Colours {
  std::array<PaletteIndex, kTableEntries - 1> index;
  int n;
};

Colours rounded_colours(const ColourTable& table, float colour_count) {
  Colours colours;
  const int n = cycle_length(colour_count);
  colours.n = n;
  for (int j = 0; j < n; ++j) {
    colours.index[static_cast<std::size_t>(j)] =
        screen::palette_index(table[static_cast<std::size_t>(j + 1)]);
  }
  return colours;
}

}  // namespace

void draw_frame(screen::Screen& screen, const ColourTable& table, float colour_count) {
  draw_stripes(screen, table, colour_count);
  draw_palette_bar(screen, table, colour_count);
}

void draw_stripes(screen::Screen& screen, const ColourTable& table, float colour_count) {
  const Colours colours = rounded_colours(table, colour_count);
  // Pixel (x, y) shows entry ((y - 1) * 641 + x) mod n + 1: each row is a window
  // into the colour list repeated, starting 641 mod n entries after the row above.
  std::array<PaletteIndex, screen::kWidth + 640> repeated;
  const std::size_t period = static_cast<std::size_t>(colours.n);
  std::memcpy(repeated.data(), colours.index.data(), period);
  for (std::size_t done = period; done < repeated.size(); done *= 2) {
    std::memcpy(&repeated[done], repeated.data(), std::min(done, repeated.size() - done));
  }
  const int step = kPlotsPerRow % colours.n;
  int start = 0;
  for (int y = kStripeTop; y <= kStripeBottom; ++y) {
    screen.plot_row(
        y, 0,
        std::span<const PaletteIndex>(&repeated[static_cast<std::size_t>(start)], screen::kWidth));
    start += step;
    if (start >= colours.n) start -= colours.n;
  }
}

void draw_palette_bar(screen::Screen& screen, const ColourTable& table, float colour_count) {
  // Every visible bar row is the same: lay the boxes out on one row, later boxes
  // painting the column they share with the one before, then copy it down.
  if (!(colour_count >= 1.0f)) return;
  const Colours colours = rounded_colours(table, colour_count);
  const int w = static_cast<int>(box_width(colour_count));
  // Box k covers columns (k - 1) * w .. k * w; the column two boxes share goes to the later one.
  const int n = colours.n;
  const int painted = std::min(n * w, screen::kWidth - 1) + 1;
  std::array<PaletteIndex, screen::kWidth> row;
  for (int x = 0, box = 0, next_left = w; x < painted; ++x) {
    if (x == next_left && box < n - 1) {
      ++box;
      next_left += w;
    }
    row[static_cast<std::size_t>(x)] = colours.index[static_cast<std::size_t>(box)];
  }
  const std::span<const PaletteIndex> boxes(row.data(), static_cast<std::size_t>(painted));
  for (int y = kBarTop; y < screen::kHeight; ++y) screen.plot_row(y, 0, boxes);
}

void FrameDrawer::draw(screen::Screen& screen, const ColourTable& table, float colour_count) {
  // Equal values draw equal pictures (0 and -0 round alike); a NaN is never equal, so
  // it is drawn again, which is merely slower.
  const bool same_frame = drawn_on_ == &screen && generation_ == screen.pixel_generation() &&
                          colour_count_ == colour_count && table_ == table;
  if (same_frame) return;
  draw_frame(screen, table, colour_count);
  drawn_on_ = &screen;
  generation_ = screen.pixel_generation();
  table_ = table;
  colour_count_ = colour_count;
}

}  // namespace colour_pattern
