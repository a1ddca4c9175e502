// Text on the screen: glyphs, wrapping, scrolling, fitting, clearing, number formatting
// and the end prompt.
#include <gtest/gtest.h>

#include "headless/headless.hpp"
#include "screen_reading.hpp"

namespace {

using screen::EndLine;
using screen::HeadlessScreen;
using screen::TextPosition;
using screen_reading::row_text;

class Text : public ::testing::Test {
 protected:
  void SetUp() override { s().set_screen_mode(screen::kVgaMode); }
  screen::Screen& s() { return headless.screen(); }
  const screen::Framebuffer& fb() const { return headless.pixels(); }
  HeadlessScreen headless;
};

TEST_F(Text, GlyphPixelsComeFromTheFontInWhiteOnBlack) {
  s().fill_box(0, 0, 639, 479, 4);  // the whole cell is repainted, background included
  s().print_text(
      "A\xdb"
      "g",
      EndLine::no);
  for (int i = 0; i < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>("A\xdbg"[i]);
    for (int r = 0; r < 16; ++r) {
      for (int b = 0; b < 8; ++b) {
        const int want = (screen::glyph_row(c, r) & (0x80 >> b)) ? 15 : 0;
        ASSERT_EQ(headless.pixel(i * 8 + b, r), want)
            << "char " << i << " row " << r << " bit " << b;
      }
    }
  }
  EXPECT_EQ(headless.pixel(24, 0), 4);  // the next cell is untouched
  EXPECT_EQ(headless.cursor(), (TextPosition{1, 4}));
}

TEST_F(Text, ARowThatFillsContinuesOnTheNext) {
  s().print_text(std::string(80, 'a'), EndLine::no);
  EXPECT_EQ(headless.cursor(), (TextPosition{1, 81}));  // full, but not yet wrapped
  s().print_text("bcdef", EndLine::no);
  EXPECT_EQ(row_text(fb(), 1), std::string(80, 'a'));
  EXPECT_EQ(row_text(fb(), 2), "bcdef");
  EXPECT_EQ(headless.cursor(), (TextPosition{2, 6}));
  s().print_text(std::string(80, 'x'), EndLine::yes);  // one line end after a full row
  EXPECT_EQ(headless.cursor(), (TextPosition{4, 1}));
}

TEST_F(Text, LineEndsAndEmptyTexts) {
  s().print_text("", EndLine::no);
  EXPECT_EQ(headless.cursor(), (TextPosition{1, 1}));
  s().print_text("ab", EndLine::yes);
  EXPECT_EQ(headless.cursor(), (TextPosition{2, 1}));
  s().print_text("", EndLine::yes);
  EXPECT_EQ(headless.cursor(), (TextPosition{3, 1}));
}

TEST_F(Text, ANewRowBelowRow29ScrollsRows2To29UpGraphicsIncluded) {
  s().plot_pixel(300, 100, 9);  // graphics in text row 7
  s().plot_pixel(300, 20, 3);   // text row 2 moves into row 1
  s().plot_pixel(300, 10, 6);   // text row 1 is scrolled away
  s().plot_pixel(300, 470, 5);  // row 30 is never touched by printing
  s().plot_pixel(300, 450, 7);  // row 29 moves up; row 29 itself is cleared
  for (int i = 1; i < 29; ++i) s().print_text("", EndLine::yes);
  ASSERT_EQ(headless.cursor(), (TextPosition{29, 1}));
  s().print_text("last", EndLine::yes);  // the line end below row 29 scrolls
  EXPECT_EQ(headless.cursor(), (TextPosition{29, 1}));
  EXPECT_EQ(headless.pixel(300, 84), 9);
  EXPECT_EQ(headless.pixel(300, 100), 0);
  EXPECT_EQ(headless.pixel(300, 4), 3);
  EXPECT_EQ(headless.pixel(300, 470), 5);
  EXPECT_EQ(headless.pixel(300, 434), 7);
  EXPECT_EQ(row_text(fb(), 28).substr(0, 5), "last ");
  EXPECT_TRUE(screen_reading::rows_are(fb(), 448, 463, 0));
}

TEST_F(Text, WrappingPastRow29ScrollsToo) {
  headless.locate({29, 79});
  s().print_text("xyz", EndLine::no);
  EXPECT_EQ(row_text(fb(), 28).substr(78), "xy");
  EXPECT_EQ(row_text(fb(), 29), "z");
  EXPECT_EQ(headless.cursor(), (TextPosition{29, 2}));
}

struct FitCase {
  int column;
  std::size_t length;
  TextPosition after;
};

TEST_F(Text, FitTextMovesToTheNextRowOnlyWhenTheTextDoesNotFit) {
  const FitCase cases[] = {
      {75, 6, {5, 75}},  // exactly the 6 cells left
      {75, 7, {6, 1}},   // one too many
      {1, 200, {5, 1}},  // column 1: never moves, however long
      {81, 1, {6, 1}},   // a full row has no room at all
      {2, 79, {5, 2}},  {2, 80, {6, 1}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " length " << c.length);
    headless.locate({5, c.column});
    s().fit_text(std::string(c.length, 'x'));
    EXPECT_EQ(headless.cursor(), c.after);
  }
  EXPECT_EQ(row_text(fb(), 5), "");  // fit_text prints nothing
}

TEST_F(Text, FitTextAtRow29Scrolls) {
  s().print_text("top", EndLine::no);
  headless.locate({29, 73});
  s().fit_text("Color 123 ");  // 10 characters, 8 cells left
  EXPECT_EQ(headless.cursor(), (TextPosition{29, 1}));
  EXPECT_EQ(row_text(fb(), 1), "");  // "top" scrolled away
}

TEST_F(Text, ClearScreenBlackensAndHomes) {
  s().fill_box(0, 0, 639, 479, 12);
  s().print_text("abc", EndLine::no);
  s().clear_screen();
  EXPECT_TRUE(screen_reading::rows_are(fb(), 0, 479, 0));
  EXPECT_EQ(headless.cursor(), (TextPosition{1, 1}));
}

TEST(FormatNumber, LeadingSpaceOrMinusUpToSevenSignificantDigits) {
  const std::pair<float, const char*> cases[] = {
      {1, " 1"},
      {10, " 10"},
      {640, " 640"},
      {0, " 0"},
      {-0.0f, " 0"},
      {2.5f, " 2.5"},
      {-1.5f, "-1.5"},
      {-640, "-640"},
      {0.1f, " 0.1"},
      {7.25f, " 7.25"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {0.0001f, " 0.0001"},
      {0.00001f, " 1E-05"},
      {3.402823e38f, " 3.402823E+38"},
      {-1.401298e-45f, "-1.401298E-45"},
      {1.0f / 3.0f, " 0.3333333"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(screen::format_number(value), text) << value;
}

TEST_F(Text, EndProgramPromptsOnRow30DiscardsQueuedKeysAndExitsZero) {
  s().fill_box(0, 401, 639, 479, 2);  // a bar under the prompt
  s().print_text("ab", EndLine::no);
  headless.type("xyz");  // typed before the prompt: discarded
  bool prompted = false;
  headless.on_wait = [&](HeadlessScreen& h) {
    prompted = true;
    EXPECT_EQ(h.queued_keys(), 0u);
    EXPECT_EQ(row_text(h.pixels(), 30), "Press any key to continue");
    EXPECT_TRUE(screen_reading::cell_shows(h.pixels(), {30, 26}, ' '));
    EXPECT_EQ(h.pixel(639, 470), 0);  // row 30 cleared, not only under the text
    EXPECT_EQ(h.pixel(639, 463), 2);  // the bar above row 30 stays
    EXPECT_EQ(row_text(h.pixels(), 1), "ab");
    h.press(screen::Key::extended(screen::key_code::kF1));
  };
  const auto result = headless.run([](screen::Screen& screen) { screen.end_program(); });
  EXPECT_TRUE(prompted);
  ASSERT_TRUE(result.exit_code.has_value());
  EXPECT_EQ(*result.exit_code, 0);
}

}  // namespace
