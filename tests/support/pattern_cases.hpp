#pragma once
// The counts typed at the first prompt, the pattern each gives and the key that then
// quits: one table for the windows' tests (window_scenarios.cpp, on every kind of
// session) and the page's (expected_screens writes it beside their expected screens as
// pattern_cases.json, with the names of the screens each row shows).
namespace expected {

struct PatternCase {
  const char* name;
  const char* typed;  // before Enter
  float count;        // what the program makes of it
  const char* quit_key;
};

// 7: boxes 91 wide, the bar ends at column 637. 2.5: two colours, boxes 256 wide from
// the unrounded count, columns 513..639 of the bar black. 640: the limit, one column a
// colour. 641: above the limit, 640.
inline constexpr PatternCase kPatternCases[] = {{"Seven_q", "7", 7.0f, "q"},
                                                {"TwoAndAHalf_Q", "2.5", 2.5f, "Q"},
                                                {"TheLimit_q", "640", 640.0f, "q"},
                                                {"AboveTheLimit_q", "641", 640.0f, "q"}};

}  // namespace expected
