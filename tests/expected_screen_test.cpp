// The comparison every picture test relies on: were it to find no difference where there
// is one, every such test would pass on any screen.
#include "expected_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/palette.hpp"
#include "headless/headless.hpp"

namespace {

TEST(ExpectedScreen, DifferenceFromTheScreenNamesEveryWrongPixel) {
  screen::HeadlessScreen headless;
  headless.screen().set_screen_mode(screen::kVgaMode);
  headless.screen().plot_pixel(5, 7, 2);
  expected::Picture want;
  want.set(639, 479, 12);  // the last pixel of the last word
  EXPECT_EQ(expected::difference(want, headless.pixels()),
            "2 pixels differ, within columns 5..639, rows 7..479; the first:\n"
            "  (5, 7): want index 0 (000000), screen shows 00AA00 (index 2)\n"
            "  (639, 479): want index 12 (FF5555), screen shows 000000 (index 0)\n");

  headless.screen().plot_pixel(639, 479, 12);
  want.set(5, 7, 2);
  EXPECT_EQ(expected::difference(want, headless.pixels()), "");
}

// A part of a window, read back on its own: only the pixels of the picture under it count,
// and an area that is not wholly on the screen shows nothing.
TEST(ExpectedScreen, AnAreaShowsWhatThePictureHasUnderIt) {
  expected::Picture want;
  want.fill(10, 20, 12, 21, 4);  // 3 x 2 red, at (10, 20)
  const std::uint32_t red = screen::kDefaultPalette[4], black = screen::kDefaultPalette[0];
  std::vector<std::uint32_t> area = {black, red, red, red, black, black, red, red, red, black};
  const expected::XrgbView view{5, 2, area};
  EXPECT_TRUE(expected::shows_in(want, 9, 20, view));
  EXPECT_FALSE(expected::shows_in(want, 10, 20, view)) << "one column off";
  EXPECT_FALSE(expected::shows_in(want, 9, 19, view)) << "one row off";
  area[7] = black;  // one pixel of the red
  EXPECT_FALSE(expected::shows_in(want, 9, 20, view));
  EXPECT_FALSE(expected::shows_in(want, 636, 20, expected::XrgbView{5, 2, area}))
      << "off the right";
  EXPECT_FALSE(expected::shows_in(want, 9, 20, expected::XrgbView{5, 3, area})) << "too few pixels";
}

}  // namespace
