// The window's scale from what the compositor says, and its pixels drawn at that scale:
// each a whole block of device pixels of its palette colour.
#include "window_scale.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/palette.hpp"
#include "scaled_pixels.hpp"

namespace screen::wayland {

void PrintTo(const WindowScale& s, std::ostream* os) {
  *os << "factor " << s.factor << ", " << s.logical_width << " x " << s.logical_height
      << (s.viewport ? " through a viewport" : " by the buffer scale");
}

namespace {

TEST(WindowScale, EachPixelABlockOfTheRoundedScaleWithTheFinestHintFirst) {
  constexpr std::optional<int> kNone;
  struct Case {
    const char* what;
    // fractional scale, preferred buffer scale, outputs' scale, viewporter, buffer scale
    ScaleHints hints;
    WindowScale want;
  } cases[] = {
      {"nothing said yet", {kNone, kNone, 0, false, true}, {1, 640, 480, false}},
      {"an output at 2", {kNone, kNone, 2, false, true}, {2, 640, 480, false}},
      {"without buffer scales, buffers as large as the window",
       {kNone, kNone, 2, false, false},
       {1, 640, 480, false}},
      {"the preferred buffer scale over the outputs'",
       {kNone, 1, 2, false, true},
       {1, 640, 480, false}},
      {"125 %: blocks of 1, the window smaller in the layout",
       {150, kNone, 2, true, true},
       {1, 512, 384, true}},
      {"150 %: blocks of 2, 1280 x 960 device pixels to the nearest logical unit",
       {180, kNone, 2, true, true},
       {2, 853, 640, true}},
      {"200 % as a fractional scale", {240, kNone, 0, true, true}, {2, 640, 480, true}},
      {"175 %", {210, kNone, 0, true, true}, {2, 731, 549, true}},
      {"250 %: halves round up", {300, kNone, 0, true, true}, {3, 768, 576, true}},
      {"a fractional scale without a viewporter: the integer one",
       {180, kNone, 2, false, true},
       {2, 640, 480, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choose_scale(c.hints), c.want);
  }
}

// Neighbouring pixels all differ, so a block one device pixel too wide or a row shifted
// shows; the blocks of the last column and row reach the buffer's end.
TEST(ScaledPixels, EachPixelIsAWholeBlockOfItsColour) {
  auto pixels = std::make_unique<Framebuffer>();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels->set(x, y, static_cast<PaletteIndex>((x + 3 * y) & 15));
    }
  }
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    const int width = kWidth * scale, height = kHeight * scale;
    constexpr std::uint32_t kGuard = 0xDEADBEEFu;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height + 1, kGuard);
    convert_scaled(*pixels, kDefaultPalette, out.data(), scale);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t want = kDefaultPalette[pixels->published_at(x / scale, y / scale)];
        const std::uint32_t got = out[static_cast<std::size_t>(y) * width + x];
        if (got != want && ++wrong <= 5) {
          ADD_FAILURE() << "device pixel (" << x << ", " << y << "): 0x" << std::hex << got
                        << ", want 0x" << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.back(), kGuard) << "written past the buffer";
  }
}

}  // namespace
}  // namespace screen::wayland
