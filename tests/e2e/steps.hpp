#pragma once
// Steps of a session that several tests take on the way to what they check.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "expected_screen.hpp"
#include "program_session.hpp"

namespace e2e {

// A session whose window is up before the test body runs; `Case` is the test's parameter.
template <typename Case>
class WindowTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.wait_for_window()); }
  ProgramSession session_;
};

// A state the program is brought into before the test acts on it.
struct StateCase {
  const char* state;
  testing::AssertionResult (*reach)(ProgramSession& session);
};

inline void PrintTo(const StateCase& c, std::ostream* os) { *os << c.state; }
inline std::string state_name(const testing::TestParamInfo<StateCase>& param) {
  return param.param.state;
}

// Answers the first prompt and waits for the first full frame.
inline testing::AssertionResult enter_count(ProgramSession& session, std::string_view typed,
                                            float count) {
  session.type(typed);
  session.key("Return");
  return session.wait_until_window_matches(expected::auto_frame(count));
}

// The close button, then exit code 0 within `hang_guard`: by default half a second, far
// above the few milliseconds it takes even under the sanitizers on a loaded machine. The
// time from the click to the exit goes into the test's XML report under `figure`.
inline testing::AssertionResult close_and_expect_exit_0(
    ProgramSession& session, const std::string& figure = "close_to_exit_ms",
    std::chrono::milliseconds hang_guard = 500ms) {
  const auto clicked = std::chrono::steady_clock::now();
  session.close_window();
  testing::AssertionResult exited = session.wait_for_exit_code(0, hang_guard);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - clicked;
  testing::Test::RecordProperty(figure, std::to_string(took.count()));
  return exited;
}

}  // namespace e2e
