// The colour pattern in the real window: the stripes and the bar for a typed count,
// a count long enough to wrap, the end prompt and the exit, and the keys the cycle ignores.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

class Pattern : public WindowTest<PatternCase> {};

TEST_P(Pattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session_, GetParam());
}

// 7: boxes 91 wide, the bar ends at column 637. 2.5: two colours, boxes 256 wide from
// the unrounded count, columns 513..639 of the bar black.
INSTANTIATE_TEST_SUITE_P(Counts, Pattern,
                         testing::Values(PatternCase{"Seven_q", "7", 7.0f, "q"},
                                         PatternCase{"TwoAndAHalf_Q", "2.5", 2.5f, "Q"}),
                         pattern_name);

// A count of 73 characters, leading zeros of a hexadecimal number: its echo wraps
// from column 80 of the prompt row to row 2, Backspace takes the block back across the
// wrap, and the count it stands for gives the pattern.
class LongCount : public WindowTest<> {};

TEST_F(LongCount, WrapsBacksOverTheWrapAndGivesItsPattern) {
  constexpr std::string_view kPrompt = "How Many Colors = ? ";  // typing starts in column 21
  const std::string zeros_to_column_80 = "&H" + std::string(58, '0');

  session_.type(zeros_to_column_80 + std::string(12, '0') + "7");
  expected::Picture wrapped;
  wrapped.text(1, 1, kPrompt).text(1, 21, zeros_to_column_80);
  wrapped.text(2, 1, std::string(12, '0') + "7").block_cursor(2, 14);
  ASSERT_TRUE(session_.wait_until_window_matches(wrapped));

  // 13 Backspaces leave row 1 full and the block at column 1 of row 2; one more takes it
  // back to column 80 of row 1.
  session_.keys(std::vector<std::string>(13, "BackSpace"), 12);
  expected::Picture full_row;
  full_row.text(1, 1, kPrompt).text(1, 21, zeros_to_column_80).block_cursor(2, 1);
  ASSERT_TRUE(session_.wait_until_window_matches(full_row));
  session_.key("BackSpace");
  expected::Picture back_on_row_1;
  back_on_row_1.text(1, 1, kPrompt)
      .text(1, 21, zeros_to_column_80.substr(0, 59))
      .block_cursor(1, 80);
  ASSERT_TRUE(session_.wait_until_window_matches(back_on_row_1));

  session_.type("7");
  session_.key("Return");
  ASSERT_TRUE(session_.wait_until_window_matches(expected::auto_frame(7.0f)));
  EXPECT_TRUE(close_and_expect_exit_0(session_));
}

// Keys other than w, W, q and Q are taken one per frame and change nothing. Followed
// by "q" the end prompt shows over the unchanged pattern, so none of them began a manual
// entry; followed by "w" the manual entry starts, so none of them ended the cycle.
struct IgnoredKeysCase {
  const char* follow_up;
  expected::Picture (*then_shows)(const expected::Picture& pattern);
};

void PrintTo(const IgnoredKeysCase& c, std::ostream* os) { *os << "then " << c.follow_up; }

class IgnoredKeys : public WindowTest<IgnoredKeysCase> {};

TEST_P(IgnoredKeys, ChangeNothingAndKeepTheCycleRunning) {
  const expected::Picture pattern = expected::auto_frame(7.0f);
  ASSERT_TRUE(enter_count(session_, "7", 7.0f));

  session_.type("a5");
  for (const char* key : {"Up", "F1", "Return", "Escape"}) session_.key(key);
  EXPECT_TRUE(session_.wait_until_window_matches(pattern));
  EXPECT_TRUE(session_.program().running());

  session_.type(GetParam().follow_up);
  EXPECT_TRUE(session_.wait_until_window_matches(GetParam().then_shows(pattern)));
  EXPECT_TRUE(session_.program().running());
}

INSTANTIATE_TEST_SUITE_P(
    FollowedBy, IgnoredKeys,
    testing::Values(
        IgnoredKeysCase{"q", [](const expected::Picture& p) { return expected::end_prompt(p); }},
        IgnoredKeysCase{"w", [](const expected::Picture&) { return expected::count_prompt(); }}),
    [](const testing::TestParamInfo<IgnoredKeysCase>& param) {
      return std::string(param.param.follow_up);
    });

}  // namespace
}  // namespace e2e
