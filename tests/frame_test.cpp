// One frame: the stripe pattern and the palette bar, pixel-exact.
#include <gtest/gtest.h>

#include "frame.hpp"
#include "reference_frame.hpp"
#include "headless/headless.hpp"
#include "main_cycle.hpp"
#include "picture.hpp"

namespace {

using colour_pattern::ColourTable;
using screen::HeadlessScreen;

ColourTable auto_table(float count) {
  colour_pattern::ProgramState state;
  state.colour_count = count;
  colour_pattern::fill_auto_colours(state);
  return state.colour_table;
}

// The program from start-up to its first frame, with `typed` answered at the prompt.
struct FirstFrame {
  std::string typed;
  float count;
};

void PrintTo(const FirstFrame& f, std::ostream* os) { *os << "typed \"" << f.typed << '"'; }

class StartUpPicture : public ::testing::TestWithParam<FirstFrame> {};

TEST_P(StartUpPicture, IsTheClosedFormPatternAndBar) {
  HeadlessScreen headless;
  headless.type(GetParam().typed + "\r");
  const auto result = headless.run(colour_pattern::run_program, 1);
  ASSERT_EQ(result.polls, 1);
  const auto want = picture::expected_frame(auto_table(GetParam().count), GetParam().count);
  EXPECT_EQ(picture::difference(picture::published(headless.pixels()), want), "");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StartUpPicture,
    ::testing::Values(FirstFrame{"1", 1}, FirstFrame{"2", 2}, FirstFrame{"3", 3},
                      FirstFrame{"2.5", 2.5f}, FirstFrame{"7", 7}, FirstFrame{"15", 15},
                      FirstFrame{"30", 30}, FirstFrame{"640", 640},
                      // clamped answers
                      FirstFrame{"0", 1}, FirstFrame{"-5", 1}, FirstFrame{"", 1},
                      FirstFrame{"641", 640}, FirstFrame{"1E+30", 640}));

TEST(Frame, BarOfAFractionalCountLeavesTheRestOfItsRowsUntouched) {
  HeadlessScreen headless;
  headless.screen().fill_box(0, 0, 639, 479, 6);
  const ColourTable table = auto_table(2.5f);
  colour_pattern::draw_frame(headless.screen(), table, 2.5f);
  // Two boxes 256 wide: 0..256 and 256..512; 513..639 keep what was there.
  EXPECT_EQ(headless.pixel(256, 450), 2);
  EXPECT_EQ(headless.pixel(512, 479), 2);
  EXPECT_EQ(headless.pixel(513, 401), 6);
  EXPECT_EQ(headless.pixel(639, 479), 6);
  EXPECT_EQ(headless.pixel(0, 0), 6);  // pixel row 0 is never drawn
}

TEST(Frame, TableValuesAreDrawnRoundedHalvesToEven) {
  ColourTable table{};
  table[1] = 2.5f;
  table[2] = 3.5f;
  table[3] = 14.5f;
  table[4] = 0.5f;
  table[5] = 7.25f;
  HeadlessScreen headless;
  colour_pattern::draw_frame(headless.screen(), table, 5);
  const int want[] = {2, 4, 14, 0, 7};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(headless.pixel(i, 1), want[i]) << "stripe entry " << i + 1;
    EXPECT_EQ(headless.pixel(i * 128 + 64, 440), want[i]) << "box " << i + 1;
  }
}

TEST(Frame, FastDrawingLeavesExactlyThePixelsOfPlotByPlotDrawing) {
  // Every whole count and some fractional ones, over a previous picture that differs,
  // with table values that need rounding.
  ColourTable table{};
  for (std::size_t i = 1; i < table.size(); ++i) table[i] = static_cast<float>((i * 7) % 31) * 0.5f;
  std::vector<float> counts;
  for (int n = 1; n <= 640; ++n) counts.push_back(static_cast<float>(n));
  for (float f : {1.5f, 2.5f, 7.25f, 100.75f, 213.5f, 639.5f}) counts.push_back(f);

  HeadlessScreen fast, literal;
  for (float count : counts) {
    SCOPED_TRACE(::testing::Message() << "count " << count);
    for (HeadlessScreen* h : {&fast, &literal}) {
      h->screen().fill_box(0, 0, 639, 479, static_cast<float>(static_cast<int>(count) % 16));
    }
    colour_pattern::draw_frame(fast.screen(), table, count);
    reference::draw_stripes_plot_by_plot(literal.screen(), table, count);
    reference::draw_palette_bar_box_by_box(literal.screen(), table, count);
    ASSERT_EQ(picture::difference(picture::published(fast.pixels()),
                                  picture::published(literal.pixels())),
              "");
  }
}

}  // namespace
