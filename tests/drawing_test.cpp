// Pixels: the screen mode, single plots and filled boxes, with their rounding and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "headless/headless.hpp"

namespace {

using screen::EndLine;
using screen::HeadlessScreen;

// GoogleTest builds a new fixture for each test, so no screen state passes from one test to the
// next. SetUp enters the mode first, which gives the pixel counts below an all-black start.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { s().set_screen_mode(screen::kVgaMode); }
  screen::Screen& s() { return headless.screen(); }
  int count_of(screen::PaletteIndex colour) const {
    int n = 0;
    for (int y = 0; y < screen::kHeight; ++y)
      for (int x = 0; x < screen::kWidth; ++x) n += headless.pixel(x, y) == colour;
    return n;
  }
  HeadlessScreen headless;
};

TEST_F(Drawing, ScreenModeBlackensEveryPixelAndHomesTheCursor) {
  // Dirties the pixels and moves the cursor first; otherwise the checks below would pass even if
  // the second mode change did nothing.
  s().fill_box(0, 0, 639, 479, 9);
  s().print_text("abc", EndLine::yes);
  s().set_screen_mode(screen::kVgaMode);
  EXPECT_EQ(count_of(0), screen::kPixelCount);
  EXPECT_EQ(headless.cursor(), (screen::TextPosition{1, 1}));
  EXPECT_EQ(headless.palette()[6], 0xAA5500u);
  EXPECT_EQ(headless.palette()[15], 0xFFFFFFu);
}

struct PlotCase {
  float x, y, colour;
  int want_x, want_y;  // -1: nothing drawn
  int want_colour;
};

// Rounding comes before clipping: 639.4 becomes 639 and is drawn, 639.5 becomes 640 and is not,
// while -0.5 becomes 0 and still lands on the screen. The colour is rounded the same way and then
// keeps its low four bits, so 17 gives 1 and -1 gives 15.
TEST_F(Drawing, PlotRoundsHalvesToEvenClipsAndMasksTheColour) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const PlotCase cases[] = {
      {2.5f, 3.5f, 1, 2, 4, 1},
      {3.5f, 2.5f, 1, 4, 2, 1},
      {10.4f, 10.6f, 1, 10, 11, 1},
      {-0.5f, -0.5f, 1, 0, 0, 1},
      {639.4f, 479.4f, 1, 639, 479, 1},
      {639.5f, 5, 1, -1, -1, 0},
      {640, 5, 1, -1, -1, 0},
      {5, 479.5f, 1, -1, -1, 0},
      {5, 480, 1, -1, -1, 0},
      {-0.6f, 5, 1, -1, -1, 0},
      {5, -1, 1, -1, -1, 0},
      {1e30f, 5, 1, -1, -1, 0},
      {nan, 5, 1, -1, -1, 0},
      {7, 7, 2.5f, 7, 7, 2},
      {7, 7, 3.5f, 7, 7, 4},
      {7, 7, 14.5f, 7, 7, 14},
      {7, 7, 0.5f, 7, 7, 0},
      {7, 7, 17, 7, 7, 1},
      {7, 7, -1, 7, 7, 15},
      {7, 7, 255, 7, 7, 15},
      {7, 7, 1e30f, 7, 7, 0},
  };
  for (const PlotCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "plot " << c.x << "," << c.y << " colour " << c.colour);
    s().set_screen_mode(screen::kVgaMode);
    s().plot_pixel(12, 12, 5);  // a marker that must survive every case
    s().plot_pixel(c.x, c.y, c.colour);
    if (c.want_x < 0) {
      EXPECT_EQ(count_of(0), screen::kPixelCount - 1);
    } else {
      EXPECT_EQ(headless.pixel(c.want_x, c.want_y), c.want_colour);
      // All pixels but the marker are black, less one more when the plot leaves a colour other
      // than 0. A colour of 0.5 rounds to 0, so there only the marker is missing from the count.
      EXPECT_EQ(count_of(0), screen::kPixelCount - 1 - (c.want_colour != 0));
    }
    EXPECT_EQ(headless.pixel(12, 12), 5);
  }
}

struct BoxCase {
  float x1, y1, x2, y2;
  int left, top, right, bottom;  // expected covered pixels; left < 0: nothing
};

TEST_F(Drawing, FillBoxOrdersRoundsAndClampsItsCorners) {
  const BoxCase cases[] = {
      {10, 20, 30, 40, 10, 20, 30, 40},
      {30, 40, 10, 20, 10, 20, 30, 40},          // corners out of order
      {2.5f, 3.5f, 5.5f, 6.5f, 2, 4, 6, 6},      // halves to even
      {-50, -50, 10, 10, 0, 0, 10, 10},          // partly off, top left
      {600, 401, 700, 480, 600, 401, 639, 479},  // partly off, bottom right
      {-1e30f, -1e30f, 1e30f, 1e30f, 0, 0, 639, 479},
      {640, 0, 700, 10, -1, 0, 0, 0},   // wholly right of the screen
      {0, 480, 10, 500, -1, 0, 0, 0},   // wholly below
      {-20, -20, -1, -1, -1, 0, 0, 0},  // wholly above and left
      {5, 5, 5, 5, 5, 5, 5, 5},         // a single pixel
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "box " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    s().set_screen_mode(screen::kVgaMode);
    s().fill_box(c.x1, c.y1, c.x2, c.y2, 18);  // 18 AND 15 = 2
    // Both corners belong to the box, hence the + 1: 2.5,3.5 to 5.5,6.5 covers columns 2 to 6 and
    // rows 4 to 6, 5 * 3 = 15 pixels.
    const int expected = c.left < 0 ? 0 : (c.right - c.left + 1) * (c.bottom - c.top + 1);
    // The area alone would accept a box of the right size in the wrong place, so two opposite
    // corners are checked as well.
    EXPECT_EQ(count_of(2), expected);
    if (c.left >= 0) {
      EXPECT_EQ(headless.pixel(c.left, c.top), 2);
      EXPECT_EQ(headless.pixel(c.right, c.bottom), 2);
    }
  }
}

TEST_F(Drawing, PublishedPixelsFollowEveryKindOfWrite) {
  // The window reads the published words; the program's own copy must never run ahead.
  s().fill_box(3, 3, 20, 9, 4);
  s().plot_pixel(7, 200, 11);
  const std::array<screen::PaletteIndex, 5> row = {1, 2, 3, 4, 5};
  s().plot_row(100, 13, row);
  s().print_text("Hi", EndLine::no);
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x)
      ASSERT_EQ(headless.pixels().published_at(x, y), headless.pixels().at(x, y)) << x << "," << y;
  // Two copies that both missed a write would still agree, so these show that the plot and the row
  // arrived. The row's five pixels start at column 13 and end at 17.
  EXPECT_EQ(headless.pixel(7, 200), 11);
  EXPECT_EQ(headless.pixel(17, 100), 5);
}

}  // namespace
