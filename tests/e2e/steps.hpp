#pragma once
// Steps of a session that several tests take on the way to what they check.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "expected_picture.hpp"
#include "program_session.hpp"

namespace e2e {

// The frame of the automatic colours for colour count `count`.
inline ExpectedPicture auto_pattern(float count) {
  return pattern_picture(auto_colours(static_cast<int>(std::floor(count))), count);
}

// Answers the first prompt and waits for the first full frame.
inline testing::AssertionResult enter_count(ProgramSession& session, std::string_view typed, float count) {
  session.type(typed);
  session.key("Return");
  return session.wait_until_window_matches(auto_pattern(count));
}

}  // namespace e2e
