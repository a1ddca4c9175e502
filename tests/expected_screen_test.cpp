// The comparison every picture test relies on: were it to find no difference where there
// is one, every such test would pass on any screen.
#include "expected_screen.hpp"

#include <gtest/gtest.h>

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

}  // namespace
