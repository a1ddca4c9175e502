// The manual colour entry in the real window: its prompts, then the typed colours.
#include <gtest/gtest.h>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

TEST(ManualEntry, TypedColoursReplaceTheAutomaticOnes) {
  ProgramSession session;
  ASSERT_TRUE(session.wait_for_window());
  ASSERT_TRUE(enter_count(session, "7", 7.0f));

  // The count is typed ahead, during the frame in which "w" is taken: the prompt of the
  // manual entry takes it.
  session.type("w3", 0);
  session.key("Return");
  // The label of colour 1 is 11 characters, so typing starts in column 14.
  expected::Picture first_colour;
  first_colour.text(1, 1, "How Many Colors = ? 3").text(2, 1, "Color 1    ? ").block_cursor(2, 14);
  ASSERT_TRUE(session.wait_until_window_matches(first_colour));

  for (const char* value : {"4", "12", "14"}) {
    session.type(value);
    session.key("Return");
  }
  const std::vector<screen::PaletteIndex> typed = {4, 12, 14};  // red, light red, yellow
  ASSERT_TRUE(session.wait_until_window_matches(expected::frame(typed, 3.0f)));
  EXPECT_TRUE(session.program().running());

  session.type("q");
  ASSERT_TRUE(
      session.wait_until_window_matches(expected::end_prompt(expected::frame(typed, 3.0f))));
  session.type("x");
  EXPECT_TRUE(session.wait_for_exit_code(0));
}

}  // namespace
}  // namespace e2e
