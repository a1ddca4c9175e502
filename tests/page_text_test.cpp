// The page's reading of the screen for assistive technology: the text console's rows
// as printed, under the block cursor, scrolled and after a clear; graphics read as
// blanks and say that a picture is shown.
#include "web/page_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "headless/headless.hpp"

namespace screen {

namespace {

class PageText : public ::testing::Test {
 protected:
  void SetUp() override { s().set_screen_mode(kVgaMode); }
  Screen& s() { return headless.screen(); }
  ScreenText read() const { return reader.read(headless.pixels()); }
  // Row `row` (1..30) of what was read.
  std::string row(int n) const {
    const std::string rows = read().rows;
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = rows.find('\n', at) + 1;
    return rows.substr(at, rows.find('\n', at) - at);
  }
  HeadlessScreen headless;
  ScreenTextReader reader;
};

TEST_F(PageText, ABlankScreenSaysNothing) {
  EXPECT_EQ(read(), (ScreenText{std::string(kTextRows, '\n'), false}));
}

TEST_F(PageText, ReadsThePrintedRowsEveryPrintableCharacterAndTheRowUnderTheCursor) {
  std::string printable;
  for (char c = 32; c < 127; ++c) printable += c;
  s().print_text("How Many Colors = ", EndLine::yes);
  s().print_text(printable.substr(0, 80), EndLine::no);
  s().print_text(printable.substr(80), EndLine::yes);
  headless.locate({30, 1});
  s().print_text("Press any key to continue", EndLine::no);
  EXPECT_EQ(row(1), "How Many Colors =");
  EXPECT_EQ(row(2), printable.substr(0, 80));
  EXPECT_EQ(row(3), printable.substr(80));
  EXPECT_EQ(row(30), "Press any key to continue");
  EXPECT_FALSE(read().graphics);
}

TEST_F(PageText, ReadsTheTypedEchoAndTheCellUnderTheBlockCursor) {
  ASSERT_TRUE(headless.type("12"));
  const HeadlessScreen::RunResult result = headless.run([](Screen& screen) {
    float count = 0;
    screen.print_text("? ", EndLine::no);
    screen.input_number(count);
  });
  ASSERT_TRUE(result.waiting_for_key);  // the block cursor after "12"
  EXPECT_EQ(row(1), "? 12");
  EXPECT_FALSE(read().graphics);
}

TEST_F(PageText, GraphicsReadAsBlanksAndSayThatAPictureIsShown) {
  s().print_text("Color 1 ?", EndLine::no);
  s().fill_box(0, 100, 639, 479, 4);
  const ScreenText text = read();
  EXPECT_TRUE(text.graphics);
  EXPECT_EQ(row(1), "Color 1 ?");
  EXPECT_EQ(row(10), "");
  s().clear_screen();
  EXPECT_EQ(read(), (ScreenText{std::string(kTextRows, '\n'), false}));
}

}  // namespace

}  // namespace screen
