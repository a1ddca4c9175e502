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
  check_typed_colours_replace_the_automatic_ones(session);
}

}  // namespace
}  // namespace e2e
