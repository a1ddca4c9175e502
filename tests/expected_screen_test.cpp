// The comparison every picture test relies on: were it to find no difference where there
// is one, every such test would pass on any screen.
#include "expected_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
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

// A window read at a scale: every device pixel of a window pixel's block counts, so one
// smoothed device pixel at a block's edge, a block shifted by one, or the picture at the
// wrong size is a difference.
TEST(ExpectedScreen, AWindowReadAtAScaleMatchesOnlyInWholeBlocks) {
  expected::Picture want;
  want.fill(0, 0, 0, 479, 1).set(639, 479, 12);  // blue column 0, light red last pixel
  // `want` at `scale`, drawn the way a window draws it, then changed by the case.
  const auto device = [&](int scale) {
    std::vector<std::uint32_t> pixels(std::size_t{640} * 480 * scale * scale);
    for (int y = 0; y < 480 * scale; ++y) {
      for (int x = 0; x < 640 * scale; ++x) {
        pixels[static_cast<std::size_t>(y) * 640 * scale + x] =
            screen::kDefaultPalette[want.at(x / scale, y / scale)];
      }
    }
    return pixels;
  };
  struct Case {
    const char* what;
    int drawn_at, read_at;
    std::function<void(std::vector<std::uint32_t>&)> change;
    std::string difference;
  } cases[] = {
      {"each pixel a 2 x 2 block", 2, 2, [](auto&) {}, ""},
      {"each pixel a 3 x 3 block", 3, 3, [](auto&) {}, ""},
      {"the last block's last device pixel smoothed", 2, 2, [](auto& p) { p.back() = 0x7F2A2A; },
       "1 pixels differ, within columns 639..639, rows 479..479; the first:\n"
       "  (639, 479): want index 12 (FF5555), window shows 7F2A2A (no palette colour)\n"},
      {"column 0's blocks one device pixel too narrow", 2, 2,
       [](auto& p) {
         for (int y = 0; y < 960; ++y) p[static_cast<std::size_t>(y) * 1280 + 1] = 0;
       },
       "480 pixels differ, within columns 0..0, rows 0..479; the first:\n"
       "  (0, 0): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 1): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 2): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 3): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 4): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 5): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 6): want index 1 (0000AA), window shows 000000 (index 0)\n"
       "  (0, 7): want index 1 (0000AA), window shows 000000 (index 0)\n"},
      {"drawn unscaled, read at 2", 1, 2, [](auto&) {}, "the window is 640 x 480, not 1280 x 960"},
      {"drawn at 2, read unscaled", 2, 1, [](auto&) {}, "the window is 1280 x 960, not 640 x 480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> pixels = device(c.drawn_at);
    c.change(pixels);
    EXPECT_EQ(expected::difference(
                  want, expected::XrgbView{640 * c.drawn_at, 480 * c.drawn_at, pixels, c.read_at}),
              c.difference);
  }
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
