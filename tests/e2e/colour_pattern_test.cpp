// The colour pattern in the real window: the stripes and the bar for a typed count,
// the end prompt and the exit, and the keys the cycle ignores.
#include <gtest/gtest.h>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

struct PatternCase {
  const char* name;
  const char* typed;
  float count;
  const char* quit_key;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.typed << "\" then " << c.quit_key; }

class Pattern : public WindowTest<PatternCase> {};

TEST_P(Pattern, ShowsStripesAndBarThenEndsThroughTheEndPrompt) {
  const PatternCase& c = GetParam();
  const expected::Picture pattern = expected::auto_frame(c.count);
  ASSERT_TRUE(enter_count(session_, c.typed, c.count));

  session_.type(c.quit_key);
  ASSERT_TRUE(session_.wait_until_window_matches(expected::end_prompt(pattern)));
  EXPECT_TRUE(session_.program().running()) << "the end prompt must wait for a key";
  session_.key("space");
  EXPECT_TRUE(session_.wait_for_exit_code(0));
}

// 7: boxes 91 wide, the bar ends at column 637. 2.5: two colours, boxes 256 wide from
// the unrounded count, columns 513..639 of the bar black.
INSTANTIATE_TEST_SUITE_P(Counts, Pattern,
                         testing::Values(PatternCase{"Seven_q", "7", 7.0f, "q"},
                                         PatternCase{"TwoAndAHalf_Q", "2.5", 2.5f, "Q"}),
                         [](const testing::TestParamInfo<PatternCase>& param) {
                           return std::string(param.param.name);
                         });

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
    testing::Values(IgnoredKeysCase{"q", [](const expected::Picture& p) { return expected::end_prompt(p); }},
                    IgnoredKeysCase{"w", [](const expected::Picture&) { return expected::count_prompt(); }}),
    [](const testing::TestParamInfo<IgnoredKeysCase>& param) { return std::string(param.param.follow_up); });

}  // namespace
}  // namespace e2e
