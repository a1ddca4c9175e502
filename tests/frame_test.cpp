// One frame: the stripe pattern and the palette bar, pixel-exact.
#include "frame.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "expected_screen.hpp"
#include "headless/headless.hpp"
#include "main_cycle.hpp"
#include "reference_frame.hpp"
#include "unshared_work.hpp"

namespace {

using colour_pattern::ColourTable;
using screen::HeadlessScreen;

// Runs the program's own automatic colouring on a fresh state with just the count set, so the
// tests draw with the values the program would use.
ColourTable auto_table(float count) {
  colour_pattern::ProgramState state;
  state.colour_count = count;
  colour_pattern::fill_auto_colours(state);
  return state.colour_table;
}

// The program from start-up to its first frame, with `typed` answered at the prompt.
struct FirstFrame {
  // The answer without its Enter, which the test appends.
  std::string typed;
  // The count the picture must show after clamping, so "641" pairs with 640 and an empty answer,
  // read as 0, with 1.
  float count;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its typed text.
void PrintTo(const FirstFrame& f, std::ostream* os) { *os << "typed \"" << f.typed << '"'; }

class StartUpPicture : public ::testing::TestWithParam<FirstFrame> {};

TEST_P(StartUpPicture, IsTheClosedFormPatternAndBar) {
  HeadlessScreen headless;
  headless.type(GetParam().typed + "\r");
  const auto result = headless.run(colour_pattern::run_program, 1);
  // Fatal, since a picture from a run that did not poll exactly once is not the first frame.
  ASSERT_EQ(result.polls, 1);
  EXPECT_EQ(expected::difference(expected::auto_frame(GetParam().count), headless.pixels()), "");
}

INSTANTIATE_TEST_SUITE_P(Counts, StartUpPicture,
                         ::testing::Values(FirstFrame{"1", 1}, FirstFrame{"2", 2},
                                           FirstFrame{"3", 3}, FirstFrame{"2.5", 2.5f},
                                           FirstFrame{"7", 7}, FirstFrame{"15", 15},
                                           FirstFrame{"30", 30}, FirstFrame{"640", 640},
                                           // clamped answers
                                           FirstFrame{"0", 1}, FirstFrame{"-5", 1},
                                           FirstFrame{"", 1}, FirstFrame{"641", 640},
                                           FirstFrame{"1E+30", 640}));

TEST(Frame, BarOfAFractionalCountLeavesTheRestOfItsRowsUntouched) {
  HeadlessScreen headless;
  // A known colour everywhere first, so that pixels the frame leaves alone can be checked as well
  // as those it draws.
  headless.screen().fill_box(0, 0, 639, 479, 6);
  colour_pattern::draw_frame(headless.screen(), auto_table(2.5f), 2.5f);
  // Two boxes 256 wide: 0..256 and 256..512; 513..639 keep what was there, and so does
  // pixel row 0, which is never drawn.
  EXPECT_EQ(headless.pixel(512, 479), 2);
  // The first column past the bar: a box is 640 / 2.5 = 256 wide and the second ends at 2 * 256 =
  // 512.
  EXPECT_EQ(headless.pixel(513, 401), 6);
  const expected::Picture before = expected::Picture().fill(0, 0, 639, 479, 6);
  EXPECT_EQ(expected::difference(expected::auto_frame(2.5f, before), headless.pixels()), "");
}

// The frame's two halves: each draws its own rows as the whole frame does and leaves
// every other pixel as it was.
TEST(Frame, EachHalfDrawsItsOwnRowsAndNothingElse) {
  using Half = void (*)(screen::Screen&, const ColourTable&, float);
  struct Case {
    const char* name;
    Half draw;
    // Both rows are inclusive.
    int top, bottom;
  };
  const Case halves[] = {
      {"stripes", colour_pattern::draw_stripes, colour_pattern::kStripeTop,
       colour_pattern::kStripeBottom},
      {"palette bar", colour_pattern::draw_palette_bar, colour_pattern::kBarTop,
       screen::kHeight - 1},
  };
  constexpr screen::PaletteIndex kBefore = 6;
  for (const Case& half : halves) {
    for (const float count : {1.0f, 2.5f, 7.0f, 640.0f}) {
      SCOPED_TRACE(::testing::Message() << half.name << ", count " << count);
      // Both screens start from the same background; `whole` then serves as the reference for the
      // rows that belong to the half drawn on `alone`.
      HeadlessScreen alone, whole;
      alone.screen().fill_box(0, 0, 639, 479, kBefore);
      whole.screen().fill_box(0, 0, 639, 479, kBefore);
      half.draw(alone.screen(), auto_table(count), count);
      colour_pattern::draw_frame(whole.screen(), auto_table(count), count);
      int wrong = 0;
      for (int y = 0; y < screen::kHeight; ++y) {
        const bool own_row = y >= half.top && y <= half.bottom;
        for (int x = 0; x < screen::kWidth; ++x) {
          const screen::PaletteIndex want = own_row ? whole.pixel(x, y) : kBefore;
          // The count rises only on a mismatch, because && stops before it otherwise; the first
          // one is reported and the rest are just counted, which spares up to 307,200 messages.
          if (alone.pixel(x, y) != want && wrong++ == 0) {
            ADD_FAILURE() << "first wrong pixel (" << x << ", " << y
                          << "): " << int{alone.pixel(x, y)} << " instead of " << int{want};
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and 0.5 gives 0; 7.25 is no tie
// and gives 7.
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
    // Row 1 is the first one drawn, and its pixel x takes table entry x + 1.
    EXPECT_EQ(headless.pixel(i, 1), want[i]) << "stripe entry " << i + 1;
    // Five boxes are 640 / 5 = 128 wide, so adding 64 samples the middle of each: x = 64 for the
    // first, 576 for the last.
    EXPECT_EQ(headless.pixel(i * 128 + 64, 440), want[i]) << "box " << i + 1;
  }
}

// Pixels where two screens differ.
int differing_pixels(HeadlessScreen& a, HeadlessScreen& b) {
  int differ = 0;
  for (int y = 0; y < screen::kHeight; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return differ;
}

// The cycle's frames skip only a frame that would change nothing: whatever happened
// between two frames, the screen ends as if every frame had been drawn.
TEST(FrameDrawer, EveryFrameShowsItsPictureWhateverHappenedBetween) {
  struct Between {
    const char* what;
    // May change the screen, the table or the count in place.
    std::function<void(screen::Screen&, ColourTable&, float&)> happen;
  };
  const Between cases[] = {
      {"nothing", [](screen::Screen&, ColourTable&, float&) {}},
      {"a pixel plotted in the stripes",
       [](screen::Screen& s, ColourTable&, float&) { s.plot_pixel(3, 5, 9); }},
      {"a pixel plotted in the bar",
       [](screen::Screen& s, ColourTable&, float&) { s.plot_pixel(600, 479, 0); }},
      {"the screen cleared", [](screen::Screen& s, ColourTable&, float&) { s.clear_screen(); }},
      {"another count", [](screen::Screen&, ColourTable&, float& count) { count = 15; }},
      {"a fractional count", [](screen::Screen&, ColourTable&, float& count) { count = 7.5f; }},
      {"one colour changed", [](screen::Screen&, ColourTable& table, float&) { table[3] = 12; }},
      {"a colour changed beyond the count",
       [](screen::Screen&, ColourTable& table, float& count) {
         // Entry 9 lies outside the 7 colours drawn so far and comes into view when the count
         // grows to 9, so the drawer must not miss a change made while it was unused.
         table[9] = 4;
         count = 9;
       }},
  };
  for (const Between& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessScreen headless, every_frame;
    colour_pattern::FrameDrawer frames;
    ColourTable table = auto_table(7);
    float count = 7;
    // The second round repeats the first unchanged, which gives the drawer a frame it may skip
    // before anything happens.
    for (int frame = 0; frame < 2; ++frame) {
      frames.draw(headless.screen(), table, count);
      colour_pattern::draw_frame(every_frame.screen(), table, count);
    }
    // Copied before the event, so that it acts once on each side from the same starting values.
    ColourTable every_table = table;
    float every_count = count;
    c.happen(headless.screen(), table, count);
    c.happen(every_frame.screen(), every_table, every_count);
    frames.draw(headless.screen(), table, count);
    colour_pattern::draw_frame(every_frame.screen(), every_table, every_count);
    EXPECT_EQ(differing_pixels(headless, every_frame), 0);
    // While the count is still 7, the picture is also checked against the independently built one;
    // the cases that change the count rely on the comparison with draw_frame.
    if (count == 7) {
      EXPECT_EQ(expected::difference(expected::frame(table, count), headless.pixels()), "");
    }
  }
}

TEST(FrameDrawer, ASecondScreenGetsItsOwnFrame) {
  HeadlessScreen first, second;
  colour_pattern::FrameDrawer frames;
  const ColourTable table = auto_table(7);
  frames.draw(first.screen(), table, 7);
  // The second screen has seen as many pixel changes as the first, but not the frame.
  for (int colour = 1; second.pixels().changes() < first.pixels().changes(); ++colour) {
    // Alternates between colours 2 and 1, so every plot really changes the pixel and moves the
    // counter on; repeating one colour could leave the loop running forever.
    second.screen().plot_pixel(0, 1, static_cast<float>(colour % 2 + 1));
  }
  // Equal counters are the point of the test: a drawer that compared them without noticing which
  // screen it was given would skip this frame.
  ASSERT_EQ(second.pixels().changes(), first.pixels().changes());
  frames.draw(second.screen(), table, 7);
  EXPECT_EQ(expected::difference(expected::frame(table, 7), second.pixels()), "");
}

// Every whole count and some fractional ones, in runs that ctest spreads over the cores.
struct CountRun {
  // Becomes part of the test's name, so it may hold only letters and digits.
  std::string name;
  std::vector<float> counts;
};

void PrintTo(const CountRun& run, std::ostream* os) { *os << run.name; }

std::vector<CountRun> count_runs() {
  constexpr int kRunLength = 80;
  std::vector<CountRun> runs;
  // Gives 1 to 80, 81 to 160 and so on up to 561 to 640; the run length must divide 640, or the
  // last run would pass it.
  for (int first = 1; first <= 640; first += kRunLength) {
    const int last = first + kRunLength - 1;
    CountRun run{"Counts" + std::to_string(first) + "To" + std::to_string(last), {}};
    for (int n = first; n <= last; ++n) run.counts.push_back(static_cast<float>(n));
    runs.push_back(std::move(run));
  }
  runs.push_back({"Fractional", {1.5f, 2.5f, 7.25f, 100.75f, 213.5f, 639.5f}});
  return runs;
}

class FastFrame : public ::testing::TestWithParam<CountRun> {};

TEST_P(FastFrame, LeavesExactlyThePixelsOfPlotByPlotDrawing) {
  // Over a previous picture that differs, with table values that need rounding.
  ColourTable table{};
  // Half steps from 0 to 15, the highest palette index: entry 1 is 7 * 0.5 = 3.5, entry 5 is (35 %
  // 31) * 0.5 = 2.
  for (std::size_t i = 1; i < table.size(); ++i) table[i] = static_cast<float>((i * 7) % 31) * 0.5f;

  HeadlessScreen fast;
  reference::LiteralFrames literal;
  expected::Picture before;
  for (const float count : GetParam().counts) {
    SCOPED_TRACE(::testing::Message() << "count " << count);
    // The background changes from one whole count to the next, and a fraction is cut off first:
    // 100.75 gives 100 % 16 = 4.
    const auto previous = static_cast<screen::PaletteIndex>(static_cast<int>(count) % 16);
    // Must match the fill of the fast screen below, because pixels outside the frame are compared
    // too.
    before.fill(0, 0, 639, 479, previous);
    {
      // Setting the scene; the frame itself is drawn under ThreadSanitizer's eyes.
      const unshared::UnsharedWork unshared;
      fast.screen().fill_box(0, 0, 639, 479, previous);
    }
    colour_pattern::draw_frame(fast.screen(), table, count);
    // Fatal, so a run stops at its first wrong count instead of printing a difference for each one
    // after it.
    ASSERT_EQ(expected::difference(literal.draw(table, count, before), fast.pixels()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Every, FastFrame, ::testing::ValuesIn(count_runs()),
                         [](const ::testing::TestParamInfo<CountRun>& run) {
                           return run.param.name;
                         });

}  // namespace
