// The window's scale from what the compositor says: each of its pixels a whole block of
// device pixels, the finest hint first.
#include "window_scale.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace screen::wayland {

// Runs choose_scale over a table of compositor hints and compares the whole WindowScale it
// returns: block factor, logical size, viewport flag and buffer size. PrintTo spells out both
// sides when a comparison fails; gtest finds it by argument-dependent lookup, so it has to stay in
// the namespace of WindowScale and outside the unnamed one.
void PrintTo(const WindowScale& s, std::ostream* os) {
  *os << "factor " << s.factor << ", " << s.logical_width << " x " << s.logical_height
      << (s.viewport ? " through a viewport" : " by the buffer scale") << ", buffer "
      << s.buffer_width << " x " << s.buffer_height;
}

namespace {

// Fractional scales count in 120ths. 180 is 1.5, so blocks round to 2 and 640 pixels need 1280
// device pixels, or 853.3 units; 854 covers them and gives exactly 1281. At 210 (1.75) the height
// needs 548.6 units, but 549 to 551 give fractions of a device pixel, so 552 and 966 are expected.
TEST(WindowScale, EachPixelABlockOfTheRoundedScaleWithTheFinestHintFirst) {
  constexpr std::optional<int> kNone;
  struct Case {
    const char* what;
    // fractional scale, preferred buffer scale, outputs' scale, viewporter, buffer scale
    ScaleHints hints;
    WindowScale want;
  } cases[] = {
      {"nothing said yet", {kNone, kNone, 0, false, true}, {1, 640, 480, false, 640, 480}},
      {"an output at 2", {kNone, kNone, 2, false, true}, {2, 640, 480, false, 1280, 960}},
      {"without buffer scales, buffers as large as the window",
       {kNone, kNone, 2, false, false},
       {1, 640, 480, false, 640, 480}},
      {"the preferred buffer scale over the outputs'",
       {kNone, 1, 2, false, true},
       {1, 640, 480, false, 640, 480}},
      {"125 %: blocks of 1, the window smaller in the layout",
       {150, kNone, 2, true, true},
       {1, 512, 384, true, 640, 480}},
      {"150 %: blocks of 2, 853.3 units wide taken up to 854, a whole 1281 device pixels",
       {180, kNone, 2, true, true},
       {2, 854, 640, true, 1281, 960}},
      {"200 % as a fractional scale", {240, kNone, 0, true, true}, {2, 640, 480, true, 1280, 960}},
      {"175 %: the first lengths of whole device pixels",
       {210, kNone, 0, true, true},
       {2, 732, 552, true, 1281, 966}},
      {"250 %: halves round up", {300, kNone, 0, true, true}, {3, 768, 576, true, 1920, 1440}},
      {"a scale with no such length near: the first that covers",
       {121, kNone, 0, true, true},
       {1, 635, 480, true, 640, 484}},
      {"a fractional scale without a viewporter: the integer one",
       {180, kNone, 2, false, true},
       {2, 640, 480, false, 1280, 960}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure; the trace ends with the iteration, so rows don't pile up.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choose_scale(c.hints), c.want);
  }
}

}  // namespace
}  // namespace screen::wayland
